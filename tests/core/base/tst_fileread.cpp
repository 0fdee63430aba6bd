/*
 * Checks which kinds of path FileRead reads, which it refuses and with what message, and how a
 * file's stamp follows changes on disk. The main test builds one fixture per row by its kind, then
 * tries both readFileIfPresent and readFile on it. The two differ for a missing path: the first
 * returns an empty optional, the second throws. Fixture helpers end the whole run on failure, so a
 * broken setup cannot pass for a test result.
 */
#include "base/Error.h"
#include "base/FileRead.h"

#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Uses qFatal because a QVERIFY in a helper would only return from the helper, and the test would
// go on without its fixture.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("Cannot write the fixture %s", qPrintable(path));
}

// Sets the length through resize() and writes no data, so a file at the size limit costs little to
// make.
void makeSizedFile(const QString& path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        qFatal("Cannot write the fixture %s", qPrintable(path));
}

// Puts the kind of thing named `kind` at `path`.
void makeEntry(const QString& kind, const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // Stays true for the branches whose helper stops the run by itself. The others store the
    // result of their system call here.
    bool made = true;
    // The names must match the kind column of the data function. An unknown one stops the run,
    // while "nothing" is accepted and leaves the path empty.
    if (kind == u"file")
        writeFile(path, "Fendt\r\n");
    else if (kind == u"empty file")
        writeFile(path, QByteArray());
    else if (kind == u"exactly the limit")
        makeSizedFile(path, FileRead::maxFileSize);
    else if (kind == u"one byte over the limit")
        makeSizedFile(path, FileRead::maxFileSize + 1);
    else if (kind == u"folder")
        made = QDir().mkdir(path);
    else if (kind == u"named pipe")
        made = ::mkfifo(name.constData(), 0600) == 0;
    else if (kind == u"link to /dev/zero")
        made = QFile::link(u"/dev/zero"_s, path);
    else if (kind == u"link to a pipe")
        made = ::mkfifo(name.constData() + QByteArray(".pipe"), 0600) == 0 && QFile::link(path + u".pipe"_s, path);
    else if (kind == u"link to a folder")
        made = QDir().mkdir(path + u".d"_s) && QFile::link(path + u".d"_s, path);
    else if (kind == u"link to a file") {
        // The target stands beside the link under a longer name. Its five bytes are the size that
        // the row for this kind expects.
        writeFile(path + u".real"_s, "Claas");
        made = QFile::link(path + u".real"_s, path);
    } else if (kind == u"dangling link")
        made = QFile::link(path + u".gone"_s, path);
    else if (kind == u"looping link")
        made = QFile::link(path, path);
    else if (kind != u"nothing")
        qFatal("Unknown kind %s", qPrintable(kind));
    if (!made)
        qFatal("Cannot make the fixture %s", qPrintable(path));
}

} // namespace

class TstFileread : public QObject {
    Q_OBJECT

private slots:
    void readsRegularFilesAndRefusesTheRest_data();
    void readsRegularFilesAndRefusesTheRest();
    void unreadableFileIsRefused();
    void stampChangesWithTheFile();
};

void TstFileread::readsRegularFilesAndRefusesTheRest_data()
{
    // The kind is handed to makeEntry(), which builds the fixture. Size and reason together choose
    // what the test expects.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("size");    // of what is read; -1 when nothing is there
    QTest::addColumn<QString>("reason"); // empty when it is read

    // The messages are compared letter by letter, so a change of wording in the program must be
    // repeated here.
    const QString notRegular = u"Es ist keine gewöhnliche Datei."_s;
    const QString folder = u"Der Pfad ist ein Ordner, keine Datei."_s;
    QTest::newRow("regular file") << u"file"_s << qint64(7) << QString();
    QTest::newRow("empty file") << u"empty file"_s << qint64(0) << QString();
    // The limit itself is still allowed, and the first refused size is one byte more.
    QTest::newRow("exactly 16 MiB") << u"exactly the limit"_s << FileRead::maxFileSize << QString();
    QTest::newRow("link to a regular file read through") << u"link to a file"_s << qint64(5) << QString();
    QTest::newRow("nothing there") << u"nothing"_s << qint64(-1) << u"Die Datei oder der Ordner existiert nicht."_s;
    // The link exists but its target does not. The path is followed, so this counts as missing and
    // not as a refused kind of file.
    QTest::newRow("dangling link is nothing there")
        << u"dangling link"_s << qint64(-1) << u"Die Datei oder der Ordner existiert nicht."_s;
    // In refused rows the size 0 only says that something is there. No bytes are returned to
    // measure.
    QTest::newRow("one byte over 16 MiB")
        << u"one byte over the limit"_s << qint64(0) << u"Die Datei ist größer als 16 MiB."_s;
    QTest::newRow("folder") << u"folder"_s << qint64(0) << folder;
    QTest::newRow("link to a folder") << u"link to a folder"_s << qint64(0) << folder;
    // Opening a pipe for reading normally waits for a writer, and there is none here. A reader
    // that blocks would hang the test instead of failing it.
    QTest::newRow("named pipe, without blocking") << u"named pipe"_s << qint64(0) << notRegular;
    QTest::newRow("link to a named pipe") << u"link to a pipe"_s << qint64(0) << notRegular;
    // This device never reaches an end, so it has to be refused by its type before its content is
    // read.
    QTest::newRow("link to /dev/zero, without reading it") << u"link to /dev/zero"_s << qint64(0) << notRegular;
    QTest::newRow("looping link") << u"looping link"_s << qint64(0)
                                  << u"Der Pfad enthält zu viele oder kreisförmige symbolische Verknüpfungen."_s;
}

