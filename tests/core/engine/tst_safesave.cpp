// Saving when things go wrong: a full file system, the file-size limit, targets the user may not
// write, and the program killed in the middle of a save. Whatever happens, the descriptor and the
// settings file hold either their old bytes or their new ones, a failure is reported as one, and
// nothing is left beside them once the program has started again.

#include "base/Error.h"
#include "engine/DataFolder.h"
#include "engine/DocumentCommands.h"
#include "engine/ModArchive.h"
#include "engine/SettingsStore.h"
#include "tests/support/DataFolderCopy.h"

#include <QRandomGenerator>
#include <QtTest>
#include <csignal>
#include <functional>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

using namespace Qt::StringLiterals;

namespace {

const QString shippedData = shippedDataFolder().folder();
const QString helperProgram = QStringLiteral(FURROWQUILL_BIN_DIR "/safesave_helper");

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("Cannot write the fixture %s", qPrintable(path));
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden, QDir::Name);
}

// Runs `work` in a child process of its own and gives back what it returned (a message, or empty
// when all went well).
QByteArray inChild(const std::function<QByteArray()>& work)
{
    int channel[2];
    if (::pipe(channel) != 0)
        qFatal("pipe failed");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const QByteArray result = work();
        (void)!::write(channel[1], result.constData(), size_t(result.size()));
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray result;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(channel[0], buffer, sizeof buffer)) > 0)
        result.append(buffer, got);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "<the child process died>";
    return result;
}

// Saves through the engine as the program does and gives back the error's message, or nothing.
QByteArray saveDescriptor(const QString& path, const QStringList& lines)
{
    try {
        DocumentCommands::writeSavedFile(TextLines::Utf8Lines(lines.join(u'\n').toUtf8()),
                                         DescriptorLocation::of(path));
        return {};
    } catch (const Error& error) {
        return error.message().toUtf8();
    }
}

QByteArray writeSetting(const QString& path, const QString& value)
{
    try {
        SettingsStore(path).WriteString(u"Config"_s, u"LastAuthor"_s, value);
        return {};
    } catch (const Error& error) {
        return error.message().toUtf8();
    }
}

// A descriptor of `count` description lines, each with a text of `textLength` characters.
QStringList descriptorLines(int count, int textLength = 10)
{
    QStringList lines{u"<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>"_s,
                      u"<modDesc descVersion=\"23\">"_s};
    for (int i = 0; i < count; ++i)
        lines << u"\t<l10n><text name=\"t%1\"><de>Mähdrescher %2</de></text></l10n>"_s.arg(i).arg(
            QString(textLength, u'x'));
    lines << u"</modDesc>"_s;
    return lines;
}

QString cannotCreate(const QString& path, const QString& reason)
{
    return u"Datei \"%1\" kann nicht erstellt werden. %2"_s.arg(path, reason);
}

QString cannotWrite(const QString& path)
{
    return u"In %1 kann nicht geschrieben werden"_s.arg(path);
}

const QString faultInjector = QStringLiteral(FURROWQUILL_BIN_DIR "/faultinject.so");

// Whether the long forms of the tests are asked for (FURROWQUILL_LONG_TESTS=1).
bool longTests()
{
    return qEnvironmentVariableIntValue("FURROWQUILL_LONG_TESTS") == 1;
}

