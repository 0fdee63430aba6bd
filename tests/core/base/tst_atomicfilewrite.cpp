/*
 * Checks AtomicFileWrite::writeFile and removeLeftovers on real files, links, pipes and folders,
 * each test in temporary folders of its own. writeFile returns nothing on success and otherwise
 * the reason as a German text, which the tests compare word for word. Besides the content they
 * compare inode, mode and folder listing, which show whether a file was replaced and whether a
 * temporary file stayed behind. The helpers use Qt and POSIX calls directly, so fixtures do not
 * depend on the code under test.
 */
#include "base/AtomicFileWrite.h"

#include <QtTest>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The POSIX calls take the path in the file system's encoding. The returned bytes live until the
// end of the calling expression, long enough for constData() as an argument.
QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Makes fixtures by writing in place; the function under test is the one qualified with
// AtomicFileWrite.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("Cannot write the fixture %s", qPrintable(path));
}

// A file that cannot be opened gives a marker instead of empty bytes, so a missing file does not
// pass for an empty one.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// lstat describes a link itself, not its target. It therefore also works on dangling and looping
// links, where stat would fail.
struct stat statOf(const QString& path)
{
    struct stat info {};
    if (::lstat(native(path).constData(), &info) != 0)
        qFatal("Cannot look at %s", qPrintable(path));
    return info;
}

// Hidden is needed to see temporary files, whose names start with a dot, and System to see pipes
// and dangling links. Sorting by name makes two listings comparable.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden, QDir::Name);
}

// Sets access and modification time to now plus `seconds`; a negative number lies in the past, so
// -3600 means an hour ago.
void setAge(const QString& path, int seconds)
{
    const timespec times[2] = {{::time(nullptr) + seconds, 0}, {::time(nullptr) + seconds, 0}};
    if (::utimensat(AT_FDCWD, native(path).constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
        qFatal("Cannot set the time of %s", qPrintable(path));
}

} // namespace

class TstAtomicfilewrite : public QObject {
    Q_OBJECT

private slots:
    void writesAndReplacesRegularFiles();
    void keepsPermissionsOwnerAndGroup();
    void writesThroughALinkToARegularFile();
    void refusesWhatIsNoRegularFile_data();
    void refusesWhatIsNoRegularFile();
    void removesOnlyOurUnlockedLeftovers_data();
    void removesOnlyOurUnlockedLeftovers();
};

void TstAtomicfilewrite::writesAndReplacesRegularFiles()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"modDesc.xml"_s);
    // A fixed mask makes the mode of a new file predictable: 0666 without 022 is 0644.
    const mode_t mask = ::umask(022);
    QCOMPARE(AtomicFileWrite::writeFile(path, "first"), std::nullopt);
    ::umask(mask);
    QCOMPARE(contents(path), QByteArray("first"));
    QCOMPARE(statOf(path).st_mode & 07777, mode_t(0644));

    // Empty content is a valid write that empties the file, not an error.
    QCOMPARE(AtomicFileWrite::writeFile(path, QByteArray()), std::nullopt);
    QCOMPARE(contents(path), QByteArray());
    QCOMPARE(entries(dir.path()), QStringList{u"modDesc.xml"_s});

    // A missing folder is reported, not created.
    QCOMPARE(AtomicFileWrite::writeFile(dir.filePath(u"missing/modDesc.xml"_s), "x"),
             u"Die Datei oder der Ordner existiert nicht."_s);
}

