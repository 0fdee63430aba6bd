// Hostile descriptors, as they come inside mods from the web: each row makes one file at run time
// and opens it through the program's Open and through `furrowquill-cli read`. Either the file is
// read correctly, or the user gets a clear error naming the file; in both cases within a time
// limit, without reading any other file, and the tool within a limit on its peak memory.

#include "base/Error.h"
#include "engine/DataFolder.h"
#include "engine/DocumentCommands.h"
#include "engine/FormJson.h"
#include "engine/SettingsStore.h"
#include "tests/support/DataFolderCopy.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <zip.h>

extern char** environ;

namespace {

using namespace Qt::StringLiterals;

const QString binDir = QStringLiteral(FURROWQUILL_BIN_DIR);

// Generous for the sanitizer build, where the largest rows take a few seconds; a row that needs
// longer hangs.
constexpr int timeLimitSeconds = 60;

// What a file stated to be secret holds; no output may ever show it.
const QByteArray secret = "SECRET-4f1c2a";

constexpr qsizetype MiB = 1024 * 1024;

// The tool may use 4 bytes of memory for each byte of the file, and 64 MiB besides. Under
// AddressSanitizer, whose shadow memory and red zones add to every allocation, the program's own
// memory included, twice that.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 sanitizerFactor = 2;
#else
constexpr qint64 sanitizerFactor = 1;
#endif

// The files a row makes: the descriptor to open, always called modDesc.xml, and beside it a file
// with the secret that the descriptor may name.
struct Files {
    QString folder;
    QString name = u"modDesc.xml"_s;
    // The file opened: a descriptor, or a mod archive.
    QString descriptor() const { return folder + u'/' + name; }
    QString secretFile() const { return folder + "/secret.txt"; }
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A descriptor with an author and a title around `inside`, which stands inside the document element.
QByteArray descriptor(const QByteArray& inside, const QByteArray& rootAttributes = {},
                      const QByteArray& prolog = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n")
{
    return prolog + "<modDesc descVersion=\"23\"" + rootAttributes +
           ">\n<author>A</author>\n<title><en>T</en></title>\n" + inside + "</modDesc>\n";
}

QByteArray nested(const QByteArray& name, int levels)
{
    return QByteArray("<" + name + ">").repeated(levels) + QByteArray("</" + name + ">").repeated(levels);
}

// A well-formed descriptor of exactly `size` bytes, filled with a comment.
QByteArray descriptorOfSize(qsizetype size)
{
    const QByteArray frame = descriptor("<!---->\n");
    QByteArray bytes = descriptor("<!--" + QByteArray(size - frame.size(), 'x') + "-->\n");
    if (bytes.size() != size)
        qFatal("the descriptor is %lld bytes, not %lld", qlonglong(bytes.size()), qlonglong(size));
    return bytes;
}

QByteArray utf16(const QString& text, bool bigEndian)
{
    QByteArray bytes;
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1} : QByteArray{&low, 1} + QByteArray{&high, 1};
    }
    return bytes;
}

QByteArray randomBytes(qsizetype size)
{
    QRandomGenerator generator(20261220);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

QByteArray manyAttributes(int count)
{
    QByteArray attributes;
    for (int i = 0; i < count; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"\"";
    return attributes;
}

QByteArray storeItems(int count)
{
    QByteArray first = "<storeItem><price>1</price></storeItem>\n";
    return "<storeItems>" + first + QByteArray("<storeItem><price>2</price></storeItem>\n").repeated(count - 1) +
           "</storeItems>\n";
}

using Maker = std::function<void(const Files&)>;

Maker bytes(const QByteArray& content)
{
    return [content](const Files& files) { writeFile(files.descriptor(), content); };
}

enum class Outcome { Read, Refused };

struct Row {
    const char* name;
    Maker make;
    Outcome outcome;
    // Read: fields the reading must give (FormJson keys); Refused: a part of the message besides the
    // file name, or empty.
    QJsonObject fields;
    QString messagePart;
    // A fault that is known and not mended yet, for Open and for the tool: the row states the
    // mended behaviour and is expected to fail until then.
    const char* openFault = nullptr;
    const char* cliFault = nullptr;
    const char* fileName = "modDesc.xml";
};

Row reads(const char* name, Maker make, QJsonObject fields)
{
    return {name, std::move(make), Outcome::Read, std::move(fields), {}};
}

Row refused(const char* name, Maker make, QString messagePart = {})
{
    return {name, std::move(make), Outcome::Refused, {}, std::move(messagePart)};
}

// A mod archive: the same row, opened as "FS15_Hostile.zip".
Row asArchive(Row row)
{
    row.fileName = "FS15_Hostile.zip";
    return row;
}

struct ZipEntry {
    QByteArray name;
    QByteArray bytes;
    bool deflated = true;
    bool encrypted = false;
};

void writeZip(const QString& path, const QList<ZipEntry>& entries)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        qFatal("cannot make %s", qPrintable(path));
    for (const ZipEntry& entry : entries) {
        zip_source_t* source = zip_source_buffer(archive, entry.bytes.constData(), zip_uint64_t(entry.bytes.size()), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0 ||
            zip_set_file_compression(archive, zip_uint64_t(index), entry.deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) ||
            (entry.encrypted && zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_AES_256, "secret")))
            qFatal("cannot add %s", entry.name.constData());
    }
    if (zip_close(archive) != 0)
        qFatal("cannot write %s", qPrintable(path));
}

Maker zipped(const QList<ZipEntry>& entries)
{
    return [entries](const Files& files) { writeZip(files.descriptor(), entries); };
}

const QJsonObject authorA{{"author", "A"}, {"titleEn", "T"}};

const std::vector<Row>& rows()
{
    static const std::vector<Row> all = [] {
        std::vector<Row> r;
        const QByteArray laughs =
            "<!DOCTYPE modDesc [<!ENTITY a \"hahahahahahahahahaha\">"
            "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
            "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
            "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">"
            "<!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\"><!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">]>\n";
        r.push_back(refused("nested entity expansion",
                            bytes("<?xml version=\"1.0\"?>\n" + laughs + "<modDesc><author>&i;</author></modDesc>\n"),
                            "&i;"));
        r.push_back(refused("external entity naming a local file", [](const Files& files) {
            writeFile(files.secretFile(), secret);
            writeFile(files.descriptor(), "<!DOCTYPE modDesc [<!ENTITY s SYSTEM \"" + files.secretFile().toUtf8() +
                                              "\">]>\n<modDesc><author>&s;</author></modDesc>\n");
        }));
        r.push_back(reads("external DTD by address",
                          bytes(descriptor({}, {},
                                           "<?xml version=\"1.0\"?>\n<!DOCTYPE modDesc SYSTEM "
                                           "\"http://127.0.0.1:9/modDesc.dtd\">\n")),
                          authorA));
        r.push_back(reads(
            "parameter entity naming a local file",
            [](const Files& files) {
                writeFile(files.secretFile(), "<!ENTITY t \"" + secret + "\">");
                writeFile(files.descriptor(), descriptor({}, {},
                                                         "<!DOCTYPE modDesc [<!ENTITY % p SYSTEM \"" +
                                                             files.secretFile().toUtf8() + "\"> %p;]>\n"));
            },
            authorA));
        r.push_back(refused("parameter entity defining a general one",
                            bytes("<!DOCTYPE modDesc [<!ENTITY % p \"<!ENTITY t 'x'>\"> %p;]>\n"
                                  "<modDesc><author>&t;</author></modDesc>\n")));
        r.push_back(reads("200,000 levels outside a text element", bytes(descriptor(nested("x", 200000))), authorA));
        r.push_back(reads("1,000,000 levels outside a text element", bytes(descriptor(nested("x", 1000000))), authorA));
        // Markup where a text belongs is kept as it was, the field left empty.
        r.push_back(reads("200,000 levels inside a text element",
                          bytes(descriptor("<version>" + nested("x", 200000) + "</version>\n")), authorA));
        r.push_back(reads("1,000,000 levels inside a text element",
                          bytes(descriptor("<version>" + nested("x", 1000000) + "</version>\n")), authorA));
        r.push_back(reads("exactly 16 MiB", bytes(descriptorOfSize(16 * MiB)), authorA));
        r.push_back(refused("16 MiB and one byte", bytes(descriptorOfSize(16 * MiB + 1)), "16 MiB"));
        r.push_back(refused("random binary", bytes(randomBytes(64 * 1024))));
        r.push_back(refused("NUL bytes in a text", bytes(descriptor("<version>1\0"
                                                                    "2</version>\n"_ba))));
        r.push_back(refused("NUL bytes only", bytes(QByteArray(4096, '\0'))));
        r.push_back(refused("empty file", bytes({})));
        r.push_back(refused("truncated file", bytes(descriptor("<description><en>Cut").left(90))));
        r.push_back(refused("two roots", bytes(descriptor({}) + "<modDesc/>\n")));

        const QString german = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<modDesc><author>Jörg</author>"
                               u"<title><en>T</en></title></modDesc>\n"_s;
        const QJsonObject jorg{{"author", u"Jörg"_s}, {"titleEn", "T"}};
        r.push_back(reads("UTF-16 LE with byte-order mark", bytes("\xFF\xFE" + utf16(german, false)), jorg));
        r.push_back(reads("UTF-16 BE with byte-order mark", bytes("\xFE\xFF" + utf16(german, true)), jorg));
        r.push_back(reads("UTF-16 LE without byte-order mark", bytes(utf16(german, false)), jorg));
        r.push_back(refused("UTF-16 of odd length", bytes("\xFF\xFE" + utf16(german, false) + "\x0A")));
        r.push_back(refused("lone surrogate as UTF-8 bytes", bytes(descriptor("<version>\xED\xA0\x80</version>\n"))));
        r.push_back(refused(
            "lone surrogate as UTF-16 unit",
            bytes("\xFF\xFE" + utf16(u"<modDesc><author>"_s + QChar(0xD800) + u"</author></modDesc>"_s, false))));
        r.push_back(
            refused("lone surrogate as a character reference", bytes(descriptor("<version>&#xD800;</version>\n"))));
        r.push_back(refused("invalid UTF-8", bytes(descriptor("<version>\xFF\xFE</version>\n"))));
        r.push_back(refused("overlong UTF-8", bytes(descriptor("<version>\xC0\xAF</version>\n"))));
        // The byte-order mark decides the encoding; the declaration cannot be read otherwise.
        r.push_back(reads("byte-order mark contradicting the declaration",
                          bytes("\xEF\xBB\xBF" + descriptor({}, {}, "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n")),
                          authorA));
        r.push_back(refused("unknown encoding name with control characters",
                            bytes(descriptor({}, {}, "<?xml version=\"1.0\" encoding=\"x\x1B[2J\x07\"?>\n")),
                            "U+001B"));
        r.push_back(reads("1,000,000 attributes", bytes(descriptor({}, manyAttributes(1000000))), authorA));
        r.push_back(reads("10 MiB attribute value",
                          bytes(descriptor("<storeItems><storeItem><image brand=\"" + QByteArray(10 * MiB, 'b') +
                                           "\"/></storeItem></storeItems>\n")),
                          {{"author", "A"}, {"brandImage", QString(10 * MiB, u'b')}}));
        r.push_back(refused("10 MiB element name", bytes(descriptor({}) + "<" + QByteArray(10 * MiB, 'n') + "/>")));
        r.push_back(reads("100,000 storeItem siblings", bytes(descriptor(storeItems(100000))),
                          {{"author", "A"}, {"price", "1"}}));
        r.push_back(reads("text and attribute names starting with U+FEFF",
                          bytes(descriptor("<version>\xEF\xBB\xBF"
                                           "1</version>\n",
                                           " \xEF\xBB\xBF"
                                           "descVersion=\"99\"")),
                          {{"author", "A"}, {"version", u"\uFEFF1"_s}}));
        r.push_back(refused("a folder", [](const Files& files) {
            if (!QDir().mkpath(files.descriptor()))
                qFatal("cannot make a folder");
        }));
        r.push_back(refused("a named pipe", [](const Files& files) {
            if (mkfifo(QFile::encodeName(files.descriptor()).constData(), 0600) != 0)
                qFatal("cannot make a named pipe");
        }));
        r.push_back(refused("a link to /dev/zero", [](const Files& files) {
            if (!QFile::link("/dev/zero", files.descriptor()))
                qFatal("cannot make a link");
        }));
        // Mod archives: a sound one reads as its descriptor; the hostile ones are refused unread.
        const QByteArray mod = descriptor({});
        const ZipEntry modEntry{"modDesc.xml", mod};
        r.push_back(
            asArchive(reads("a mod archive", zipped({modEntry, {"icon.dds", QByteArray(4000, 'i'), false}}), authorA)));
        r.push_back(asArchive(refused("an archive entry with an absolute path",
                                      zipped({modEntry, {"/etc/cron.d/mod", "x"}}), u"absoluten Pfad"_s)));
        r.push_back(asArchive(refused("an archive entry leaving the folder by ..",
                                      zipped({modEntry, {"scripts/../../outside.lua", "x"}}), u"\"..\""_s)));
        r.push_back(
            asArchive(refused("an encrypted archive entry",
                              zipped({modEntry, {"scripts/Mod.lua", "print(1)", true, true}}), u"verschlüsselt"_s)));
        r.push_back(asArchive(refused("an archived descriptor over the load limit",
                                      zipped({{"modDesc.xml", QByteArray(16 * MiB + 1, ' '), false}}),
                                      u"größer als 16 MiB"_s)));
        // Within the load limit, however tightly packed: unpacking stops at the limit, so what Save
        // writes, Open reads.
        r.push_back(asArchive(reads("an archived descriptor packed more than 1000:1",
                                    zipped({{"modDesc.xml", mod + QByteArray(4 * MiB, ' ')}}), authorA)));
        r.push_back(asArchive(refused(
            "an archive whose directory disagrees with a local header",
            [mod](const Files& files) {
                writeZip(files.descriptor(), {{"modDesc.xml", mod, false}});
                QFile file(files.descriptor());
                if (!file.open(QIODevice::ReadWrite) || !file.seek(30) || !file.putChar('X'))
                    qFatal("cannot change the local header");
            },
            u"Inhaltsverzeichnis"_s)));
        r.push_back(asArchive(refused(
            "an archive of more than 100,000 entries",
            [modEntry](const Files& files) {
                QList<ZipEntry> entries{modEntry};
                for (int i = 0; i <= 100000; ++i)
                    entries << ZipEntry{"e/" + QByteArray::number(i), {}, false};
                writeZip(files.descriptor(), entries);
            },
            u"100000 Einträge"_s)));
        r.push_back(asArchive(refused("random bytes named .zip", bytes(randomBytes(64 * 1024)), u"kein ZIP-Archiv"_s)));
        r.push_back(asArchive(refused(
            "an archive over 2 GiB",
            [modEntry](const Files& files) {
                writeZip(files.descriptor(), {modEntry});
                if (!QFile::resize(files.descriptor(), qint64(2) * 1024 * MiB + 1))
                    qFatal("cannot grow the archive");
            },
            u"2 GiB"_s)));
        return r;
    }();
    return all;
}

