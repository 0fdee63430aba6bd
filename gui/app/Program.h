#pragma once

#include "engine/DataFolder.h"
#include "engine/SettingsStore.h"
#include "shell/AuxiliaryWindow.h"

#include <QPixmap>
#include <memory>

class TForm1;
class TForm2;
class TForm3;
class CheckWindow;
class ModsFolderWindow;
class LanguagesWindow;
class UserDialogs;

// The program's objects in the order they come to life: the settings store on Data/Config.ini and
// the two empty flag bitmaps, then the main window (whose FormCreate fills it from the data folder).
// The about window, the preview window, the check window and the mods folder window are made when
// first needed (by their command, or by whoever asks for them here), so that start-up builds the
// main window alone; the preview made after a Save holds the lines that Save wrote. They live until
// the program ends.
struct Program {
    Program(DataFolder data, UserDialogs& dialogs);
    ~Program();

    DataFolder data;
    SettingsStore settings;
    QPixmap germanFlag;
    QPixmap englishFlag;
    std::unique_ptr<TForm1> Form1;
    OnDemand<TForm2> Form2;
    OnDemand<TForm3> Form3;
    OnDemand<CheckWindow> checkWindow;
    OnDemand<ModsFolderWindow> modsFolderWindow;
    OnDemand<LanguagesWindow> languagesWindow;
};
