/*
 * Turns two lists of findings into rows and hands the user's choices to the window's two
 * callbacks. showFindings stores a field name, a rule id and, where there is a fix, its index into
 * m_fixes in the roles of a row's first column; fieldOf, idOf and fixOf read them back. The rows
 * and m_fixes are emptied and refilled together, because an index holds only for the list it was
 * made with. Controls are placed by hand, on a resize and whenever the fix button may have
 * appeared or gone.
 */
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
constexpr int fixRole = Qt::UserRole + 2; // the index of the row's fix in m_fixes

// A rule without a field gives an empty name, which chooseFinding takes as nowhere to go.
// finding.rule is read unchecked, so it must be set.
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
    const char* fix;
};

// The texts are matched to the members by position, so both tables must keep the order of
// WindowTexts.
const WindowTexts germanTexts{"Furrowquill - Prüfen",
                              "Art",
                              "Befund",
                              "Element",
                              "Fehler",
                              "Warnung",
                              "Fehler: %1, Warnungen: %2. Ein Doppelklick auf einen Befund führt zu seinem Feld.",
                              "Keine Befunde: die Modbeschreibung erfüllt alle Regeln.",
                              "Korrigieren..."};
const WindowTexts englishTexts{"Furrowquill - Check",
                               "Kind",
                               "Finding",
                               "Element",
                               "Error",
                               "Warning",
                               "Errors: %1, warnings: %2. Double-click a finding to go to its field.",
                               "No findings: the mod description meets every rule.",
                               "Fix..."};

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

// The controls must exist before placeControls touches them. It is called directly because Qt
// holds back the resize event of a hidden window until it is shown.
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
    // One height serves for all rows because messages are not wrapped; showFindings puts the full
    // message in the tooltip instead.
    findingsList->setUniformRowHeights(true);
    findingsList->setWordWrap(false);
    findingsList->setColumnCount(3);
    // The last column would otherwise take the spare width that the message column is to have.
    findingsList->header()->setStretchLastSection(false);
    findingsList->header()->setSectionResizeMode(messageColumn, QHeaderView::Stretch);
    findingsList->setColumnWidth(severityColumn, severityWidth);
    findingsList->setColumnWidth(pathColumn, pathWidth);
    connect(findingsList, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* row) { ErrorReport::run(dialogs(), this, [this, row] { chooseFinding(row); }); });
    // The filter sees Enter before the list does.
    findingsList->installEventFilter(this);
    connect(findingsList, &QTreeWidget::currentItemChanged, this, [this] { showFixButton(); });

    fixButton = new QPushButton(text(germanTexts.fix), this);
    fixButton->setObjectName(QStringLiteral("fixButton"));
    // A child that was not hidden explicitly would appear together with the window, before there
    // is a fix to offer.
    fixButton->hide();
    connect(fixButton, &QPushButton::clicked, this,
            [this] { ErrorReport::run(dialogs(), this, [this] { chooseFix(); }); });
    setTabOrder(findingsList, fixButton);
    setTabOrder(fixButton, Button1);
}

// At 860 by 320 the list starts at 8 + 17 + 4 = 29 and the buttons at 320 - 8 - 25 = 287, which
// leaves the list 287 - 8 - 29 = 250 pixels.
void CheckWindow::placeControls()
{
    const int clientWidth = qMax(0, width() - 2 * margin);
    summaryLabel->setGeometry(margin, margin, clientWidth, labelHeight);
    const int listTop = margin + labelHeight + margin / 2;
    const int buttonTop = height() - margin - buttonHeight;
    findingsList->setGeometry(margin, listTop, clientWidth, qMax(0, buttonTop - margin - listTop));
    // isHidden tells the button's own state; isVisible would also be false while the window itself
    // is not yet shown, and the button would get no place.
    if (fixButton->isHidden()) {
        Button1->setGeometry(margin, buttonTop, clientWidth, buttonHeight);
        return;
    }
    // The fix button takes the left half of the row of the Close button.
    const int half = (clientWidth - margin) / 2;
    fixButton->setGeometry(margin, buttonTop, half, buttonHeight);
    // For a client width of 844, half is 418: the fix button spans 8 to 426 and this one 434 to
    // 852, the right margin. The remainder is given here, so an odd width makes this button a
    // pixel wider.
    Button1->setGeometry(margin + half + margin, buttonTop, clientWidth - half - margin, buttonHeight);
}

void CheckWindow::resizeEvent(QResizeEvent* event)
{
    AuxiliaryWindow::resizeEvent(event);
    placeControls();
}

