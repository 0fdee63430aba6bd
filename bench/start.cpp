// Start-up as a whole process, for timing from the outside: the program's start up to its main
// window shown and painted (the steps of desktop/main.cpp). Its floor is a separate program,
// furrowquill-bench-bare.
//
//   furrowquill-bench-start program [--idle-memory | --census]
//
// It ends at once when its window is painted. --idle-memory waits half a second with nothing to
// do and prints the resident memory in KiB; --census prints the main window's own controls by
// their Qt class, as the bare program takes them.

#include "StartSteps.h"

#include "app/MainWindow.h"
#include "app/Program.h"
#include "engine/DataFolder.h"
#include "shell/SkyStyle.h"
#include "shell/UserDialogs.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <map>

namespace {

// The Qt class a control is made of: the first class in its ancestry that is Qt's own.
QString qtClass(const QWidget* widget)
{
    const QMetaObject* meta = widget->metaObject();
    while (meta && !QByteArray(meta->className()).startsWith('Q'))
        meta = meta->superClass();
    return QString::fromLatin1(meta ? meta->className() : "QWidget");
}

// The form's own controls are named; the parts Qt makes inside them are not, or named "qt_…".
std::map<QString, int> census(const QWidget& window)
{
    std::map<QString, int> counts;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->objectName().isEmpty() && !widget->objectName().startsWith(QLatin1String("qt_")))
            ++counts[qtClass(widget)];
    }
    return counts;
}

int runProgram(bool idleMemory, bool printCensus)
{
    QApplication::setApplicationName(QStringLiteral("Furrowquill"));
    loadProgramResources();
    loadDesignTypeface();
    DesktopDialogs dialogs;
    applyStyle(*qApp, QStringLiteral("Sky"), dialogs);
    Program program(DataFolder::besideExecutable(), dialogs);
    program.Form1->show();
    settle(*program.Form1);
    // As the program does, once its window is up.
    QTimer::singleShot(0, [] { QApplication::setWindowIcon(programIcon()); });
    if (printCensus) {
        for (const auto& [name, count] : census(*program.Form1))
            std::printf("%s=%d ", qPrintable(name), count);
        std::printf("\n");
    }
    finish(idleMemory);
}

} // namespace

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QStringList arguments = QApplication::arguments().mid(1);
    const bool idleMemory = arguments.removeAll(QStringLiteral("--idle-memory")) > 0;
    const bool printCensus = arguments.removeAll(QStringLiteral("--census")) > 0;
    if (arguments.value(0) == QLatin1String("program"))
        return runProgram(idleMemory, printCensus);
    std::fprintf(stderr, "Usage: furrowquill-bench-start program [--idle-memory | --census]\n");
    return 2;
}