// An archive as a mod has it: the descriptor, an icon and a texture of `textureSize` random bytes.
void writeModArchive(const QString& path, const QByteArray& descriptor, qsizetype textureSize)
{
    QByteArray texture(textureSize, Qt::Uninitialized);
    QRandomGenerator generator(5);
    for (char& byte : texture)
        byte = char(generator.bounded(256));
    const QByteArray icon(4000, 'i');
    int code = 0;
    zip_t* archive = zip_open(native(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        qFatal("Cannot make the archive %s", qPrintable(path));
    const auto add = [archive](const char* name, const QByteArray& bytes, zip_int32_t method) {
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
        if (index < 0 || zip_set_file_compression(archive, zip_uint64_t(index), method, 0) != 0)
            qFatal("Cannot add %s", name);
    };
    add("modDesc.xml", descriptor, ZIP_CM_DEFLATE);
    add("icon_mod.dds", icon, ZIP_CM_DEFLATE);
    add("textures/bulk.dds", texture, ZIP_CM_STORE);
    if (zip_close(archive) != 0)
        qFatal("Cannot write the archive %s", qPrintable(path));
}

// The descriptor in an archive, or a sign that the archive is not whole.
QByteArray archivedDescriptor(const QString& path)
{
    try {
        return ModArchive::readDescriptor(path).bytes;
    } catch (const Error& error) {
        return "<not whole: " + error.message().toUtf8() + ">";
    }
}

// Why the helper cannot run as an unprivileged user here, or nothing. Root may write anything, so
// as root the helper runs as nobody; a test that already runs unprivileged runs it as it is.
QString noUnprivilegedRun()
{
    if (::geteuid() != 0)
        return {};
    const QString setpriv = QStandardPaths::findExecutable(u"setpriv"_s);
    if (setpriv.isEmpty())
        return u"Runs as root and setpriv (util-linux) is missing: cannot drop to an unprivileged user, so "
               "permission checks would not apply."_s;
    if (QProcess::execute(setpriv, {u"--reuid=nobody"_s, u"--regid=nogroup"_s, u"--clear-groups"_s, u"true"_s}) != 0)
        return u"Runs as root and setpriv cannot become the user nobody here (no such user, or no right to "
               "change users): permission checks would not apply."_s;
    return {};
}

struct HelperRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs `helper` (a copy of the helper in a folder others may read) unprivileged, with the
// variables `environment` ("NAME=value") set or, without a value ("NAME"), removed.
HelperRun runUnprivileged(const QString& helper, const QStringList& arguments, const QStringList& environment = {})
{
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const QString& variable : environment) {
        if (variable.contains(u'='))
            variables.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        else
            variables.remove(variable);
    }
    QProcess process;
    process.setProcessEnvironment(variables);
    if (::geteuid() == 0)
        process.start(QStandardPaths::findExecutable(u"setpriv"_s),
                      QStringList{u"--reuid=nobody"_s, u"--regid=nogroup"_s, u"--clear-groups"_s, helper} + arguments);
    else
        process.start(helper, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// A folder that the helper, run as another user, can enter and read, holding a copy of it.
struct SharedFolder {
    SharedFolder()
    {
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                              QFileDevice::ExeGroup);
        if (!QFile::copy(helperProgram, helper()))
            qFatal("Cannot copy the helper");
    }
    QString helper() const { return dir.filePath(u"helper"_s); }
    // A folder of `mode` in it.
    QString folder(const QString& name, mode_t mode) const
    {
        QString path = dir.filePath(name);
        if (!QDir().mkpath(path) || ::chmod(native(path).constData(), mode) != 0)
            qFatal("Cannot make the folder %s", qPrintable(path));
        return path;
    }
    QTemporaryDir dir;
};

} // namespace

class TstSafesave : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fullFileSystem_data();
    void fullFileSystem();
    void fileSizeLimit_data();
    void fileSizeLimit();
    void unwritableTargets_data();
    void unwritableTargets();
    void settingsPerUser_data();
    void settingsPerUser();
    void faultsDuringSave_data();
    void faultsDuringSave();
    void concurrentSaves_data();
    void concurrentSaves();
    void killDuringSave_data();
    void killDuringSave();

private:
    QTemporaryDir m_work;
    QString m_smallDisk; // a 1 MiB file system of its own, when the test may mount one
    QString m_noSmallDisk;
};

void TstSafesave::initTestCase()
{
    QVERIFY(m_work.isValid());
    // A tmpfs in a mount namespace of this process alone: it goes away with the process, whatever
    // happens to the test.
    if (::geteuid() != 0) {
        m_noSmallDisk = u"Not root: cannot mount the small file system the full-disk cases need."_s;
        return;
    }
    const QString mountPoint = m_work.filePath(u"small-disk"_s);
    QVERIFY(QDir().mkdir(mountPoint));
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", native(mountPoint).constData(), "tmpfs", 0, "size=1m") != 0) {
        m_noSmallDisk = u"Cannot mount a tmpfs in a mount namespace of its own here (%1): the full-disk "
                        "cases need one."_s.arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_smallDisk = mountPoint;
}

