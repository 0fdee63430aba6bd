// The windows, on the offscreen platform, each figure beside its floor: the preview shown (F5 to
// the window painted) against the same text in a plain QPlainTextEdit; Save from the window with
// the preview closed against the engine's own save; a key typed into a field of a form with
// 10,000 selected functions against a key typed into a plain QLineEdit; a mod of 2,000 texts in 18
// languages opened and its languages window shown (to painted), and one cell edited (to painted),
// against a plain table of as many cells.

#include "BenchInputs.h"

#include "app/MainWindow.h"
#include "app/Program.h"
#include "descriptor/DescriptorWriter.h"
#include "descriptor/ModTexts.h"
#include "engine/DataFolder.h"
#include "engine/DocumentCommands.h"
#include "shell/SkyStyle.h"
#include "shell/UserDialogs.h"
#include "widgets/TAdvEdit.h"
#include "widgets/TAdvMemo.h"
#include "windows/LanguagesWindow.h"
#include "windows/PreviewWindow.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// No dialog is ever wanted here: a question is answered No, a file dialog cancelled, and an error
// ends the run, since its figures would mean nothing.
class QuietDialogs : public UnattendedDialogs {
public:
    void showError(QWidget* parent, const QString& text) override
    {
        UnattendedDialogs::showError(parent, text);
        std::exit(1);
    }
};

QuietDialogs dialogs;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Lets the window's pending events run (showing, layout, the first paint) and paints it whole.
void settle(QWidget& window)
{
    QApplication::processEvents();
    window.repaint();
    QApplication::processEvents();
}

// The program as it stands after start, its main window shown.
struct RunningProgram {
    RunningProgram() : program(DataFolder::besideExecutable(), dialogs)
    {
        program.Form1->show();
        settle(*program.Form1);
    }

    void open(const QString& path)
    {
        DocumentCommands::openDescriptor(program.Form1->workspace(), program.settings, program.data, path);
        settle(*program.Form1);
    }

    Program program;
};

// The descriptor's text as the writer makes it from the file, one text with line feeds.
QString writtenText(const QString& path)
{
    RunningProgram running;
    running.open(path);
    Workspace& workspace = running.program.Form1->workspace();
    Extra::buildDescriptor(workspace.fields, workspace.document, workspace.descriptorLines);
    return workspace.descriptorLines.toStringList().join(QLatin1Char('\n'));
}

void preview(benchmark::State& state, const BenchInput& input)
{
    RunningProgram running;
    running.open(input.path);
    TForm3& window = *running.program.Form3;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        running.program.Form1->Vorschau1Click();
        settle(window);
        state.SetIterationTime(secondsSince(start));
        window.Button1Click();
        QApplication::processEvents();
    }
}

// The same text in a plain editor of the preview editor's place, font and line mode; as in the
// preview, the text replaces the one shown before.
void previewFloor(benchmark::State& state, const BenchInput& input)
{
    const QString text = writtenText(input.path);
    QWidget window;
    window.resize(584, 466);
    auto* editor = new QPlainTextEdit(&window);
    editor->setGeometry(8, 8, 568, 395);
    editor->setFont(TAdvMemo::editorFont(10));
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor->setReadOnly(true);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        editor->setPlainText(text);
        window.show();
        settle(window);
        state.SetIterationTime(secondsSince(start));
        window.hide();
        QApplication::processEvents();
    }
}

void saveWithPreviewClosed(benchmark::State& state, const BenchInput& input)
{
    const QTemporaryDir folder;
    RunningProgram running;
    running.open(input.path);
    running.program.Form1->workspace().currentFileName = folder.filePath(QStringLiteral("modDesc.xml"));
    // With the setting that keeps what the form does not show, Save writes without first reading
    // the file it replaces to ask about what would be removed.
    running.program.Form1->preferences().setKeepOtherElements(true);
    for (auto _ : state)
        running.program.Form1->Speichern1Click();
}