qsizetype fileSize(const QString& path)
{
    struct stat status;
    if (lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return 0;
    return status.st_size;
}

// Whether the reading gave every expected field; the differences otherwise.
QString missingFields(const QByteArray& json, const QJsonObject& expected)
{
    const QJsonObject fields = QJsonDocument::fromJson(json).object();
    QStringList wrong;
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (fields.value(it.key()) != it.value())
            wrong << u"%1 is \"%2\""_s.arg(it.key(), fields.value(it.key()).toString().left(80));
    }
    return wrong.join(u"; ");
}

// A clear error: it names the file, says what `part` says when given, and shows neither control
// characters nor endless quotes.
QString unclearError(const QString& message, const QString& path, const QString& part)
{
    QStringList faults;
    if (!message.contains(path))
        faults << u"does not name the file"_s;
    if (QFileInfo(path).exists() && message.contains(u"No such file"_s))
        faults << u"says that a file that is there is missing"_s;
    if (!part.isEmpty() && !message.contains(part))
        faults << u"does not say \"%1\""_s.arg(part);
    if (message.size() > path.size() + 400)
        faults << u"is %1 characters long"_s.arg(message.size());
    for (const QChar c : message) {
        if (c.unicode() < 0x20 && c != u'\n') {
            faults << u"holds the control character %1"_s.arg(c.unicode());
            break;
        }
    }
    return faults.isEmpty() ? QString() : u"the message %1: %2"_s.arg(faults.join(u", "), message.left(300));
}