void TstSafesave::cleanupTestCase()
{
    if (!m_smallDisk.isEmpty())
        ::umount(native(m_smallDisk).constData());
}

void TstSafesave::fullFileSystem_data()
{
    QTest::addColumn<bool>("settings"); // else the descriptor
    QTest::newRow("descriptor") << false;
    QTest::newRow("settings file") << true;
}

void TstSafesave::fullFileSystem()
{
    QFETCH(bool, settings);
    if (m_smallDisk.isEmpty())
        QSKIP(qPrintable(m_noSmallDisk));

    const QString path = m_smallDisk + (settings ? u"/Config.ini"_s : u"/modDesc.xml"_s);
    const QByteArray old = settings ? contents(shippedData + u"/Config.ini"_s) : QByteArray("<modDesc/>\r\n");
    writeFile(path, old);
    // Fill what is left of the disk.
    const QString filler = m_smallDisk + u"/filler"_s;
    {
        QFile file(filler);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (file.write(block) == block.size()) {
        }
    }
    const QStringList before = entries(m_smallDisk);

    const QByteArray message =
        settings ? writeSetting(path, QString(64 * 1024, u'x')) : saveDescriptor(path, descriptorLines(1000));
    QCOMPARE(QString::fromUtf8(message),
             settings ? cannotWrite(path) : cannotCreate(path, u"Auf dem Datenträger ist kein Platz mehr frei."_s));
    QCOMPARE(contents(path), old);
    QCOMPARE(entries(m_smallDisk), before);

    QVERIFY(QFile::remove(filler));
    QVERIFY(QFile::remove(path));
}

void TstSafesave::fileSizeLimit_data()
{
    fullFileSystem_data();
}

void TstSafesave::fileSizeLimit()
{
    QFETCH(bool, settings);
    QTemporaryDir dir;
    const QString path = dir.filePath(settings ? u"Config.ini"_s : u"modDesc.xml"_s);
    const QByteArray old = settings ? contents(shippedData + u"/Config.ini"_s) : QByteArray("<modDesc/>\r\n");
    writeFile(path, old);

    // The limit lies between the old file's size and the new one's.
    const rlim_t limit = rlim_t(old.size() + 1024);
    const QByteArray message = inChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0)
            return QByteArray("<setrlimit failed>");
        return settings ? writeSetting(path, QString(64 * 1024, u'x')) : saveDescriptor(path, descriptorLines(1000));
    });
    QCOMPARE(QString::fromUtf8(message),
             settings ? cannotWrite(path) : cannotCreate(path, u"Die Datei würde größer, als erlaubt ist."_s));
    QCOMPARE(contents(path), old);
    QCOMPARE(entries(dir.path()), QStringList{QFileInfo(path).fileName()});
}

void TstSafesave::unwritableTargets_data()
{
    QTest::addColumn<QString>("command"); // of the helper: save, setting or read
    QTest::addColumn<QString>("target");  // read-only folder, read-only file, missing folder, folder, unreadable
    QTest::addColumn<QString>("reason");  // of the descriptor's message and of the read; the settings have none

    const QString denied = u"Zugriff verweigert."_s;
    const QString missing = u"Die Datei oder der Ordner existiert nicht."_s;
    const QString folder = u"Der Pfad ist ein Ordner, keine Datei."_s;
    for (const QString& command : {u"save"_s, u"setting"_s}) {
        QTest::addRow("%s: read-only folder", qPrintable(command)) << command << u"read-only folder"_s << denied;
        QTest::addRow("%s: read-only file", qPrintable(command)) << command << u"read-only file"_s << denied;
        QTest::addRow("%s: missing folder", qPrintable(command)) << command << u"missing folder"_s << missing;
        QTest::addRow("%s: target is a folder", qPrintable(command)) << command << u"folder"_s << folder;
    }
    QTest::newRow("read: unreadable file") << u"read"_s << u"unreadable"_s << denied;
}