void saveFloor(benchmark::State& state, const BenchInput& input)
{
    const QTemporaryDir folder;
    const DataFolder data = DataFolder::besideExecutable();
    const SettingsStore settings(data.settingsFile());
    Workspace workspace;
    DocumentCommands::fillAtStart(workspace, settings, data);
    DocumentCommands::openDescriptor(workspace, settings, data, input.path);
    const QString path = folder.filePath(QStringLiteral("modDesc.xml"));
    for (auto _ : state)
        DocumentCommands::saveTo(workspace, path, Extra::OtherElements::Keep);
}

// One key pressed and released in the focused edit, until the edit has painted the change. Letters
// and backspaces take turns, so the text stays short.
void typeKey(QWidget& window, QWidget* edit, bool letter, benchmark::State& state)
{
    const int key = letter ? Qt::Key_A : Qt::Key_Backspace;
    const QString text = letter ? QStringLiteral("a") : QString();
    const Clock::time_point start = Clock::now();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &press);
    QApplication::sendEvent(edit, &release);
    QApplication::processEvents();
    state.SetIterationTime(secondsSince(start));
    Q_UNUSED(window);
}

constexpr int selectedFunctions = 10000;

void typing(benchmark::State& state)
{
    RunningProgram running;
    TForm1& form = *running.program.Form1;
    ListField& functions = form.workspace().fields.functions;
    QStringList names;
    for (int i = 0; i < selectedFunctions; ++i)
        names << QStringLiteral("$l10n_function_bench%1").arg(i, 5, 10, QLatin1Char('0'));
    functions.setItems(names);
    for (int i = 0; i < selectedFunctions; ++i)
        functions.select(i);
    settle(form);
    form.activateWindow();
    form.AdvEdit3->setFocus();
    settle(form);
    bool letter = true;
    for (auto _ : state) {
        typeKey(form, form.AdvEdit3, letter, state);
        letter = !letter;
    }
}

void typingFloor(benchmark::State& state)
{
    QWidget window;
    window.resize(300, 60);
    auto* edit = new QLineEdit(&window);
    edit->setGeometry(8, 8, 200, 21);
    window.show();
    settle(window);
    window.activateWindow();
    edit->setFocus();
    settle(window);
    bool letter = true;
    for (auto _ : state) {
        typeKey(window, edit, letter, state);
        letter = !letter;
    }
}

constexpr int languageKeys = 2000;

// The game's eighteen languages.
const QStringList& eighteenLanguages()
{
    static const QStringList codes =
        QString::fromLatin1("en de fr es it pl cz hu nl ru jp pt cs ct br tr ro kr").split(QLatin1Char(' '));
    return codes;
}