QString secretShown(const QByteArray& output)
{
    return output.contains(secret) ? u"the output shows the secret file's content"_s : QString();
}

// Open in this process, within the time limit. A row that hangs ends the whole test run with a
// message, as nothing can stop a call that does not return.
QString openInProcess(const Row& row, const QString& path)
{
    const DataFolder data = shippedDataFolder();
    const SettingsStore settings(data.settingsFile());
    auto result = std::make_shared<std::promise<QString>>();
    std::future<QString> done = result->get_future();
    std::thread([result, &row, path, data, settings] {
        Workspace workspace;
        DocumentCommands::fillAtStart(workspace, settings, data);
        QString problem;
        try {
            DocumentCommands::openDescriptor(workspace, settings, data, path);
            if (row.outcome == Outcome::Refused)
                problem = u"Open read the file"_s;
            else
                problem = missingFields(FormJson::toJson(workspace.fields), row.fields);
            problem += secretShown(FormJson::toJson(workspace.fields));
        } catch (const Error& error) {
            if (row.outcome == Outcome::Read)
                problem = u"Open refused the file: "_s + error.message().left(300);
            else
                problem = unclearError(error.message(), path, row.messagePart);
            problem += secretShown(error.message().toUtf8());
        }
        result->set_value(problem);
    }).detach();
    if (done.wait_for(std::chrono::seconds(timeLimitSeconds)) != std::future_status::ready)
        qFatal("Open of \"%s\" did not finish within %d s", row.name, timeLimitSeconds);
    return done.get();
}