void TstSafesave::unwritableTargets()
{
    QFETCH(QString, command);
    QFETCH(QString, target);
    QFETCH(QString, reason);

    if (const QString skipped = noUnprivilegedRun(); !skipped.isEmpty())
        QSKIP(qPrintable(skipped));

    // The test's own temporary folder is private to root.
    const SharedFolder shared;
    const QString helper = shared.helper();
    const QString mod = shared.folder(u"Mod"_s, 0777);

    const QString fileName = command == u"setting" ? u"Config.ini"_s : u"modDesc.xml"_s;
    QString path = mod + u'/' + fileName;
    const QByteArray old = "[Config]\r\nLastAuthor=Old\r\n";
    if (target == u"missing folder") {
        path = mod + u"/Missing/"_s + fileName;
    } else if (target == u"folder") {
        QVERIFY(QDir().mkdir(path));
        QCOMPARE(::chmod(native(path).constData(), 0777), 0);
    } else {
        writeFile(path, old);
        QCOMPARE(::chmod(native(path).constData(), target == u"unreadable"       ? 0222
                                                   : target == u"read-only file" ? 0444
                                                                                 : 0666),
                 0);
        if (target == u"read-only folder")
            QCOMPARE(::chmod(native(mod).constData(), 0555), 0);
    }
    const QStringList before = entries(mod);

    QStringList arguments{command, path};
    if (command != u"read")
        arguments << u"New"_s;
    const HelperRun run = runUnprivileged(helper, arguments);
    const QString& message = run.out;
    QVERIFY2(run.exitCode == 1, qPrintable(u"exit %1: %2 %3"_s.arg(run.exitCode).arg(message, run.err)));

    if (command == u"save")
        QCOMPARE(message, cannotCreate(path, reason));
    else if (command == u"setting")
        QCOMPARE(message, cannotWrite(path));
    else
        QCOMPARE(message, u"Datei %1 kann nicht geöffnet werden. %2"_s.arg(path, reason));
    QCOMPARE(entries(mod), before);
    if (QFileInfo(path).isFile())
        QCOMPARE(contents(path), old);
    QCOMPARE(::chmod(native(mod).constData(), 0777), 0); // so that the folder can be removed
}

void TstSafesave::settingsPerUser_data()
{
    QTest::addColumn<QString>("data");       // writable, protected or missing
    QTest::addColumn<QString>("userFolder"); // xdg, home (no XDG_CONFIG_HOME) or unwritable xdg
    QTest::addColumn<QString>("writtenTo");  // data, user, or the file an error names: no data, no user

    QTest::newRow("writable data folder: its file, as always") << u"writable"_s << u"xdg"_s << u"data"_s;
    QTest::newRow("protected data folder: the user's file in XDG_CONFIG_HOME")
        << u"protected"_s << u"xdg"_s << u"user"_s;
    QTest::newRow("protected data folder: the user's file in ~/.config") << u"protected"_s << u"home"_s << u"user"_s;
    QTest::newRow("protected data folder, the user's folder too: the error")
        << u"protected"_s << u"unwritable xdg"_s << u"no user"_s;
    QTest::newRow("missing data folder: the error") << u"missing"_s << u"xdg"_s << u"no data"_s;
}

