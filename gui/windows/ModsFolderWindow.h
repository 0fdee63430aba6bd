#pragma once

#include "base/Language.h"
#include "engine/ModCheck.h"
#include "shell/AuxiliaryWindow.h"

#include <QList>
#include <QString>
#include <functional>

class QLabel;
class QProgressBar;
class QTreeWidget;
class QTreeWidgetItem;

// The mods folder window, beside the main window: every mod found in a mods folder, a row each with
// its counts of errors, warnings and info, and the findings of the mod chosen, in the interface
// language. While the mods are read a progress bar shows how far it got, and the program answers
// between two mods. Double-clicking a mod, or Enter on it, hands it to the main window, which opens
// it.
class ModsFolderWindow : public AuxiliaryWindow {
    Q_OBJECT
public:
    ModsFolderWindow(QWidget* mainWindow, UserDialogs& dialogs);

    QLabel* summaryLabel;      // the folder, how far the reading got, then how many mods are faulty
    QTreeWidget* modsList;     // the mods
    QTreeWidget* findingsList; // the findings of the mod chosen
    QProgressBar* progressBar; // shown while the mods are read
    static constexpr int nameColumn = 0;
    static constexpr int errorsColumn = 1;
    static constexpr int warningsColumn = 2;
    static constexpr int infoColumn = 3;
    static constexpr int severityColumn = 0;
    static constexpr int placeColumn = 1;
    static constexpr int messageColumn = 2;

    // Runs with the folder or archive of a chosen mod.
    std::function<void(const QString& modPath)> onModChosen;

    // Finds the mods in `folder`, checks each and lists them, in English or else in German. The
    // window is shown first, so that the progress shows. Does nothing while a folder is being read.
    void checkFolder(const QString& folder, const ModCheck::Context& context, Language language);
    bool isReading() const { return m_reading; }

    // The mod the row shows; none for no row.
    const ModCheck::ModReport* modOf(const QTreeWidgetItem* row) const;

    // A double-click on a mod, or Enter: passes it on.
    void chooseMod(QTreeWidgetItem* row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void showTexts();
    void listMods();
    void showFindingsOf(const QTreeWidgetItem* row);

    Language m_language = Language::German;
    QString m_folder;
    QList<ModCheck::ModReport> m_mods;
    bool m_reading = false;
};