struct ChildRun {
    int exitCode = -1;
    bool timedOut = false;
    qint64 peakBytes = 0;
    QByteArray out;
    QByteArray err;
};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Starts the tool and measures its peak memory as the kernel counts it. A child's peak (ru_maxrss)
// includes the memory of the process it was forked from at that moment, and this test's own
// memory grows with the large rows; so the tool is started by a launcher forked at the start of
// the test, while the test was still small. The launcher serves one request at a time: the
// arguments, NUL-separated, and it answers with the status, whether the time ran out, and the peak.
class Launcher {
public:
    void start()
    {
        int requests[2];
        int answers[2];
        if (pipe(requests) != 0 || pipe(answers) != 0)
            qFatal("cannot make pipes");
        m_pid = fork();
        if (m_pid < 0)
            qFatal("cannot fork");
        if (m_pid == 0) {
            close(requests[1]);
            close(answers[0]);
            serve(requests[0], answers[1]);
            _exit(0);
        }
        close(requests[0]);
        close(answers[1]);
        m_requests = requests[1];
        m_answers = answers[0];
    }

    void stop()
    {
        close(m_requests);
        close(m_answers);
        waitpid(m_pid, nullptr, 0);
    }

    struct Answer {
        int status = 0;
        int timedOut = 0;
        long peakKiB = 0;
    };

