#include "windows/CheckWindow.h"

#include "shell/ErrorReport.h"
#include "shell/SkyStyle.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// The design: the client area and the places within it; the list and the button keep their
// distances to the edges when the window is resized.
constexpr int designWidth = 860;
constexpr int designHeight = 320;
constexpr int margin = 8;
constexpr int labelHeight = 17;
constexpr int buttonHeight = 25;
constexpr int severityWidth = 70;
constexpr int pathWidth = 260;

constexpr int fieldRole = Qt::UserRole;
constexpr int idRole = Qt::UserRole + 1;

struct WindowTexts {
    const char* title;
    const char* severity;
    const char* message;
    const char* path;
    const char* error;
    const char* warning;
    const char* summary; // %1 errors, %2 warnings
    const char* clean;
};

const WindowTexts germanTexts{"Furrowquill - Prüfen",
                              "Art",
                              "Befund",
                              "Element",
                              "Fehler",
                              "Warnung",
                              "Fehler: %1, Warnungen: %2. Ein Doppelklick auf einen Befund führt zu seinem Feld.",
                              "Keine Befunde: die Modbeschreibung erfüllt alle Regeln."};
const WindowTexts englishTexts{"Furrowquill - Check",
                               "Kind",
                               "Finding",
                               "Element",
                               "Error",
                               "Warning",
                               "Errors: %1, warnings: %2. Double-click a finding to go to its field.",
                               "No findings: the mod description meets every rule."};

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

TForm4::TForm4(QWidget* mainWindow, UserDialogs& dialogs) : AuxiliaryWindow(mainWindow, dialogs)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(text(germanTexts.title));
    setFont(designFont(11));
    createControls();
    resize(designWidth, designHeight);
    placeControls();
}

void TForm4::createControls()
{
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setWordWrap(false);
    ListView1->setColumnCount(3);
    ListView1->header()->setStretchLastSection(false);
    ListView1->header()->setSectionResizeMode(messageColumn, QHeaderView::Stretch);
    ListView1->setColumnWidth(severityColumn, severityWidth);
    ListView1->setColumnWidth(pathColumn, pathWidth);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row) {
        ErrorReport::run(dialogs(), this, [this, row] { ListView1DblClick(row); });
    });
    ListView1->installEventFilter(this);
    setTabOrder(ListView1, Button1);
}

void TForm4::placeControls()
{
    const int clientWidth = qMax(0, width() - 2 * margin);
    Label1->setGeometry(margin, margin, clientWidth, labelHeight);
    const int listTop = margin + labelHeight + margin / 2;
    const int buttonTop = height() - margin - buttonHeight;
    ListView1->setGeometry(margin, listTop, clientWidth, qMax(0, buttonTop - margin - listTop));
    Button1->setGeometry(margin, buttonTop, clientWidth, buttonHeight);
}

void TForm4::resizeEvent(QResizeEvent* event)
{
    AuxiliaryWindow::resizeEvent(event);
    placeControls();
}

void TForm4::showFindings(const QList<DescriptorCheck::Finding>& findings, bool inEnglish)
{
    const WindowTexts& texts = inEnglish ? englishTexts : germanTexts;
    setWindowTitle(text(texts.title));
    ListView1->setHeaderLabels({text(texts.severity), text(texts.message), text(texts.path)});

    // A check run again while the user types keeps the row they were on.
    const QTreeWidgetItem* current = ListView1->currentItem();
    const QString currentId = idOf(current);
    const QString currentValue = current ? current->text(messageColumn) : QString();
    QTreeWidgetItem* keptRow = nullptr;

    ListView1->clear();
    int errors = 0;
    for (const DescriptorCheck::Finding& finding : findings) {
        const bool isError = finding.severity() == DescriptorCheck::Severity::Error;
        errors += isError ? 1 : 0;
        auto* row = new QTreeWidgetItem(ListView1);
        row->setText(severityColumn, text(isError ? texts.error : texts.warning));
        row->setText(messageColumn, finding.message(inEnglish));
        row->setToolTip(messageColumn, finding.message(inEnglish));
        row->setText(pathColumn, finding.path());
        row->setData(severityColumn, fieldRole, finding.field());
        row->setData(severityColumn, idRole, finding.id());
        if (!keptRow && finding.id() == currentId && row->text(messageColumn) == currentValue)
            keptRow = row;
    }
    const int warnings = int(findings.size()) - errors;
    Label1->setText(findings.isEmpty() ? text(texts.clean) : text(texts.summary).arg(errors).arg(warnings));
    if (keptRow)
        ListView1->setCurrentItem(keptRow);
    else if (ListView1->topLevelItemCount() > 0)
        ListView1->setCurrentItem(ListView1->topLevelItem(0));
    ListView1->setFocus();
}

bool TForm4::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListView1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            QTreeWidgetItem* row = ListView1->currentItem();
            ErrorReport::run(dialogs(), this, [this, row] { ListView1DblClick(row); });
            return true;
        }
    }
    return AuxiliaryWindow::eventFilter(watched, event);
}

QString TForm4::fieldOf(const QTreeWidgetItem* row)
{
    return row ? row->data(severityColumn, fieldRole).toString() : QString();
}

QString TForm4::idOf(const QTreeWidgetItem* row)
{
    return row ? row->data(severityColumn, idRole).toString() : QString();
}

void TForm4::ListView1DblClick(QTreeWidgetItem* row)
{
    const QString field = fieldOf(row);
    if (field.isEmpty())
        return;
    if (onFieldChosen)
        onFieldChosen(field);
}
