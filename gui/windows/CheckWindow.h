#pragma once

#include "engine/DescriptorCheck.h"
#include "engine/ModCheck.h"
#include "shell/AuxiliaryWindow.h"

#include <QList>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class UserDialogs;

// The check window, beside the main window: what the descriptor check found, one finding a row with
// its severity, message and element, in the interface language. Double-clicking a row, or Enter on
// it, hands the finding's field to the main window, which puts the focus on it; the window stays
// open, and the main window usable. A finding of the mod that one exact fix mends (ModCheck) has its
// fix offered by the fix button, which shows only while such a finding is listed.
class CheckWindow : public AuxiliaryWindow {
    Q_OBJECT
public:
    CheckWindow(QWidget* mainWindow, UserDialogs& dialogs);

    QLabel* summaryLabel;      // how many errors and warnings
    QTreeWidget* findingsList; // the findings
    QPushButton* fixButton;    // offers the fix of the chosen finding
    static constexpr int severityColumn = 0;
    static constexpr int messageColumn = 1;
    static constexpr int pathColumn = 2;

    // Runs with the name of the field a chosen finding concerns (never for a finding that concerns
    // no field).
    std::function<void(const QString& field)> onFieldChosen;
    // Runs with the fix of the finding chosen when the fix button is pressed.
    std::function<void(const ModCheck::Fix& fix)> onFixChosen;

    // Shows `findings` in English, or in German for any other language: the window title, the headings, the summary and
    // the rows. The row of the finding chosen before stays chosen while it is among them. `fixable`
    // are the mod's findings that have a fix: each goes with the row of the same rule, or is a row of
    // its own where the descriptor's findings have none.
    void showFindings(const QList<DescriptorCheck::Finding>& findings, Language language,
                      const QList<ModCheck::Finding>& fixable = {});

    // The field and the rule id of the row's finding; empty for no row.
    static QString fieldOf(const QTreeWidgetItem* row);
    static QString idOf(const QTreeWidgetItem* row);
    // The fix of the row's finding; none for no row or a finding without one.
    std::optional<ModCheck::Fix> fixOf(const QTreeWidgetItem* row) const;

    // A double-click on a row, or Enter: passes its field on.
    void chooseFinding(QTreeWidgetItem* row);
    // The fix button: passes the current row's fix on.
    void chooseFix();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void placeControls();
    QTreeWidgetItem* rowWithoutFix(const QString& id) const;
    void showFixButton();

    QList<ModCheck::Fix> m_fixes; // the fixes of the rows shown, which name theirs by index
};