void TstAtomicfilewrite::keepsPermissionsOwnerAndGroup()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"modDesc.xml"_s);
    writeFile(path, "old");
    QCOMPARE(::chmod(native(path).constData(), 0640), 0);
    // Only root may give a file to another user, so the owner can be put to the test only then.
    const bool root = ::geteuid() == 0;
    const passwd* nobody = ::getpwnam("nobody");
    if (root && nobody)
        QCOMPARE(::chown(native(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    // Taken after chmod and chown, as these values are what the write has to keep.
    const struct stat before = statOf(path);

    QCOMPARE(AtomicFileWrite::writeFile(path, "new"), std::nullopt);
    const struct stat after = statOf(path);
    QCOMPARE(contents(path), QByteArray("new"));
    // A different inode shows that a new file took the old one's place, so mode, owner and group
    // had to be carried over.
    QVERIFY(after.st_ino != before.st_ino);
    QCOMPARE(after.st_mode & 07777, mode_t(0640));
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    // The skip comes last, so the checks above have run in any case.
    if (!root || !nobody)
        QSKIP("Not root, or no user nobody: the owner was our own, so keeping another's was not shown.");
}

void TstAtomicfilewrite::writesThroughALinkToARegularFile()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"real"_s));
    const QString real = dir.filePath(u"real/modDesc.xml"_s);
    const QString link = dir.filePath(u"modDesc.xml"_s);
    writeFile(real, "old");
    // The target is relative to the folder of the link, not to the working directory.
    QVERIFY(QFile::link(u"real/modDesc.xml"_s, link));

    QCOMPARE(AtomicFileWrite::writeFile(link, "new"), std::nullopt);
    // The link has to survive: replacing it by a regular file would leave the real file with its
    // old content.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(contents(real), QByteArray("new"));
    // Both folders are listed, as a temporary file could remain beside the link or beside the real
    // file.
    QCOMPARE(entries(dir.path()), (QStringList{u"modDesc.xml"_s, u"real"_s}));
    QCOMPARE(entries(dir.filePath(u"real"_s)), QStringList{u"modDesc.xml"_s});
}

// Each kind is a key that the test turns into a file system entry at the target path; links are
// judged by what they lead to.
void TstAtomicfilewrite::refusesWhatIsNoRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    const QString notRegular = u"Es ist keine gewöhnliche Datei."_s;
    const QString folder = u"Der Pfad ist ein Ordner, keine Datei."_s;
    QTest::newRow("named pipe") << u"pipe"_s << notRegular;
    QTest::newRow("link to a named pipe") << u"link to pipe"_s << notRegular;
    QTest::newRow("link to a device") << u"link to /dev/null"_s << notRegular;
    QTest::newRow("folder") << u"folder"_s << folder;
    QTest::newRow("link to a folder") << u"link to folder"_s << folder;
    QTest::newRow("dangling link") << u"dangling link"_s << u"Die symbolische Verknüpfung zeigt auf nichts."_s;
    QTest::newRow("looping link") << u"looping link"_s
                                  << u"Der Pfad enthält zu viele oder kreisförmige symbolische Verknüpfungen."_s;
}

void TstAtomicfilewrite::refusesWhatIsNoRegularFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"modDesc.xml"_s);
    const QString pipe = dir.filePath(u"pipe"_s);
    // The pipe and the folder are made for every row, and the row then moves one to the target
    // path, links to it or ignores it. The pipe has no reader, so an ordinary blocking open for
    // writing would hang.
    QCOMPARE(::mkfifo(native(pipe).constData(), 0600), 0);
    QVERIFY(QDir(dir.path()).mkdir(u"folder"_s));
    if (kind == u"pipe")
        QVERIFY(QFile::rename(pipe, path));
    else if (kind == u"link to pipe")
        QVERIFY(QFile::link(u"pipe"_s, path));
    else if (kind == u"link to /dev/null")
        QVERIFY(QFile::link(u"/dev/null"_s, path));
    else if (kind == u"folder")
        QVERIFY(QDir(dir.path()).rename(u"folder"_s, u"modDesc.xml"_s));
    else if (kind == u"link to folder")
        QVERIFY(QFile::link(u"folder"_s, path));
    else if (kind == u"dangling link")
        QVERIFY(QFile::link(u"gone"_s, path));
    else if (kind == u"looping link")
        QVERIFY(QFile::link(u"modDesc.xml"_s, path));
    // Taken once the row's entry is in place, so that a refused write can be compared with it.
    const QStringList before = entries(dir.path());
    const struct stat was = statOf(path);

    QCOMPARE(AtomicFileWrite::writeFile(path, "new"), reason);
    // Nothing replaced, nothing left beside it.
    QCOMPARE(entries(dir.path()), before);
    // The same inode and mode mean that the entry itself, even a link, was left alone.
    const struct stat is = statOf(path);
    QCOMPARE(is.st_ino, was.st_ino);
    QCOMPARE(is.st_mode, was.st_mode);
}

