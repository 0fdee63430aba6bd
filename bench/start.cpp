// Start-up as a whole process, for timing from the outside: the program's start up to its main
// window shown and painted (the steps of desktop/main.cpp), or a bare Qt Widgets program with as
// many widgets of the same kinds.
//
//   furrowquill-bench-start program [--idle-memory | --census]
//   furrowquill-bench-start bare CLASS=COUNT... [--idle-memory]
//
// Each ends at once when its window is painted. --idle-memory waits half a second with nothing to
// do and prints the resident memory in KiB; --census prints the main window's own controls by
// their Qt class, as the bare program takes them.

#include "app/MainWindow.h"
#include "app/Program.h"
#include "engine/DataFolder.h"
#include "shell/SkyStyle.h"
#include "shell/UserDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <functional>
#include <map>
#include <unistd.h>

namespace {

void settle(QWidget& window)
{
    QApplication::processEvents();
    window.repaint();
    QApplication::processEvents();
}

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Ends the process without tearing the windows down, as both programs are timed to this point.
[[noreturn]] void finish(bool idleMemory)
{
    if (idleMemory) {
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < 500)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        std::printf("%ld\n", residentKiB());
    }
    std::fflush(stdout);
    _exit(0);
}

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

QWidget* makeWidget(const QString& qtClassName, QWidget* parent)
{
    static const std::map<QString, std::function<QWidget*(QWidget*)>> makers = {
        {"QCheckBox", [](QWidget* p) { return new QCheckBox(QStringLiteral("Check"), p); }},
        {"QComboBox",
         [](QWidget* p) {
             auto* box = new QComboBox(p);
             box->setEditable(true);
             return box;
         }},
        {"QGroupBox", [](QWidget* p) { return new QGroupBox(QStringLiteral("Group"), p); }},
        {"QLabel", [](QWidget* p) { return new QLabel(QStringLiteral("Label"), p); }},
        {"QLineEdit", [](QWidget* p) { return new QLineEdit(p); }},
        {"QListWidget", [](QWidget* p) { return new QListWidget(p); }},
        {"QMenu", [](QWidget* p) { return new QMenu(QStringLiteral("Menu"), p); }},
        {"QPushButton", [](QWidget* p) { return new QPushButton(QStringLiteral("Button"), p); }},
        {"QRadioButton", [](QWidget* p) { return new QRadioButton(QStringLiteral("Radio"), p); }},
        {"QToolButton", [](QWidget* p) { return new QToolButton(p); }},
    };
    const auto maker = makers.find(qtClassName);
    return maker == makers.end() ? new QWidget(parent) : maker->second(parent);
}

int runBare(const QStringList& counts, bool idleMemory)
{
    QMainWindow window;
    auto* client = new QWidget(&window);
    window.setCentralWidget(client);
    window.menuBar()->addMenu(QStringLiteral("Menu"));
    int place = 0;
    for (const QString& entry : counts) {
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        const int count = entry.section(QLatin1Char('='), 1).toInt();
        for (int i = 0; i < count; ++i, ++place) {
            QWidget* widget = makeWidget(name, client);
            if (name != QLatin1String("QMenu"))
                widget->setGeometry(8 + (place % 6) * 135, 8 + (place / 6) * 24, 130, 21);
        }
    }
    window.resize(822, 504);
    window.show();
    settle(window);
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
    if (arguments.value(0) == QLatin1String("bare"))
        return runBare(arguments.mid(1), idleMemory);
    std::fprintf(stderr, "Usage: furrowquill-bench-start program|bare CLASS=COUNT... [--idle-memory]\n");
    return 2;
}
