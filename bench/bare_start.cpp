// The floor of the start-up figures: a separate minimal Qt Widgets program (not the program's own
// binary) whose main window holds as many controls of the same Qt classes, given the program's
// look (the Sky style, palette and style sheet, and the window font) or, with --no-look, none.
//
//   furrowquill-bench-bare [--no-look] [--idle-memory] CLASS=COUNT...
//
// It ends at once when its window is painted; --idle-memory as furrowquill-bench-start.

#include "StartSteps.h"

#include "shell/SkyStyle.h"
#include "shell/UserDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <functional>
#include <map>

namespace {

// applyStyle() reports an unknown style through the dialogs; the bare program asks for the one
// style that is there, so nothing is ever asked or shown.
class NoDialogs : public UserDialogs {
public:
    QString askOpenFile(QWidget*, const FileRequest&) override { return {}; }
    QString askSaveFile(QWidget*, const FileRequest&) override { return {}; }
    QString askFolder(QWidget*, const QString&, const QString&) override { return {}; }
    bool askYesNo(QWidget*, const QString&, const QString&) override { return false; }
    int askChoice(QWidget*, const Choice& choice) override { return choice.escapeButton; }
    void showInformation(QWidget*, const QString&, const QString&) override {}
    void showError(QWidget*, const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void openUrl(const QUrl&) override {}
};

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
    QWidget* widget = maker == makers.end() ? new QWidget(parent) : maker->second(parent);
    // As the main window does: under a style sheet a control does not take its parent's font.
    widget->setFont(parent->font());
    return widget;
}

// The program's look: as desktop/main.cpp gives it, and the main window's font.
void applyLook(QMainWindow& window)
{
    loadProgramResources();
    loadDesignTypeface();
    NoDialogs dialogs;
    applyStyle(*qApp, QStringLiteral("Sky"), dialogs);
    window.setFont(designFont(isDesignTypefaceInstalled() ? 11 : 9));
}

} // namespace

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QStringList counts = QApplication::arguments().mid(1);
    const bool look = counts.removeAll(QStringLiteral("--no-look")) == 0;
    const bool idleMemory = counts.removeAll(QStringLiteral("--idle-memory")) > 0;

    QMainWindow window;
    if (look)
        applyLook(window);
    auto* client = new QWidget(&window);
    client->setFont(window.font());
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