void TstAtomicfilewrite::removesOnlyOurUnlockedLeftovers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind"); // file, locked file, folder, link
    QTest::addColumn<bool>("removed");

    // Names a user gives copies, and the temporary names of other programs: never ours, whatever
    // their age.
    for (const QString& name :
         {u"modDesc.xml.bak001"_s, u"modDesc.xml.v2copy"_s, u"modDesc.xml.2015v1"_s, u"modDesc.xml.orig01"_s,
          u"modDesc.xml.Ab3xYz"_s, u"modDesc.xml.tmp001"_s, u".modDesc.xml.swp"_s, u"modDesc.xml~"_s,
          u".modDesc.xml.furrowquill-.tmp"_s, u".modDesc.xml.furrowquill-k3J9x0PqZ2a.tmp"_s,
          u".modDesc.xml.furrowquill-k3J9x0PqZ2a!.tmp"_s, u"modDesc.xml.furrowquill-k3J9x0PqZ2aB.tmp"_s})
        QTest::addRow("user's %s", qPrintable(name)) << name << u"file"_s << false;
    // The name is a dot, the target's name, ".furrowquill-", twelve letters or digits and ".tmp".
    // Near misses above have no characters there, eleven, an exclamation mark as the twelfth, or
    // no leading dot.
    const QString ours = u".modDesc.xml.furrowquill-k3J9x0PqZ2aB.tmp"_s;
    QTest::newRow("ours, unlocked") << ours << u"file"_s << true;
    QTest::newRow("ours, locked by a write in progress") << ours << u"locked file"_s << false;
    QTest::newRow("ours, but a folder") << ours << u"folder"_s << false;
    QTest::newRow("ours, but a link") << ours << u"link"_s << false;
    // The pattern fits, but the name belongs to other.xml, while the test cleans up for
    // modDesc.xml.
    QTest::newRow("another target's") << u".other.xml.furrowquill-k3J9x0PqZ2aB.tmp"_s << u"file"_s << false;
}

void TstAtomicfilewrite::removesOnlyOurUnlockedLeftovers()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, removed);

    // Each row runs twice: with removeLeftovers called directly, and with a save that has to clean
    // up by itself.
    for (const bool bySave : {false, true}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"modDesc.xml"_s);
        writeFile(path, "old");
        writeFile(dir.filePath(u"elsewhere"_s), "the user's");
        const QString leftover = dir.filePath(name);
        int lock = -1;
        if (kind == u"folder") {
            QVERIFY(QDir(dir.path()).mkdir(name));
        } else if (kind == u"link") {
            QVERIFY(QFile::link(u"elsewhere"_s, leftover));
        } else {
            writeFile(leftover, "leftover");
            // An hour old, so a file that is kept was not spared for being new.
            setAge(leftover, -3600);
        }
        if (kind == u"locked file") {
            // flock locks belong to the open file, so this one also holds against a second open in
            // the same process. The descriptor stays open until the checks are done.
            lock = ::open(native(leftover).constData(), O_RDONLY);
            QCOMPARE(::flock(lock, LOCK_EX), 0);
        }

        if (bySave)
            QCOMPARE(AtomicFileWrite::writeFile(path, "new"), std::nullopt);
        else
            AtomicFileWrite::removeLeftovers(path);
        // exists() follows links, so the link itself is asked for as well.
        QCOMPARE(QFileInfo::exists(leftover) || QFileInfo(leftover).isSymLink(), !removed);
        // Removing or writing through the link row's entry must not touch its target.
        QCOMPARE(contents(dir.filePath(u"elsewhere"_s)), QByteArray("the user's"));
        // The target and "elsewhere" make two, a kept leftover three. After a save this also shows
        // that no new temporary file remained.
        QCOMPARE(entries(dir.path()).size(), removed ? 2 : 3);
        if (lock >= 0)
            ::close(lock);
    }
}

QTEST_GUILESS_MAIN(TstAtomicfilewrite)
#include "tst_atomicfilewrite.moc"
