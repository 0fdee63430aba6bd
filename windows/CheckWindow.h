#pragma once

#include "engine/DescriptorCheck.h"
#include "shell/AuxiliaryWindow.h"

#include <QList>
#include <functional>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class UserDialogs;

// The check window, over the main window: what the descriptor check found, one finding a row with
// its severity, message and element, in the interface language. Double-clicking a row closes the
// window and hands the finding's field to the main window, which puts the focus on it.
class TForm4 : public AuxiliaryWindow {
    Q_OBJECT
public:
    TForm4(QWidget* mainWindow, UserDialogs& dialogs);

    QLabel* Label1;         // how many errors and warnings
    QTreeWidget* ListView1; // the findings
    static constexpr int severityColumn = 0;
    static constexpr int messageColumn = 1;
    static constexpr int pathColumn = 2;

    // Runs with the name of the field a double-clicked finding concerns (never for a finding that
    // concerns no field), after the window has closed.
    std::function<void(const QString& field)> onFieldChosen;

    // Shows `findings` in English or German: the window title, the headings, the summary and the
    // rows.
    void showFindings(const QList<DescriptorCheck::Finding>& findings, bool inEnglish);

    // The field and the rule id of the row's finding; empty for no row.
    static QString fieldOf(const QTreeWidgetItem* row);
    static QString idOf(const QTreeWidgetItem* row);

    // A double-click on a row: closes the window and passes its field on.
    void ListView1DblClick(QTreeWidgetItem* row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    void placeControls();
};
