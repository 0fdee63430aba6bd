#include "app/Program.h"

#include "app/MainWindow.h"
#include "windows/AboutWindow.h"
#include "windows/CheckWindow.h"
#include "windows/LanguagesWindow.h"
#include "windows/ModsFolderWindow.h"
#include "windows/PreviewWindow.h"

namespace {

// The preview of `mainWindow`'s descriptor, holding the lines the writer produced last.
std::unique_ptr<TForm3> makePreview(TForm1& mainWindow, UserDialogs& dialogs)
{
    auto preview = std::make_unique<TForm3>(
        &mainWindow, [&mainWindow] { return DocumentCommands::location(mainWindow.workspace()); }, dialogs);
    mainWindow.showDescriptorLinesIn(*preview);
    return preview;
}

// The check window, which hands a chosen finding's field, and a chosen fix, to `mainWindow`.
std::unique_ptr<CheckWindow> makeCheck(TForm1& mainWindow, UserDialogs& dialogs)
{
    auto check = std::make_unique<CheckWindow>(&mainWindow, dialogs);
    check->onFieldChosen = [&mainWindow](const QString& field) { mainWindow.focusField(field); };
    check->onFixChosen = [&mainWindow](const ModCheck::Fix& fix) { mainWindow.applyFixClick(fix); };
    return check;
}

// The mods folder window, which hands a chosen mod to `mainWindow` to open.
std::unique_ptr<ModsFolderWindow> makeModsFolder(TForm1& mainWindow, UserDialogs& dialogs)
{
    auto window = std::make_unique<ModsFolderWindow>(&mainWindow, dialogs);
    window->onModChosen = [&mainWindow](const QString& mod) { mainWindow.openModClick(mod); };
    return window;
}

} // namespace

Program::Program(DataFolder dataFolder, UserDialogs& dialogs)
    : data(std::move(dataFolder)), settings(SettingsStore::forDataFolder(data)),
      Form2([this, &dialogs] { return std::make_unique<TForm2>(Form1.get(), dialogs); }),
      Form3([this, &dialogs] { return makePreview(*Form1, dialogs); }),
      checkWindow([this, &dialogs] { return makeCheck(*Form1, dialogs); }),
      modsFolderWindow([this, &dialogs] { return makeModsFolder(*Form1, dialogs); }), languagesWindow([this, &dialogs] {
          Workspace& workspace = Form1->workspace();
          return std::make_unique<LanguagesWindow>(Form1.get(), dialogs, workspace.texts, workspace.fields);
      })
{
    Form1 = std::make_unique<TForm1>(settings, data, germanFlag, englishFlag, dialogs);
    Form1->setAuxiliaryWindows(&Form2, &Form3);
    Form1->setCheckWindow(&checkWindow);
    Form1->setModsFolderWindow(&modsFolderWindow);
    Form1->setLanguagesWindow(&languagesWindow);
}

// The members go in the reverse order of their declaration: the mods folder window, the check
// window, the preview window, the about window (those that were made), then the main window they
// were lent.
Program::~Program() = default;
