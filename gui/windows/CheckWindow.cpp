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

constexpr int fieldRole = Qt::UserRole; // the object name of the control that shows the field
constexpr int idRole = Qt::UserRole + 1;

QString controlOf(const DescriptorCheck::Finding& finding)
{
    const auto& field = finding.rule->field;
    return field ? QString::fromLatin1(FieldTable::controlOf(*field)) : QString();
}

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

CheckWindow::CheckWindow(QWidget* mainWindow, UserDialogs& dialogs) : AuxiliaryWindow(mainWindow, dialogs)
{
    setObjectName(QStringLiteral("checkWindow"));
    setWindowTitle(text(germanTexts.title));
    setFont(designFont(11));
    createControls();
    resize(designWidth, designHeight);
    placeControls();
}

void CheckWindow::createControls()
{
    summaryLabel = new QLabel(this);
    summaryLabel->setObjectName(QStringLiteral("summaryLabel"));

    findingsList = new QTreeWidget(this);
    findingsList->setObjectName(QStringLiteral("findingsList"));
    findingsList->setRootIsDecorated(false);
    findingsList->setUniformRowHeights(true);
    findingsList->setWordWrap(false);
    findingsList->setColumnCount(3);
    findingsList->header()->setStretchLastSection(false);
    findingsList->header()->setSectionResizeMode(messageColumn, QHeaderView::Stretch);
    findingsList->setColumnWidth(severityColumn, severityWidth);
    findingsList->setColumnWidth(pathColumn, pathWidth);
    connect(findingsList, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* row) { ErrorReport::run(dialogs(), this, [this, row] { chooseFinding(row); }); });
    findingsList->installEventFilter(this);
    setTabOrder(findingsList, Button1);
}

void CheckWindow::placeControls()
{
    const int clientWidth = qMax(0, width() - 2 * margin);
    summaryLabel->setGeometry(margin, margin, clientWidth, labelHeight);
    const int listTop = margin + labelHeight + margin / 2;
    const int buttonTop = height() - margin - buttonHeight;
    findingsList->setGeometry(margin, listTop, clientWidth, qMax(0, buttonTop - margin - listTop));
    Button1->setGeometry(margin, buttonTop, clientWidth, buttonHeight);
}

void CheckWindow::resizeEvent(QResizeEvent* event)
{
    AuxiliaryWindow::resizeEvent(event);
    placeControls();
}

void CheckWindow::showFindings(const QList<DescriptorCheck::Finding>& findings, Language language)
{
    const bool inEnglish = language == Language::English;
    const WindowTexts& texts = inEnglish ? englishTexts : germanTexts;
    setWindowTitle(text(texts.title));
    findingsList->setHeaderLabels({text(texts.severity), text(texts.message), text(texts.path)});

    // A check run again while the user types keeps the row they were on.
    const QTreeWidgetItem* current = findingsList->currentItem();
    const QString currentId = idOf(current);
    const QString currentValue = current ? current->text(messageColumn) : QString();
    QTreeWidgetItem* keptRow = nullptr;

    findingsList->clear();
    int errors = 0;
    for (const DescriptorCheck::Finding& finding : findings) {
        const bool isError = finding.severity() == DescriptorCheck::Severity::Error;
        errors += isError ? 1 : 0;
        auto* row = new QTreeWidgetItem(findingsList);
        row->setText(severityColumn, text(isError ? texts.error : texts.warning));
        row->setText(messageColumn, finding.message(language));
        row->setToolTip(messageColumn, finding.message(language));
        row->setText(pathColumn, finding.path());
        row->setData(severityColumn, fieldRole, controlOf(finding));
        row->setData(severityColumn, idRole, finding.id());
        if (!keptRow && finding.id() == currentId && row->text(messageColumn) == currentValue)
            keptRow = row;
    }
    const int warnings = int(findings.size()) - errors;
    summaryLabel->setText(findings.isEmpty() ? text(texts.clean) : text(texts.summary).arg(errors).arg(warnings));
    if (keptRow)
        findingsList->setCurrentItem(keptRow);
    else if (findingsList->topLevelItemCount() > 0)
        findingsList->setCurrentItem(findingsList->topLevelItem(0));
    findingsList->setFocus();
}

bool CheckWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == findingsList && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            QTreeWidgetItem* row = findingsList->currentItem();
            ErrorReport::run(dialogs(), this, [this, row] { chooseFinding(row); });
            return true;
        }
    }
    return AuxiliaryWindow::eventFilter(watched, event);
}

QString CheckWindow::fieldOf(const QTreeWidgetItem* row)
{
    return row ? row->data(severityColumn, fieldRole).toString() : QString();
}

QString CheckWindow::idOf(const QTreeWidgetItem* row)
{
    return row ? row->data(severityColumn, idRole).toString() : QString();
}

void CheckWindow::chooseFinding(QTreeWidgetItem* row)
{
    const QString field = fieldOf(row);
    if (field.isEmpty())
        return;
    if (onFieldChosen)
        onFieldChosen(field);
}