// A descriptor whose l10n section holds 2,000 texts, each in the eighteen languages.
QString writeManyTexts(const QTemporaryDir& folder)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n<modDesc descVersion=\"23\">"
                     "<author>A</author><version>1.0</version><title><en>T</en><de>T</de></title>"
                     "<description><en>D</en><de>D</de></description><iconFilename>icon.dds</iconFilename>"
                     "<multiplayer supported=\"true\"/><l10n>\n";
    for (int key = 0; key < languageKeys; ++key) {
        xml += "<text name=\"benchText" + QByteArray::number(key) + "\">";
        for (const QString& code : eighteenLanguages())
            xml += "<" + code.toLatin1() + ">Text " + QByteArray::number(key) + " " + code.toLatin1() + "</" +
                   code.toLatin1() + ">";
        xml += "</text>\n";
    }
    xml += "</l10n></modDesc>\n";
    const QString path = folder.filePath(QStringLiteral("modDesc.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
        std::exit(1);
    return path;
}

// Open of the mod, then its languages window made, shown and painted: from the file to the table.
void languagesOpened(benchmark::State& state)
{
    const QTemporaryDir folder;
    const QString path = writeManyTexts(folder);
    for (auto _ : state) {
        RunningProgram running;
        const Clock::time_point start = Clock::now();
        running.open(path);
        running.program.Form1->showLanguagesClick();
        settle(*running.program.languagesWindow.made());
        state.SetIterationTime(secondsSince(start));
    }
}

// A cell edited as the table's editor commits it, until the window has painted the change.
void languageEdited(benchmark::State& state)
{
    const QTemporaryDir folder;
    RunningProgram running;
    running.open(writeManyTexts(folder));
    running.program.Form1->showLanguagesClick();
    LanguagesWindow& window = *running.program.languagesWindow.made();
    settle(window);
    LanguagesTable& table = window.model();
    const QModelIndex cell = table.index(table.rowCount() - 1, table.columnCount() - 1);
    bool letter = true;
    for (auto _ : state) {
        const QString text = letter ? QStringLiteral("Edited") : QStringLiteral("Edited again");
        const Clock::time_point start = Clock::now();
        table.setData(cell, text, Qt::EditRole);
        settle(window);
        state.SetIterationTime(secondsSince(start));
        letter = !letter;
    }
}

// A plain table of as many cells, shown and painted, and one of its cells changed.
void languagesFloor(benchmark::State& state, bool edit)
{
    QStandardItemModel model(languageKeys + 3, int(eighteenLanguages().size()));
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column)
            model.setItem(row, column, new QStandardItem(QStringLiteral("Text %1 %2").arg(row).arg(column)));
    }
    for (auto _ : state) {
        QTableView view;
        view.resize(900, 600);
        view.setModel(&model);
        const Clock::time_point start = Clock::now();
        if (edit) {
            view.show();
            settle(view);
            const Clock::time_point edited = Clock::now();
            model.setData(model.index(model.rowCount() - 1, model.columnCount() - 1), QStringLiteral("Edited"));
            settle(view);
            state.SetIterationTime(secondsSince(edited));
            continue;
        }
        view.show();
        settle(view);
        state.SetIterationTime(secondsSince(start));
    }
}

void registerBenchmarks()
{
    using Run = void (*)(benchmark::State&, const BenchInput&);
    // Figures that include painting are timed by hand, from the event to the last paint.
    const auto add = [](const std::string& name, auto&& run, bool timedByHand) {
        benchmark::internal::Benchmark* benchmark = benchmark::RegisterBenchmark(name.c_str(), run);
        if (timedByHand)
            benchmark->UseManualTime();
        else
            benchmark->UseRealTime();
        return benchmark->Unit(benchmark::kMillisecond);
    };
    struct Figure {
        const char* name;
        Run run;
        bool timedByHand;
    };
    for (const BenchInput& input : benchInputs({"multiline", "oneline"})) {
        if (input.size != QLatin1String("1M") && input.size != QLatin1String("4M"))
            continue;
        for (const Figure& figure :
             {Figure{"Preview", preview, true}, Figure{"PreviewFloor", previewFloor, true},
              Figure{"SaveWindow", saveWithPreviewClosed, false}, Figure{"SaveWindowFloor", saveFloor, false}}) {
            const std::string label = std::string(figure.name) + "/" + input.label().toStdString();
            add(
                label, [run = figure.run, input](benchmark::State& state) { run(state, input); }, figure.timedByHand);
        }
    }
    add("Typing/functions-10000", typing, true);
    add("TypingFloor/functions-10000", typingFloor, true);
    add("LanguagesOpen/texts-2000x18", languagesOpened, true);
    add(
        "LanguagesOpenFloor/texts-2000x18", [](benchmark::State& state) { languagesFloor(state, false); }, true);
    add("LanguagesEdit/texts-2000x18", languageEdited, true);
    add(
        "LanguagesEditFloor/texts-2000x18", [](benchmark::State& state) { languagesFloor(state, true); }, true);
}

} // namespace

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    loadProgramResources();
    applyStyle(application, QStringLiteral("Sky"), dialogs);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
