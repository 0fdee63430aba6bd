// furrowquill-cli: the descriptor engine for scripts. It writes, reads, round-trips and checks mod
// descriptors exactly as the program's Save, Open and Check do, on the data folder beside itself or
// the one given by --data.

#include "base/Error.h"
#include "base/FileName.h"
#include "base/MessageText.h"
#include "cli/ModsCheck.h"
#include "engine/DataFolder.h"
#include "engine/DescriptorCheck.h"
#include "engine/DocumentCommands.h"
#include "engine/FormJson.h"
#include "engine/ModArchive.h"
#include "engine/ModCheck.h"
#include "engine/ModFix.h"
#include "engine/ModsFolder.h"
#include "engine/Preferences.h"
#include "engine/SettingsStore.h"
#include "engine/TextsJson.h"
#include "lang/TextCatalogue.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum ExitStatus { Success = 0, EngineError = 1, HasFindings = 1, UnusableInput = 2 };

const char usage[] = "Usage: furrowquill-cli [--data DIR] [--keep] COMMAND FILE [TARGET]\n"
                     "\n"
                     "Commands:\n"
                     "  write FORM.json   print the descriptor that Save writes for the fields in FORM.json,\n"
                     "                    starting from a new descriptor\n"
                     "  read FILE         open FILE (a descriptor, or a mod archive .zip) as Open does and print its\n"
                     "                    fields as JSON\n"
                     "  roundtrip FILE    open FILE and print what Save would write back; what that removes of\n"
                     "                    FILE (elements the form does not show) is listed on standard error\n"
                     "  save FORM.json TARGET\n"
                     "                    save the descriptor for the fields in FORM.json, starting from a new\n"
                     "                    descriptor, to TARGET: a descriptor file, or a mod archive (.zip) whose\n"
                     "                    modDesc.xml it replaces, every other entry kept; what that removes of\n"
                     "                    TARGET is listed on standard error\n"
                     "  languages [--json] FILE\n"
                     "                    open FILE and print its texts (title, description, store item names,\n"
                     "                    l10n texts) by language, one text a line, a missing text marked\n"
                     "                    [missing]; with --json as an object of languages and rows\n"
                     "  check [--json] FILE\n"
                     "                    open FILE and print what the check finds, one finding a line, or\n"
                     "                    with --json as an array of objects with id, severity, path, line,\n"
                     "                    column, message; a line reads severity id path:LINE:COL: message\n"
                     "  check [--json|--sarif] [--ignore ID]... DIR|FILE...\n"
                     "                    check whole mods: every mod folder (with a modDesc.xml) and mod\n"
                     "                    archive (.zip) at or under the paths given; prints\n"
                     "                    FILE:LINE:COL: severity id: message lines grouped by mod and a\n"
                     "                    summary line, or JSON, or a SARIF 2.1.0 log; taken for a folder,\n"
                     "                    for more than one path, and with --sarif or --ignore\n"
                     "  check --fix [--yes] FILE\n"
                     "                    check the mod of FILE (a descriptor, a mod archive or a mod folder)\n"
                     "                    and show each fix its findings have as a diff; a fix is made, through\n"
                     "                    Save, when it is confirmed on standard input (never without a\n"
                     "                    terminal), or with --yes without asking"
                     "\n"
                     "Options:\n"
                     "  --data DIR        use DIR as the data folder instead of the Data folder beside the program\n"
                     "  --keep            roundtrip, save: keep the elements the form does not show, as Save does\n"
                     "                    when told to keep them\n"
                     "  --help            show this text\n"
                     "\n"
                     "Exit status: 0 success; 1 the descriptor could not be read or written (message on standard\n"
                     "error); 2 unusable input. For check: 0 no findings (for whole mods: no error or warning; info\n"
                     "findings never count); 1 findings; 2 unusable input, such as a file that is not XML or an\n"
                     "archive that cannot be read, the highest over all mods.\n";

// Input the tool cannot work with: reported with exit status 2.
struct UsageError {
    QString message;
};