// An installed program's data folder belongs to root: the user's settings go to a file of the
// user's own, read over the data folder's file; where the data folder can be written, or is
// missing, nothing changes.
void TstSafesave::settingsPerUser()
{
    QFETCH(QString, data);
    QFETCH(QString, userFolder);
    QFETCH(QString, writtenTo);
    if (const QString reason = noUnprivilegedRun(); !reason.isEmpty())
        QSKIP(qPrintable(reason));

    const SharedFolder shared;
    const QString dataFolder = shared.dir.filePath(u"Data"_s);
    const QString dataFile = dataFolder + u"/Config.ini"_s;
    const QByteArray defaults = contents(shippedData + u"/Config.ini"_s);
    if (data != u"missing") {
        shared.folder(u"Data"_s, 0777);
        writeFile(dataFile, defaults);
        QCOMPARE(::chmod(native(dataFile).constData(), data == u"writable" ? 0666 : 0644), 0);
        QCOMPARE(::chmod(native(dataFolder).constData(), data == u"writable" ? 0777 : 0755), 0);
    }
    const QString home = shared.folder(u"home"_s, 0777);
    const QString xdg = shared.folder(u"xdg"_s, userFolder == u"unwritable xdg" ? 0555 : 0777);
    const QStringList environment{u"HOME="_s + home,
                                  userFolder == u"home" ? u"XDG_CONFIG_HOME"_s : u"XDG_CONFIG_HOME="_s + xdg};
    const QString userFile = (userFolder == u"home" ? home + u"/.config"_s : xdg) + u"/furrowquill/Config.ini"_s;

    const HelperRun written = runUnprivileged(shared.helper(), {u"usersetting"_s, dataFolder, u"New"_s}, environment);
    if (writtenTo.startsWith(u"no ")) {
        QCOMPARE(written.exitCode, 1);
        QCOMPARE(written.out, cannotWrite(writtenTo == u"no data" ? dataFile : userFile));
        QVERIFY(!QFileInfo::exists(userFile));
        if (data != u"missing")
            QCOMPARE(contents(dataFile), defaults);
        return;
    }
    QVERIFY2(written.exitCode == 0, qPrintable(written.out + written.err));
    const auto read = [&](const QString& key) {
        return runUnprivileged(shared.helper(), {u"readsetting"_s, dataFolder, key}, environment).out;
    };
    QCOMPARE(read(u"LastAuthor"_s), u"New"_s);
    QCOMPARE(read(u"Language"_s), u"Deutsch"_s); // from the data folder's file either way
    if (writtenTo == u"data") {
        QVERIFY(contents(dataFile).contains("LastAuthor=New"));
        QVERIFY(!QFileInfo::exists(userFile));
    } else {
        QCOMPARE(contents(dataFile), defaults);
        QCOMPARE(contents(userFile), QByteArray("[Config]\r\nLastAuthor=New\r\n"));
        // A second write changes the user's file as the data folder's would be changed.
        QCOMPARE(runUnprivileged(shared.helper(), {u"usersetting"_s, dataFolder, u"Newer"_s}, environment).exitCode, 0);
        QCOMPARE(contents(userFile), QByteArray("[Config]\r\nLastAuthor=Newer\r\n"));
        QCOMPARE(entries(QFileInfo(userFile).path()), QStringList{u"Config.ini"_s});
    }
}

void TstSafesave::faultsDuringSave_data()
{
    QTest::addColumn<QString>("target"); // descriptor, archive or settings
    QTest::addColumn<QString>("call");   // as the fault injector names it
    QTest::addColumn<int>("error");      // the errno it fails with
    for (const QString& target : {u"descriptor"_s, u"archive"_s, u"settings"_s}) {
        for (const QString& call : {u"write"_s, u"fsync"_s, u"close"_s, u"rename"_s, u"chmod"_s, u"chown"_s})
            QTest::addRow("%s: %s fails", qPrintable(target), qPrintable(call)) << target << call << EIO;
        // A user may not give a file away; that is no reason to fail.
        QTest::addRow("%s: chown not permitted", qPrintable(target)) << target << u"chown"_s << EPERM;
    }
}