void CheckWindow::showFindings(const QList<DescriptorCheck::Finding>& findings, Language language,
                               const QList<ModCheck::Finding>& fixable)
{
    const bool inEnglish = language == Language::English;
    const WindowTexts& texts = inEnglish ? englishTexts : germanTexts;
    setWindowTitle(text(texts.title));
    findingsList->setHeaderLabels({text(texts.severity), text(texts.message), text(texts.path)});
    fixButton->setText(text(texts.fix));

    // A check run again while the user types keeps the row they were on.
    const QTreeWidgetItem* current = findingsList->currentItem();
    // Copied before clear(), which deletes the row that `current` points to.
    const QString currentId = idOf(current);
    const QString currentValue = current ? current->text(messageColumn) : QString();
    QTreeWidgetItem* keptRow = nullptr;

    findingsList->clear();
    m_fixes.clear();
    int errors = 0;
    int warnings = 0;
    // Appends a row, counts it by severity and returns it so that a fix can be attached. The
    // captures reach the counters and keptRow, so the order of the calls is the order of the rows.
    const auto add = [&](const QString& id, DescriptorCheck::Severity severity, const QString& message,
                         const QString& path, const QString& field) {
        // The window tells errors from all else, which it shows as warnings.
        const bool isError = severity == DescriptorCheck::Severity::Error;
        errors += isError ? 1 : 0;
        warnings += isError ? 0 : 1;
        auto* row = new QTreeWidgetItem(findingsList);
        row->setText(severityColumn, text(isError ? texts.error : texts.warning));
        row->setText(messageColumn, message);
        row->setToolTip(messageColumn, message);
        row->setText(pathColumn, path);
        row->setData(severityColumn, fieldRole, field);
        row->setData(severityColumn, idRole, id);
        // The id alone may occur in several rows, so the message must match too; of equal rows the
        // first is kept.
        if (!keptRow && id == currentId && message == currentValue)
            keptRow = row;
        return row;
    };
    // These rows must come first, since the next loop looks among them for partners.
    for (const DescriptorCheck::Finding& finding : findings)
        add(finding.id(), finding.severity(), finding.message(language), finding.path(), controlOf(finding));
    // With two rows of one rule and three fixable findings of it, the first two findings go to the
    // two rows in order, and the third gets a row of its own, without a field.
    for (const ModCheck::Finding& finding : fixable) {
        QTreeWidgetItem* row = rowWithoutFix(finding.id);
        if (!row)
            row = add(finding.id, finding.severity, finding.message(language), finding.file, QString());
        // Taken before the append, the size is the position the fix is about to get: 0 for the
        // first. Every entry of `fixable` must carry a fix, as it is dereferenced unchecked.
        row->setData(severityColumn, fixRole, int(m_fixes.size()));
        m_fixes << *finding.fix;
    }
    const bool none = findingsList->topLevelItemCount() == 0;
    summaryLabel->setText(none ? text(texts.clean) : text(texts.summary).arg(errors).arg(warnings));
    if (keptRow)
        findingsList->setCurrentItem(keptRow);
    else if (!none)
        findingsList->setCurrentItem(findingsList->topLevelItem(0));
    // Needed for an empty list as well: no row becomes current then, so no signal would follow the
    // emptying of m_fixes to hide the button.
    showFixButton();
    findingsList->setFocus();
}

// The first row of the rule `id` that has no fix yet.
QTreeWidgetItem* CheckWindow::rowWithoutFix(const QString& id) const
{
    for (int i = 0; i < findingsList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = findingsList->topLevelItem(i);
        if (idOf(row) == id && !fixOf(row))
            return row;
    }
    return nullptr;
}

// One fix anywhere in the list shows the button, but it is enabled only on a row that has one.
// placeControls comes last because it reads whether the button is hidden.
void CheckWindow::showFixButton()
{
    fixButton->setVisible(!m_fixes.isEmpty());
    fixButton->setEnabled(fixOf(findingsList->currentItem()).has_value());
    placeControls();
}

bool CheckWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == findingsList && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The Enter key of the number pad carries KeypadModifier, which is masked out; with Ctrl,
        // Shift or Alt the key goes on to the list.
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Null in an empty list, which chooseFinding accepts, as fieldOf then gives an empty
            // name.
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

std::optional<ModCheck::Fix> CheckWindow::fixOf(const QTreeWidgetItem* row) const
{
    if (!row)
        return std::nullopt;
    bool numbered = false;
    // A row without a fix has no value in this role, and toInt would give 0, the index of the
    // first fix; the flag tells the two apart.
    const int index = row->data(severityColumn, fixRole).toInt(&numbered);
    if (!numbered || index < 0 || index >= m_fixes.size())
        return std::nullopt;
    return m_fixes.at(index);
}

void CheckWindow::chooseFix()
{
    // A copy, so the callback may run showFindings, which empties m_fixes, and still hold a valid
    // fix.
    const std::optional<ModCheck::Fix> fix = fixOf(findingsList->currentItem());
    if (fix && onFixChosen)
        onFixChosen(*fix);
}