void TstFileread::readsRegularFilesAndRefusesTheRest()
{
    QFETCH(QString, kind);
    QFETCH(qint64, size);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"Brands.txt"_s);
    makeEntry(kind, path);

    // Stays empty both when nothing is there and when the call throws. Only the message tells the
    // two apart.
    std::optional<FileRead::FileContents> contents;
    QString message;
    try {
        contents = FileRead::readFileIfPresent(path);
    } catch (const Error& error) {
        message = error.message();
    }
    // Kept apart from the first message because readFile also throws for a missing path, where
    // readFileIfPresent stays silent.
    QString readFileMessage;
    try {
        const QByteArray bytes = FileRead::readFile(path);
        QCOMPARE(bytes.size(), size);
    } catch (const Error& error) {
        readFileMessage = error.message();
    }

    // Giving both arguments to one arg() call fills them in a single pass, so a percent sign in
    // the path cannot be taken for a placeholder.
    const QString expected =
        reason.isEmpty() ? QString() : u"Datei %1 kann nicht geöffnet werden. %2"_s.arg(path, reason);
    // If a refused kind were read after all, the message would still be empty and the comparison
    // would fail here.
    QCOMPARE(readFileMessage, expected);
    if (size < 0) {
        QVERIFY(!contents);
        QCOMPARE(message, QString());
    } else if (reason.isEmpty()) {
        QVERIFY(contents);
        QCOMPARE(contents->bytes.size(), size);
        // The stamp comes with the bytes and must describe the same content, so both sizes have to
        // agree.
        QCOMPARE(contents->stamp.size, size);
    } else {
        QCOMPARE(message, expected);
    }
}

void TstFileread::unreadableFileIsRefused()
{
    if (::geteuid() == 0)
        QSKIP("Runs as root, who may read any file: the refusal of an unreadable file cannot be seen here; "
              "tst_safesave covers it under an unprivileged user.");
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Brands.txt"_s);
    writeFile(path, "Fendt");
    // Leaves the owner only the right to write. The temporary folder can still be removed, since
    // deleting a file depends on the rights of its folder.
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    try {
        FileRead::readFile(path);
        QFAIL("read");
    } catch (const Error& error) {
        QCOMPARE(error.message(), u"Datei %1 kann nicht geöffnet werden. Zugriff verweigert."_s.arg(path));
    }
}

void TstFileread::stampChangesWithTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Config.ini"_s);
    writeFile(path, "[A]\r\nk=1\r\n");
    // The optional is dereferenced without a check because the file was written just before.
    const FileRead::FileStamp first = FileRead::readFileIfPresent(path)->stamp;
    // An empty optional never equals a stamp, so this also proves that a stamp was returned.
    QCOMPARE(FileRead::currentStamp(path), first);

    // Replaced by a file of the same size, as a save does: another inode.
    writeFile(path + u".new"_s, "[A]\r\nk=2\r\n");
    // The new file was written while the old one still existed, so the two cannot share an inode
    // number. Both hold ten bytes, so size alone would not show the change. POSIX rename()
    // replaces an existing target, which QFile::rename refuses to do.
    QVERIFY(::rename(QFile::encodeName(path + u".new"_s).constData(), QFile::encodeName(path).constData()) == 0);
    const std::optional<FileRead::FileStamp> replaced = FileRead::currentStamp(path);
    // The optional is tested first, because the comparison dereferences it.
    QVERIFY(replaced && *replaced != first);
    QCOMPARE(FileRead::readFileIfPresent(path)->bytes, QByteArray("[A]\r\nk=2\r\n"));

    QVERIFY(QFile::remove(path));
    // A missing file has no stamp and raises no error.
    QVERIFY(!FileRead::currentStamp(path));
}

QTEST_GUILESS_MAIN(TstFileread)
#include "tst_fileread.moc"