// Each watched call of one kind fails in turn, one per save (the fault injector counts the calls
// on the save's folder in a save without faults first). Whatever fails, the save either reports a
// failure and leaves the old file as it was, or succeeds with the new file whole; nothing is left
// beside the target, and the target keeps its permissions and, but where the owner could not be
// given, its owner and group.
void TstSafesave::faultsDuringSave()
{
    QFETCH(QString, target);
    QFETCH(QString, call);
    QFETCH(int, error);
    if (!QFileInfo::exists(faultInjector))
        QSKIP("The fault injector is not built.");

    QTemporaryDir dir;
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    const QString name = target == u"archive"    ? u"FS15_Faults.zip"_s
                         : target == u"settings" ? u"Config.ini"_s
                                                 : u"modDesc.xml"_s;
    const QString path = folder + u'/' + name;
    const QByteArray oldDescriptor = DocumentCommands::savedFileBytes(TextLines::Utf8Lines("<modDesc old=\"1\"/>"));
    const QByteArray newText = "<modDesc new=\"1\"/>";
    const QByteArray newDescriptor = DocumentCommands::savedFileBytes(TextLines::Utf8Lines(newText));
    const QByteArray oldSettings = "[Config]\r\nLastAuthor=Old\r\n";
    const QByteArray newSettings = "[Config]\r\nLastAuthor=New\r\n";
    const qsizetype textureSize = longTests() ? 4 * 1024 * 1024 : 64 * 1024;

    // The old file, of mode 0640 and, where the test may give it away, owned by nobody.
    const passwd* nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
    const auto makeOldFile = [&] {
        QFile::remove(path);
        if (target == u"archive")
            writeModArchive(path, oldDescriptor, textureSize);
        else
            writeFile(path, target == u"settings" ? oldSettings : oldDescriptor);
        if (::chmod(native(path).constData(), 0640) != 0 ||
            (nobody && ::chown(native(path).constData(), nobody->pw_uid, nobody->pw_gid) != 0))
            qFatal("Cannot set up the old file");
        return contents(path);
    };
    const auto saveWithFault = [&](int nth) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString asan = environment.value(u"ASAN_OPTIONS"_s);
        environment.insert(u"ASAN_OPTIONS"_s,
                           (asan.isEmpty() ? QString() : asan + u':') + u"verify_asan_link_order=0"_s);
        environment.insert(u"LD_PRELOAD"_s, faultInjector);
        environment.insert(u"FAULT_FOLDER"_s, folder);
        environment.insert(u"FAULT_CALL"_s, call);
        environment.insert(u"FAULT_NTH"_s, QString::number(nth));
        environment.insert(u"FAULT_ERRNO"_s, QString::number(error));
        environment.insert(u"FAULT_REPORT"_s, m_work.filePath(u"fault-report"_s));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(helperProgram, target == u"settings" ? QStringList{u"setting"_s, path, u"New"_s}
                                                           : QStringList{u"save"_s, path, QString::fromUtf8(newText)});
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return std::pair(-1, QString::fromLocal8Bit(process.readAllStandardError()));
        return std::pair(process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()));
    };

    makeOldFile();
    QCOMPARE(saveWithFault(0).first, 0);
    const int calls = contents(m_work.filePath(u"fault-report"_s)).trimmed().toInt();
    QVERIFY2(calls > 0, "the save made no such call");
    int failed = 0;
    for (int nth = 1; nth <= calls; ++nth) {
        const QByteArray old = makeOldFile();
        struct stat before;
        QCOMPARE(::stat(native(path).constData(), &before), 0);
        const auto [exitCode, message] = saveWithFault(nth);
        const QString context = u"fault at call %1 of %2: exit %3, %4"_s.arg(nth).arg(calls).arg(exitCode).arg(message);
        if (exitCode == 0) {
            const QByteArray now = target == u"archive" ? archivedDescriptor(path) : contents(path);
            QVERIFY2(now == (target == u"settings" ? newSettings : newDescriptor), qPrintable(context));
        } else {
            ++failed;
            QVERIFY2(exitCode == 1 && message.contains(path), qPrintable(context));
            QVERIFY2(contents(path) == old, qPrintable(context));
        }
        QVERIFY2(entries(folder) == QStringList{name}, qPrintable(context + u": "_s + entries(folder).join(u' ')));
        struct stat after;
        QCOMPARE(::stat(native(path).constData(), &after), 0);
        QVERIFY2((after.st_mode & 07777) == 0640, qPrintable(context));
        if (error != EPERM)
            QVERIFY2(after.st_uid == before.st_uid && after.st_gid == before.st_gid, qPrintable(context));
    }
    if (error == EPERM)
        QCOMPARE(failed, 0);
    qInfo("%s, %s: %d calls, %d saves failed with a reason, %d succeeded", qPrintable(target), qPrintable(call), calls,
          failed, calls - failed);
}

void TstSafesave::concurrentSaves_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("descriptor file") << u"modDesc.xml"_s;
    QTest::newRow("mod archive") << u"FS15_Together.zip"_s;
}

