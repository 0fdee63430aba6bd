// The program: the windows over the data folder beside the executable, until Exit or the main
// window's close box ends the event loop. It reads no command line of its own (Qt takes its
// standard options). The one environment variable it looks at is the start check below, which
// the installation tests use.

#include "app/MainWindow.h"
#include "app/Program.h"
#include "engine/DataFolder.h"
#include "engine/ModArchive.h"
#include "shell/ErrorReport.h"
#include "shell/SkyStyle.h"
#include "shell/UserDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QTimer>
#include <cstdio>

namespace {

// With FURROWQUILL_QUIT_AFTER_START=1 the program starts as usual, prints the data folder it
// uses and how many brands it listed once the main window is up, and ends: status 0 when start-up
// reported no error, 1 otherwise. No dialog opens; a reported error is printed instead. So an
// installed or unpacked program can be checked without a desktop.
const char* const quitAfterStartVariable = "FURROWQUILL_QUIT_AFTER_START";

class StartCheckDialogs : public UnattendedDialogs {
public:
    void showError(QWidget* parent, const QString& text) override
    {
        UnattendedDialogs::showError(parent, text);
        ++errors;
    }

    int errors = 0;
};

void reportStartAndQuit(const Program& program, const StartCheckDialogs& dialogs)
{
    std::printf("data folder: %s\nbrands: %d\n", qPrintable(program.data.folder()), program.Form1->ComboBox1->count());
    std::fflush(stdout);
    QApplication::exit(dialogs.errors == 0 ? 0 : 1);
}

} // namespace

int main(int argc, char* argv[])
{
    ModArchive::readTimeZoneOnce();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Furrowquill"));
    loadProgramResources();
    loadDesignTypeface();

    const bool checkStart = qEnvironmentVariableIntValue(quitAfterStartVariable) == 1;
    DesktopDialogs desktopDialogs;
    StartCheckDialogs startCheckDialogs;
    UserDialogs& dialogs = checkStart ? static_cast<UserDialogs&>(startCheckDialogs) : desktopDialogs;
    int status = 0;
    // Whatever escapes start-up or the event loop is shown, and the program still ends normally.
    ErrorReport::run(dialogs, nullptr, [&] {
        applyStyle(application, QStringLiteral("Sky"), dialogs);
        Program program(DataFolder::besideExecutable(), dialogs);
        program.Form1->show();
        // The icon's pictures are decoded once the window is up; showing it does not need them.
        QTimer::singleShot(0, [] { QApplication::setWindowIcon(programIcon()); });
        if (checkStart)
            QTimer::singleShot(0, &application, [&] { reportStartAndQuit(program, startCheckDialogs); });
        status = QApplication::exec();
    });
    if (!checkStart)
        return 0;
    return startCheckDialogs.errors > 0 ? 1 : status;
}
