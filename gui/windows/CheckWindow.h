#pragma once

#include "engine/DescriptorCheck.h"
#include "shell/AuxiliaryWindow.h"

#include <QList>
#include <functional>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class UserDialogs;

// The check window, beside the main window: what the descriptor check found, one finding a row with
// its severity, message and element, in the interface language. Double-clicking a row, or Enter on
// it, hands the finding's field to the main window, which puts the focus on it; the window stays
// open, and the main window usable.
class CheckWindow : public AuxiliaryWindow {
    Q_OBJECT
public:
    CheckWindow(QWidget* mainWindow, UserDialogs& dialogs);

    QLabel* summaryLabel;      // how many errors and warnings
    QTreeWidget* findingsList; // the findings
    static constexpr int severityColumn = 0;
    static constexpr int messageColumn = 1;
    static constexpr int pathColumn = 2;

    // Runs with the name of the field a chosen finding concerns (never for a finding that concerns
    // no field).
    std::function<void(const QString& field)> onFieldChosen;

    // Shows `findings` in English, or in German for any other language: the window title, the headings, the summary and
    // the rows. The row of the finding chosen before stays chosen while it is among them.
    void showFindings(const QList<DescriptorCheck::Finding>& findings, Language language);

    // The field and the rule id of the row's finding; empty for no row.
    static QString fieldOf(const QTreeWidgetItem* row);
    static QString idOf(const QTreeWidgetItem* row);

    // A double-click on a row, or Enter: passes its field on.
    void chooseFinding(QTreeWidgetItem* row);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void placeControls();
};