// Four programs save into one file at once, 50 times each: every save succeeds (no program takes
// another's new file for a leftover), the file ends whole as one of them wrote it, and nothing is
// left beside it.
void TstSafesave::concurrentSaves()
{
    QFETCH(QString, name);
    constexpr int programs = 4;
    constexpr int savesEach = 50;
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const bool archive = ModArchive::isArchivePath(path);
    if (archive)
        writeModArchive(path, "<modDesc/>\r\n", 1024 * 1024);

    std::vector<std::unique_ptr<QProcess>> running;
    QStringList texts;
    for (int i = 0; i < programs; ++i) {
        texts << u"<modDesc by=\"%1\"/>"_s.arg(i);
        auto process = std::make_unique<QProcess>();
        process->start(helperProgram, {u"save"_s, path, texts.last(), QString::number(savesEach)});
        running.push_back(std::move(process));
    }
    for (const std::unique_ptr<QProcess>& process : running) {
        QVERIFY(process->waitForFinished(300000));
        QVERIFY2(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0,
                 process->readAllStandardOutput().constData());
    }
    const QByteArray now = archive ? archivedDescriptor(path) : contents(path);
    QVERIFY2(
        std::any_of(texts.begin(), texts.end(), [&](const QString& text) { return now == text.toUtf8() + "\r\n"; }),
        now.constData());
    if (archive)
        QCOMPARE(ModArchive::entryNames(path),
                 (QStringList{u"modDesc.xml"_s, u"icon_mod.dds"_s, u"textures/bulk.dds"_s}));
    QCOMPARE(entries(dir.path()), QStringList{name});
}

void TstSafesave::killDuringSave_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("small descriptor") << u"small"_s;
    QTest::newRow("large descriptor") << u"large"_s;
    QTest::newRow("settings file") << u"settings"_s;
}

void TstSafesave::killDuringSave()
{
    QFETCH(QString, what);
    constexpr int kills = 200;
    const DataFolderCopy copy;
    const QString data = copy.data().folder();
    const bool settings = what == u"settings";
    const QString path = settings ? data + u"/Config.ini"_s : copy.path(u"modDesc.xml"_s);

    // The two versions the save alternates between.
    const QStringList first = what == u"large" ? descriptorLines(400, 1000) : descriptorLines(10);
    QStringList second = first;
    second[1] = u"<modDesc descVersion=\"24\">"_s;
    const auto save = [&](bool toSecond) {
        const QByteArray message = settings ? writeSetting(path, toSecond ? u"Bert"_s : u"Anna"_s)
                                            : saveDescriptor(path, toSecond ? second : first);
        if (!message.isEmpty())
            qFatal("The save failed: %s", message.constData());
    };
    save(true);
    const QByteArray secondBytes = contents(path);
    QElapsedTimer timer;
    timer.start();
    save(false);
    const qint64 saveNs = std::max<qint64>(timer.nsecsElapsed(), 100000);
    const QByteArray firstBytes = contents(path);
    QVERIFY(firstBytes != secondBytes);

    QStringList expectedEntries = entries(QFileInfo(path).path());
    int mismatches = 0;
    for (int i = 0; i < kills; ++i) {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            for (;;) {
                save(true);
                save(false);
            }
        }
        // Anywhere in the first two saves, fork included.
        const qint64 delayNs = QRandomGenerator::global()->bounded(2 * saveNs + 200000);
        const timespec delay{0, long(delayNs)};
        ::nanosleep(&delay, nullptr);
        ::kill(child, SIGKILL);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        const QByteArray now = contents(path);
        if (now != firstBytes && now != secondBytes)
            ++mismatches;
    }
    QCOMPARE(mismatches, 0);

    // The next start removes what the kills left: our files, which no process holds locked now.
    const QByteArray started = inChild([&]() -> QByteArray {
        try {
            if (settings) {
                Workspace workspace;
                const DataFolder folder(data);
                DocumentCommands::fillAtStart(workspace, SettingsStore(folder.settingsFile()), folder);
                return {};
            }
            return saveDescriptor(path, first);
        } catch (const Error& error) {
            return error.message().toUtf8();
        }
    });
    QCOMPARE(QString::fromUtf8(started), QString());
    QCOMPARE(entries(QFileInfo(path).path()).join(u" "), expectedEntries.join(u" "));
}

QTEST_GUILESS_MAIN(TstSafesave)
#include "tst_safesave.moc"