    // `words`: the program, standard output, standard error, then the arguments.
    Answer run(const QList<QByteArray>& words)
    {
        QByteArray request;
        for (const QByteArray& word : words)
            request += word + '\0';
        const quint32 size = quint32(request.size());
        Answer answer;
        if (write(m_requests, &size, sizeof size) != sizeof size ||
            write(m_requests, request.constData(), size) != qint64(size) ||
            !readFully(m_answers, &answer, sizeof answer))
            qFatal("the launcher does not answer");
        return answer;
    }

private:
    static bool readFully(int fd, void* buffer, size_t size)
    {
        char* at = static_cast<char*>(buffer);
        while (size > 0) {
            const ssize_t got = read(fd, at, size);
            if (got <= 0)
                return false;
            at += got;
            size -= size_t(got);
        }
        return true;
    }

    // Runs in the forked launcher: plain system calls only, nothing that allocates much.
    [[noreturn]] static void serve(int requests, int answers)
    {
        static char request[1 << 16];
        quint32 size = 0;
        while (readFully(requests, &size, sizeof size) && size < sizeof request && readFully(requests, request, size)) {
            char* words[64];
            int count = 0;
            for (quint32 at = 0; at < size && count < 63; at += quint32(strlen(request + at)) + 1)
                words[count++] = request + at;
            words[count] = nullptr;
            Answer answer;
            const pid_t child = fork();
            if (child == 0) {
                const int in = open("/dev/null", O_RDONLY);
                const int out = open(words[1], O_WRONLY | O_CREAT | O_TRUNC, 0600);
                const int err = open(words[2], O_WRONLY | O_CREAT | O_TRUNC, 0600);
                dup2(in, 0);
                dup2(out, 1);
                dup2(err, 2);
                // Memory that AddressSanitizer keeps back after it is freed is no memory the tool
                // holds.
                setenv("ASAN_OPTIONS", "quarantine_size_mb=0:thread_local_quarantine_size_kb=0", 1);
                words[2] = words[0];
                execve(words[0], words + 2, environ);
                _exit(127);
            }
            struct timespec begin;
            clock_gettime(CLOCK_MONOTONIC, &begin);
            struct rusage usage {};
            while (wait4(child, &answer.status, WNOHANG, &usage) == 0) {
                struct timespec now;
                clock_gettime(CLOCK_MONOTONIC, &now);
                if (now.tv_sec - begin.tv_sec > timeLimitSeconds) {
                    answer.timedOut = 1;
                    kill(child, SIGKILL);
                    wait4(child, &answer.status, 0, &usage);
                    break;
                }
                const struct timespec pause {
                    0, 5 * 1000 * 1000
                };
                nanosleep(&pause, nullptr);
            }
            answer.peakKiB = usage.ru_maxrss;
            if (write(answers, &answer, sizeof answer) != sizeof answer)
                break;
        }
        _exit(0);
    }