struct Arguments {
    QString dataFolder;
    bool keep = false;
    QString command;
    QString file;
    QString target; // save only
    bool json = false;
    bool sarif = false;
    bool fix = false;    // check: show the fixes, and make those confirmed
    bool yes = false;    // check --fix: make every fix without asking
    QStringList ignored; // check: the rule ids left out
    QStringList checked; // check: every path given
};

// Whether check looks at whole mods rather than at one descriptor as the window's check does.
bool checksWholeMods(const Arguments& arguments)
{
    return arguments.fix || arguments.checked.size() > 1 || arguments.sarif || !arguments.ignored.isEmpty() ||
           QFileInfo(arguments.checked.value(0)).isDir();
}

// fwrite must not be given the null pointer of an empty text.
void print(QByteArrayView bytes)
{
    if (!bytes.isEmpty())
        std::fwrite(bytes.data(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void printError(const QString& message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// Why `path` is no file the tool can open, said as what is there; empty for a regular file or a
// link to one. Looked at before opening, so that a named pipe never blocks the tool.
QString notAFile(const QString& givenPath)
{
    const QByteArray name = FileName::encode(givenPath);
    const QString path = MessageText::fileName(givenPath);
    struct stat info;
    if (::stat(name.constData(), &info) == 0) {
        if (S_ISREG(info.st_mode))
            return {};
        if (S_ISDIR(info.st_mode))
            return QStringLiteral("%1 is a folder, not a file.").arg(path);
        if (S_ISFIFO(info.st_mode))
            return QStringLiteral("%1 is a named pipe, not a file.").arg(path);
        if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
            return QStringLiteral("%1 is a device, not a file.").arg(path);
        if (S_ISSOCK(info.st_mode))
            return QStringLiteral("%1 is a socket, not a file.").arg(path);
        return QStringLiteral("%1 is not a regular file.").arg(path);
    }
    const int error = errno;
    if (error == ELOOP)
        return QStringLiteral("%1 is a symbolic link that loops.").arg(path);
    if (struct stat link; error == ENOENT && ::lstat(name.constData(), &link) == 0)
        return QStringLiteral("%1 is a symbolic link to nothing.").arg(path);
    if (error == ENOENT)
        return QStringLiteral("No such file: %1").arg(path);
    return QStringLiteral("Cannot open %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
}

Arguments parseArguments(const QStringList& arguments)
{
    Arguments parsed;
    QStringList positional;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--data")) {
            if (++i == arguments.size())
                throw UsageError{"--data needs a folder."};
            parsed.dataFolder = arguments.at(i);
        } else if (argument == QLatin1String("--keep")) {
            parsed.keep = true;
        } else if (argument == QLatin1String("--json")) {
            parsed.json = true;
        } else if (argument == QLatin1String("--sarif")) {
            parsed.sarif = true;
        } else if (argument == QLatin1String("--fix")) {
            parsed.fix = true;
        } else if (argument == QLatin1String("--yes")) {
            parsed.yes = true;
        } else if (argument == QLatin1String("--ignore")) {
            if (++i == arguments.size())
                throw UsageError{"--ignore needs a rule id."};
            parsed.ignored << arguments.at(i).split(u',', Qt::SkipEmptyParts);
        } else if (argument.startsWith(QLatin1String("--"))) {
            throw UsageError{QStringLiteral("Unknown option %1.").arg(argument)};
        } else {
            positional << argument;
        }
    }
    if (positional.isEmpty())
        throw UsageError{"Expected a command and a file."};
    parsed.command = positional.at(0);
    if (!QStringList{"write", "read", "roundtrip", "check", "save", "languages"}.contains(parsed.command))
        throw UsageError{QStringLiteral("Unknown command %1.").arg(parsed.command)};
    const bool saving = parsed.command == QLatin1String("save");
    if (parsed.command == QLatin1String("check")) {
        parsed.checked = positional.mid(1);
        if (parsed.checked.isEmpty())
            throw UsageError{"Expected check DIR|FILE..."};
        if (parsed.json && parsed.sarif)
            throw UsageError{"--json and --sarif do not go together."};
        parsed.file = parsed.checked.first();
        if (parsed.yes && !parsed.fix)
            throw UsageError{"--yes goes with --fix only."};
        if (parsed.fix && (parsed.checked.size() > 1 || parsed.json || parsed.sarif))
            throw UsageError{"--fix takes one mod, and prints text lines only."};
        if (checksWholeMods(parsed))
            return parsed;
    }
    if (positional.size() != (saving ? 3 : 2))
        throw UsageError{saving ? "Expected save FORM.json TARGET." : "Expected a command and a file."};
    parsed.file = positional.at(1);
    if (saving)
        parsed.target = positional.at(2);
    if (parsed.keep && parsed.command != QLatin1String("roundtrip") && !saving)
        throw UsageError{"--keep goes with roundtrip and save only."};
    const bool checking = parsed.command == QLatin1String("check");
    if (parsed.json && !checking && parsed.command != QLatin1String("languages"))
        throw UsageError{"--json goes with check and languages only."};
    if ((parsed.sarif || parsed.fix || parsed.yes || !parsed.ignored.isEmpty()) && !checking)
        throw UsageError{"--sarif, --ignore, --fix and --yes go with check only."};
    if (const QString problem = notAFile(parsed.file); !problem.isEmpty())
        throw UsageError{problem};
    return parsed;
}

// The largest FORM.json the tool reads, four times the largest descriptor Open reads: room for the
// JSON escapes of a form that fills a descriptor, and a bound on what the JSON reader is given.
constexpr qint64 maxFormSize = qint64(64) * 1024 * 1024;

QJsonObject readForm(const QString& formPath)
{
    const QString path = MessageText::fileName(formPath);
    const int fd = ::open(FileName::encode(formPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw UsageError{QStringLiteral("Cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)))};
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw UsageError{QStringLiteral("Cannot read %1: %2").arg(path, file.errorString())};
    }
    // Refused before it is read: Qt's JSON reader takes several times a text's size.
    const QString tooLarge = QStringLiteral("%1 is larger than %2 MiB.").arg(path).arg(maxFormSize / (1024 * 1024));
    if (file.size() > maxFormSize)
        throw UsageError{tooLarge};
    QByteArray text = file.read(maxFormSize + 1);
    if (text.size() > maxFormSize)
        throw UsageError{tooLarge};
    QJsonParseError parseError;
    const QJsonDocument json = FormJson::parse(std::move(text), &parseError);
    if (json.isNull())
        throw UsageError{QStringLiteral("%1 is not valid JSON: %2").arg(path, parseError.errorString())};
    if (!json.isObject())
        throw UsageError{QStringLiteral("%1 must hold one JSON object.").arg(path)};
    return json.object();
}

// The state the program is in after start and New: the data folder read, the template loaded,
// the fields reset, the author from the settings, both switches ticked.
void startNew(Workspace& workspace, const SettingsStore& settings, const DataFolder& data)
{
    try {
        DocumentCommands::fillAtStart(workspace, settings, data);
        DocumentCommands::newDescriptor(workspace, settings, data);
    } catch (const Error& error) {
        throw UsageError{QStringLiteral("The data folder %1 is not usable: %2")
                             .arg(MessageText::fileName(data.folder()), error.message())};
    }
}

void applyForm(Workspace& workspace, const QString& formPath)
{
    try {
        const QJsonObject form = readForm(formPath);
        FormJson::apply(form, workspace.fields);
        TextsJson::apply(form, workspace.texts);
    } catch (const Error& error) {
        throw UsageError{error.message()};
    }
}

int write(Workspace& workspace, const QString& formPath)
{
    applyForm(workspace, formPath);
    DocumentCommands::updateDescriptorLines(workspace, Extra::OtherElements::Remove);
    print(DocumentCommands::savedFileBytes(workspace.descriptorLines));
    return Success;
}

// What a save removed of the file it replaced, on standard error, one path a line.
void listRemoved(const QStringList& removed)
{
    if (!removed.isEmpty()) {
        printError(QStringLiteral("Removed (not shown in the form; keep them with --keep):"));
        for (const QString& path : removed)
            printError(QStringLiteral("  ") + path);
    }
}

// Prints what Save writes back; without keeping, lists what that removes.
void roundtrip(Workspace& workspace, bool keep)
{
    const QStringList removed = DocumentCommands::updateDescriptorLines(workspace, keep ? Extra::OtherElements::Keep
                                                                                        : Extra::OtherElements::Remove);
    print(DocumentCommands::savedFileBytes(workspace.descriptorLines));
    listRemoved(removed);
}

// Saves the form over `target` as Save does, a file or a mod archive, written onto the descriptor
// that `target` holds; without keeping, lists what that removed of it.
int save(Workspace& workspace, const QString& formPath, const QString& target, bool keep)
{
    applyForm(workspace, formPath);
    DocumentCommands::takeDocumentOf(workspace, target);
    const QStringList removed = keep ? QStringList() : DocumentCommands::elementsSaveWouldRemove(workspace);
    DocumentCommands::saveTo(workspace, target, keep ? Extra::OtherElements::Keep : Extra::OtherElements::Remove);
    listRemoved(removed);
    return Success;
}

// Opens the file as Open does; the reader's error, if any, is reported and given back.
std::optional<Error> open(Workspace& workspace, const SettingsStore& settings, const DataFolder& data,
                          const QString& path)
{
    try {
        DocumentCommands::openDescriptor(workspace, settings, data, path);
        return std::nullopt;
    } catch (const Error& error) {
        printError(error.message());
        return error;
    }
}

// A finding with the line and column of the opened file where it lies (0 when not known).
struct PlacedFinding {
    DescriptorCheck::Finding finding;
    qsizetype line = 0;
    qsizetype column = 0;
};

QList<PlacedFinding> placed(const QList<DescriptorCheck::Finding>& findings, const XmlDocument& document)
{
    QList<PlacedFinding> result;
    for (const DescriptorCheck::Finding& finding : findings) {
        const ModCheck::Finding where = ModCheck::fromDescriptorFinding(finding, document, QString());
        result.append({finding, where.line, where.column});
    }
    return result;
}

QByteArray findingsAsJson(const QList<PlacedFinding>& findings, Language language)
{
    QJsonArray array;
    for (const auto& [finding, line, column] : findings) {
        array.append(QJsonObject{{"id", finding.id()},
                                 {"severity", DescriptorCheck::severityName(finding.severity())},
                                 {"path", finding.path()},
                                 {"line", qint64(line)},
                                 {"column", qint64(column)},
                                 {"message", finding.message(language)}});
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

// "severity id path:LINE:COL: message", the line and column left out where the file gives none.
QByteArray findingsAsLines(const QList<PlacedFinding>& findings, Language language)
{
    QByteArray lines;
    for (const auto& [finding, line, column] : findings) {
        const QString place =
            line > 0 ? QStringLiteral("%1:%2:%3").arg(finding.path()).arg(line).arg(column) : finding.path();
        lines +=
            QStringLiteral("%1 %2 %3: %4\n")
                .arg(DescriptorCheck::severityName(finding.severity()), finding.id(), place, finding.message(language))
                .toUtf8();
    }
    return lines;
}

// The check of the opened file, in the language the program starts in. A file that could not be
// opened gives the one finding of a descriptor not loaded and counts as unusable input.
int check(const Workspace& workspace, const SettingsStore& settings, const DataFolder& data, bool json, bool openFailed)
{
    const XmlDocument none;
    const QList<DescriptorCheck::Finding> findings =
        DescriptorCheck::check(workspace.fields, openFailed ? none : workspace.document, workspace.currentFileName,
                               DescriptorCheck::knownNames(settings, data), &workspace.opened, &workspace.texts);
    const Language language = Preferences::storedLanguage(settings);
    const QList<PlacedFinding> placedFindings = placed(findings, openFailed ? none : workspace.document);
    print(json ? findingsAsJson(placedFindings, language) : findingsAsLines(placedFindings, language));
    if (openFailed)
        return UnusableInput;
    return findings.isEmpty() ? Success : HasFindings;
}

// What the form shows otherwise than the opened file has it, on standard error: no error, as the
// file is read whole and written back as it was.
void printReadNotes(const Workspace& workspace, const SettingsStore& settings)
{
    const Language language = Preferences::storedLanguage(settings);
    for (const DescriptorCheck::Finding& note : DescriptorCheck::readNotes(workspace.opened))
        printError(QStringLiteral("%1: %2").arg(note.path(), note.message(language)));
}

// One text's cell as a line shows it: its line breaks written \n.
QString cellText(const QString& text)
{
    return QString(text).replace(u'\\', QStringLiteral("\\\\")).replace(u'\n', QStringLiteral("\\n"));
}

// The table of the mod's texts by language: a header line, then one line a text, its cells
// separated by tabs; a cell without a text where another language has one reads [missing].
int languages(const Workspace& workspace, bool json)
{
    const ModTexts& texts = workspace.texts;
    const QStringList columns = texts.languages();
    for (const QString& problem : texts.prefixProblems())
        printError(problem);
    if (json) {
        QJsonArray rows;
        for (const ModTexts::Row& row : texts.rows()) {
            QJsonObject cells;
            QJsonArray missing;
            for (const QString& language : columns) {
                const QString text = texts.text(row, language);
                if (text.isEmpty())
                    missing.append(language);
                else
                    cells.insert(language, text);
            }
            rows.append(QJsonObject{
                {"text", texts.rowName(row)}, {"cells", cells}, {"missing", cells.isEmpty() ? QJsonArray() : missing}});
        }
        print(QJsonDocument(QJsonObject{{"languages", QJsonArray::fromStringList(columns)}, {"rows", rows}})
                  .toJson(QJsonDocument::Indented));
        return Success;
    }
    QByteArray table = (QStringList{"text"} + columns).join(u'\t').toUtf8() + '\n';
    for (const ModTexts::Row& row : texts.rows()) {
        QStringList cells{texts.rowName(row)};
        bool hasAny = false;
        for (const QString& language : columns)
            hasAny = hasAny || !texts.text(row, language).isEmpty();
        for (const QString& language : columns) {
            const QString text = texts.text(row, language);
            cells << (text.isEmpty() && hasAny ? QStringLiteral("[missing]") : cellText(text));
        }
        table += cells.join(u'\t').toUtf8() + '\n';
    }
    print(table);
    return Success;
}

// The check of whole mods: every mod found, then the copies among them.
int checkMods(const Arguments& arguments, const SettingsStore& settings, const DataFolder& data)
{
    const ModsFolder::Found found = ModsFolder::findMods(arguments.checked);
    for (const QString& message : found.unusable)
        printError(message);
    const ModCheck::Context context{settings, data, DescriptorCheck::knownNames(settings, data)};
    QList<ModCheck::ModReport> mods = ModsFolder::checkAll(found.mods, context);
    ModsCheck::dropIgnored(mods, arguments.ignored);
    const ModsCheck::Format format = arguments.sarif  ? ModsCheck::Format::Sarif
                                     : arguments.json ? ModsCheck::Format::Json
                                                      : ModsCheck::Format::Text;
    print(ModsCheck::formatted(mods, format, Preferences::storedLanguage(settings)));
    return found.unusable.isEmpty() ? ModsCheck::exitStatus(mods) : UnusableInput;
}

// Whether the user confirms the change just shown, on standard input; without a terminal to ask on,
// no.
bool confirmed()
{
    if (!::isatty(STDIN_FILENO)) {
        printError(QStringLiteral("Not made: standard input is no terminal to ask on (--yes makes the fix)."));
        return false;
    }
    std::fprintf(stderr, "Make this change? [y/N] ");
    std::fflush(stderr);
    char answer[16] = {};
    if (!std::fgets(answer, sizeof answer, stdin))
        return false;
    return answer[0] == 'y' || answer[0] == 'Y' || answer[0] == 'j' || answer[0] == 'J';
}

// The mod that `path` names: the folder of a descriptor file, or the archive or folder itself.
QString modOf(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && !ModArchive::isArchivePath(path) ? info.path() : path;
}

// check --fix: each finding that has a fix, with the change as a diff, made when confirmed; the mod
// is checked again after each change, as one change moves the lines of the next. Then the mod's
// findings as check prints them, and its exit status.
int fixMod(const Arguments& arguments, const SettingsStore& settings, const DataFolder& data)
{
    const QString mod = modOf(arguments.file);
    const ModCheck::Context context{settings, data, DescriptorCheck::knownNames(settings, data)};
    const Language language = Preferences::storedLanguage(settings);
    QStringList shown; // the fixes shown, each once
    for (;;) {
        const QList<ModCheck::ModReport> report{ModCheck::checkMod(mod, context)};
        const QList<ModCheck::Finding>& findings = report.first().findings;
        const auto key = [](const ModCheck::Finding& f) {
            return QStringList{f.id, f.fix->file, f.fix->from, f.fix->to}.join(u'\n');
        };
        const auto next = std::find_if(findings.begin(), findings.end(),
                                       [&](const ModCheck::Finding& f) { return f.fix && !shown.contains(key(f)); });
        if (next == findings.end()) {
            print(ModsCheck::formatted(report, ModsCheck::Format::Text, language));
            return ModsCheck::exitStatus(report);
        }
        shown << key(*next);
        print(ModsCheck::findingLine(report.first(), *next, language).toUtf8());
        // A fix that cannot be made is said, and the next one is shown.
        try {
            ModFix fix(mod, *next->fix, settings, data);
            print(fix.diff().toUtf8());
            if (arguments.yes || confirmed()) {
                fix.apply();
                printError(QStringLiteral("Made: %1").arg(MessageText::fileName(fix.target())));
            }
        } catch (const Error& error) {
            printError(error.message());
        }
    }
}

int run(const Arguments& arguments)
{
    const DataFolder data =
        arguments.dataFolder.isEmpty() ? DataFolder::besideExecutable() : DataFolder(arguments.dataFolder);
    const SettingsStore settings = SettingsStore::forDataFolder(data);
    Workspace workspace;
    startNew(workspace, settings, data);
    workspace.shownLanguage = Preferences::storedLanguage(settings);

    if (arguments.command == QLatin1String("write"))
        return write(workspace, arguments.file);
    if (arguments.command == QLatin1String("save"))
        return save(workspace, arguments.file, arguments.target, arguments.keep);
    if (arguments.command == QLatin1String("check") && arguments.fix)
        return fixMod(arguments, settings, data);
    if (arguments.command == QLatin1String("check") && checksWholeMods(arguments))
        return checkMods(arguments, settings, data);

    const bool readFailed = open(workspace, settings, data, arguments.file).has_value();
    if (arguments.command == QLatin1String("check"))
        return check(workspace, settings, data, arguments.json, readFailed);
    // A file that cannot be opened has no fields to print and nothing to write back.
    if (readFailed)
        return EngineError;
    printReadNotes(workspace, settings);
    if (arguments.command == QLatin1String("languages"))
        return languages(workspace, arguments.json);
    if (arguments.command == QLatin1String("read"))
        FormJson::writeJson(workspace.fields, print, &workspace.texts);
    else
        roundtrip(workspace, arguments.keep);
    return Success;
}

} // namespace

int main(int argc, char* argv[])
{
    ModArchive::readTimeZoneOnce();
    QCoreApplication application(argc, argv);
    // Taken from argv as the system gave them: QCoreApplication::arguments() would turn bytes of a
    // file name that are no UTF-8 into U+FFFD, and the file could not be found.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << FileName::decode(argv[i]);
    if (arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"))) {
        print(usage);
        return Success;
    }
    try {
        return run(parseArguments(arguments));
    } catch (const UsageError& error) {
        printError(error.message);
        printError("Try 'furrowquill-cli --help'.");
        return UnusableInput;
    } catch (const Error& error) {
        printError(error.message());
        return EngineError;
    }
}
