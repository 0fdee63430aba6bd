// The program: the windows over the data folder beside the executable, until Exit or the main
// window's close box ends the event loop. It reads no command line of its own (Qt takes its
// standard options) and no environment.

#include "app/MainWindow.h"
#include "app/Program.h"
#include "engine/DataFolder.h"
#include "shell/ErrorReport.h"
#include "shell/SkyStyle.h"
#include "shell/UserDialogs.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Furrowquill"));
    loadProgramResources();
    loadDesignTypeface();
    QIcon icon;
    for (const char* file : {":/furrowquill.png", ":/furrowquill-48.png", ":/furrowquill-32.png"})
        icon.addFile(QString::fromLatin1(file));
    QApplication::setWindowIcon(icon);

    DesktopDialogs dialogs;
    // Whatever escapes start-up or the event loop is shown, and the program still ends normally.
    ErrorReport::run(dialogs, nullptr, [&] {
        applyStyle(application, QStringLiteral("Sky"), dialogs);
        Program program(DataFolder::besideExecutable(), dialogs);
        program.Form1->show();
        QApplication::exec();
    });
    return 0;
}
