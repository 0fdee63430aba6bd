#include "app/Program.h"

#include "app/MainWindow.h"
#include "windows/AboutWindow.h"
#include "windows/CheckWindow.h"
#include "windows/PreviewWindow.h"

Program::Program(DataFolder dataFolder, UserDialogs& dialogs)
    : data(std::move(dataFolder)), settings(data.settingsFile())
{
    Form1 = std::make_unique<TForm1>(settings, data, germanFlag, englishFlag, dialogs);
    Form2 = std::make_unique<TForm2>(Form1.get(), dialogs);
    TForm1* mainWindow = Form1.get();
    Form3 = std::make_unique<TForm3>(
        mainWindow, [mainWindow] { return DocumentCommands::location(mainWindow->workspace()); }, dialogs);
    Form1->setAuxiliaryWindows(Form2.get(), Form3.get());
    Form4 = std::make_unique<TForm4>(mainWindow, dialogs);
    Form4->onFieldChosen = [mainWindow](const QString& field) { mainWindow->focusField(field); };
    Form1->setCheckWindow(Form4.get());
}

// The members go in the reverse order of their declaration: the check window, the preview window,
// the about window, then the main window they were lent.
Program::~Program() = default;
