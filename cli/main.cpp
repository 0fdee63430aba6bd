// furrowquill-cli: the descriptor engine for scripts. It writes, reads, round-trips and checks mod
// descriptors exactly as the program's Save, Open and Check do, on the data folder beside itself or
// the one given by --data.

#include "base/Error.h"
#include "descriptor/DescriptorWriter.h"
#include "engine/ConfigKeys.h"
#include "engine/DataFolder.h"
#include "engine/DescriptorCheck.h"
#include "engine/DocumentCommands.h"
#include "engine/FormJson.h"
#include "engine/SettingsStore.h"
#include "lang/TextCatalogue.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <optional>

namespace {

enum ExitStatus { Success = 0, EngineError = 1, HasFindings = 1, UnusableInput = 2 };

const char usage[] = "Usage: furrowquill-cli [--data DIR] COMMAND FILE\n"
                     "\n"
                     "Commands:\n"
                     "  write FORM.json   print the descriptor that Save writes for the fields in FORM.json,\n"
                     "                    starting from a new descriptor\n"
                     "  read FILE         open FILE as Open does and print its fields as JSON\n"
                     "  roundtrip FILE    open FILE and print what Save would write back\n"
                     "  check [--json] FILE\n"
                     "                    open FILE and print what the check finds, one finding a line, or\n"
                     "                    with --json as an array of objects with id, severity, path, message\n"
                     "\n"
                     "Options:\n"
                     "  --data DIR        use DIR as the data folder instead of the Data folder beside the program\n"
                     "  --help            show this text\n"
                     "\n"
                     "Exit status: 0 success; 1 the descriptor could not be read or written (message on standard\n"
                     "error); 2 unusable input. For check: 0 no findings; 1 findings; 2 unusable input, such as a\n"
                     "file that is not XML.\n";

// Input the tool cannot work with: reported with exit status 2.
struct UsageError {
    QString message;
};

struct Arguments {
    QString dataFolder;
    QString command;
    QString file;
    bool json = false;
};

void print(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void printError(const QString& message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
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
        } else if (argument == QLatin1String("--json")) {
            parsed.json = true;
        } else if (argument.startsWith(QLatin1String("--"))) {
            throw UsageError{QStringLiteral("Unknown option %1.").arg(argument)};
        } else {
            positional << argument;
        }
    }
    if (positional.size() != 2)
        throw UsageError{"Expected a command and a file."};
    parsed.command = positional.at(0);
    parsed.file = positional.at(1);
    if (!QStringList{"write", "read", "roundtrip", "check"}.contains(parsed.command))
        throw UsageError{QStringLiteral("Unknown command %1.").arg(parsed.command)};
    if (parsed.json && parsed.command != QLatin1String("check"))
        throw UsageError{"--json goes with check only."};
    if (!QFileInfo(parsed.file).isFile())
        throw UsageError{QStringLiteral("No such file: %1").arg(parsed.file)};
    return parsed;
}

QJsonObject readForm(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UsageError{QStringLiteral("Cannot read %1: %2").arg(path, file.errorString())};
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &parseError);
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
        DocumentCommands::New(workspace, settings, data);
    } catch (const Error& error) {
        throw UsageError{QStringLiteral("The data folder %1 is not usable: %2").arg(data.folder(), error.message())};
    }
}

int write(Workspace& workspace, const QString& formPath)
{
    try {
        FormJson::apply(readForm(formPath), workspace.fields);
    } catch (const Error& error) {
        throw UsageError{error.message()};
    }
    Extra::writeDescriptor(workspace.fields, workspace.document, workspace.descriptorLines);
    print(DocumentCommands::savedFileBytes(workspace.descriptorLines));
    return Success;
}

// Opens the file as Open does; the reader's error, if any, is reported and given back.
std::optional<Error> open(Workspace& workspace, const SettingsStore& settings, const DataFolder& data,
                          const QString& path)
{
    try {
        DocumentCommands::Open(workspace, settings, data, path);
        return std::nullopt;
    } catch (const Error& error) {
        printError(error.message());
        return error;
    }
}

QByteArray findingsAsJson(const QList<DescriptorCheck::Finding>& findings, bool inEnglish)
{
    QJsonArray array;
    for (const DescriptorCheck::Finding& finding : findings) {
        array.append(QJsonObject{{"id", finding.id()},
                                 {"severity", DescriptorCheck::severityName(finding.severity())},
                                 {"path", finding.path()},
                                 {"message", finding.message(inEnglish)}});
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

QByteArray findingsAsLines(const QList<DescriptorCheck::Finding>& findings, bool inEnglish)
{
    QByteArray lines;
    for (const DescriptorCheck::Finding& finding : findings) {
        lines += QStringLiteral("%1 %2 %3: %4\n")
                     .arg(DescriptorCheck::severityName(finding.severity()), finding.id(), finding.path(),
                          finding.message(inEnglish))
                     .toUtf8();
    }
    return lines;
}

// The check of the opened file, in the language the program starts in. A file that does not load
// gives its one finding and counts as unusable input.
int check(const Workspace& workspace, const SettingsStore& settings, const DataFolder& data, bool json)
{
    const bool inEnglish =
        settings.ReadString(ConfigKeys::Section, ConfigKeys::Language, TextCatalogue::German) == TextCatalogue::English;
    const QList<DescriptorCheck::Finding> findings = DescriptorCheck::check(
        workspace.fields, workspace.document, workspace.currentFileName, DescriptorCheck::knownNames(settings, data));
    print(json ? findingsAsJson(findings, inEnglish) : findingsAsLines(findings, inEnglish));
    if (!workspace.document.isLoaded())
        return UnusableInput;
    return findings.isEmpty() ? Success : HasFindings;
}

int run(const Arguments& arguments)
{
    const DataFolder data =
        arguments.dataFolder.isEmpty() ? DataFolder::besideExecutable() : DataFolder(arguments.dataFolder);
    const SettingsStore settings(data.settingsFile());
    Workspace workspace;
    startNew(workspace, settings, data);

    if (arguments.command == QLatin1String("write"))
        return write(workspace, arguments.file);

    const bool readFailed = open(workspace, settings, data, arguments.file).has_value();
    if (arguments.command == QLatin1String("check"))
        return check(workspace, settings, data, arguments.json);
    if (arguments.command == QLatin1String("read")) {
        print(FormJson::toJson(workspace.fields));
    } else {
        Extra::writeDescriptor(workspace.fields, workspace.document, workspace.descriptorLines);
        print(DocumentCommands::savedFileBytes(workspace.descriptorLines));
    }
    return readFailed ? EngineError : Success;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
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