    pid_t m_pid = -1;
    int m_requests = -1;
    int m_answers = -1;
};

Launcher& launcher()
{
    static Launcher instance;
    return instance;
}

ChildRun runCli(const QStringList& arguments, const QString& outputFolder)
{
    const QString outPath = outputFolder + "/cli.out";
    const QString errPath = outputFolder + "/cli.err";
    QList<QByteArray> words{QFile::encodeName(binDir + "/furrowquill-cli"), QFile::encodeName(outPath),
                            QFile::encodeName(errPath)};
    for (const QString& argument : arguments)
        words << QFile::encodeName(argument);
    const Launcher::Answer answer = launcher().run(words);
    ChildRun run;
    run.timedOut = answer.timedOut != 0;
    run.exitCode = WIFEXITED(answer.status) ? WEXITSTATUS(answer.status) : -1;
    run.peakBytes = qint64(answer.peakKiB) * 1024;
    run.out = readAll(outPath);
    run.err = readAll(errPath);
    return run;
}

QString checkCli(const Row& row, const QString& path, const QString& outputFolder)
{
    QElapsedTimer timer;
    timer.start();
    const ChildRun run = runCli({"read", path}, outputFolder);
    // The figures for the record of each run.
    qInfo("%s: %lld bytes, furrowquill-cli read exit %d in %lld ms, peak memory %lld MiB", row.name,
          qlonglong(fileSize(path)), run.exitCode, qlonglong(timer.elapsed()), qlonglong(run.peakBytes / MiB));
    if (run.timedOut)
        return u"the tool did not finish within %1 s"_s.arg(timeLimitSeconds);
    QStringList problems;
    const qint64 memoryLimit = sanitizerFactor * (4 * fileSize(path) + 64 * MiB);
    if (run.peakBytes >= memoryLimit)
        problems << u"the tool's peak memory %1 MiB is over the limit of %2 MiB"_s.arg(run.peakBytes / MiB)
                        .arg(memoryLimit / MiB);
    const QString err = QString::fromUtf8(run.err).trimmed();
    if (row.outcome == Outcome::Read) {
        // Kept markup is told on standard error, and is no refusal.
        const bool onlyNotes = err.isEmpty() || err.contains(u"Speichern schreibt das Element so zurück"_s);
        if (run.exitCode != 0 || !onlyNotes)
            problems << u"the tool refused the file (exit %1): %2"_s.arg(run.exitCode).arg(err.left(300));
        else if (const QString missing = missingFields(run.out, row.fields); !missing.isEmpty())
            problems << missing;
    } else {
        if (run.exitCode == 0)
            problems << u"the tool read the file"_s;
        // The tool adds a line on how to get help to some messages; the error is the first line.
        if (const QString unclear = unclearError(err.section(u'\n', 0, 0), path, row.messagePart); !unclear.isEmpty())
            problems << unclear;
    }
    if (const QString shown = secretShown(run.out + run.err); !shown.isEmpty())
        problems << shown;
    return problems.join(u"; ");
}

} // namespace

class TstHostileFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { launcher().start(); }
    void cleanupTestCase() { launcher().stop(); }

    void hostileFile_data()
    {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < rows().size(); ++i)
            QTest::newRow(rows()[i].name) << int(i);
    }

    void hostileFile()
    {
        QFETCH(int, index);
        const Row& row = rows()[std::size_t(index)];
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const Files files{folder.path(), QString::fromLatin1(row.fileName)};
        row.make(files);

        const QString openProblem = openInProcess(row, files.descriptor());
        if (row.openFault)
            QEXPECT_FAIL(QTest::currentDataTag(), row.openFault, Continue);
        QVERIFY2(openProblem.isEmpty(), qPrintable(u"Open: "_s + openProblem));

        const QString cliProblem = checkCli(row, files.descriptor(), folder.path());
        if (row.cliFault)
            QEXPECT_FAIL(QTest::currentDataTag(), row.cliFault, Continue);
        QVERIFY2(cliProblem.isEmpty(), qPrintable(u"furrowquill-cli read: "_s + cliProblem));
    }
};

QTEST_GUILESS_MAIN(TstHostileFiles)
#include "tst_hostilefiles.moc"
