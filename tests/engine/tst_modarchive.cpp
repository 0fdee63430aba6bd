/*
 * Checks how a mod archive's descriptor is found, read and replaced, and that saving leaves the
 * rest of the archive alone. writeArchive builds the input with libzip, independently of
 * ModArchive, and storedEntries takes a snapshot of raw entries before and after a save, with
 * withoutDescriptor removing the one entry that may change. Further tests cover refused archives,
 * saves killed midway, and whole Open and Save runs compared with the same descriptor kept as a
 * plain file. The tests share one temporary folder but use file names of their own.
 */
#include "base/Error.h"
#include "engine/DocumentCommands.h"
#include "engine/FormJson.h"
#include "engine/ModArchive.h"
#include "engine/SettingsStore.h"
#include "tests/support/DataFolderCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// For the test data's sample descriptors; the name is relative to the samples folder.
QByteArray sample(const char* name)
{
    return contents(QStringLiteral(FURROWQUILL_TEST_DATA "/samples/") + QString::fromLatin1(name));
}

// One entry to put into a test archive; deflated chooses between compressing the bytes and storing
// them as they are.
struct Entry {
    QByteArray name;
    QByteArray bytes;
    bool deflated = true;
};

// Builds an archive with libzip itself, each entry stored or deflated as asked.
void writeArchive(const QString& path, const QList<Entry>& entries, const char* encryptedEntry = nullptr)
{
    int code = 0;
    // ZIP_TRUNCATE drops what an earlier data row left at the same path; without it the new
    // entries would be added to the old archive.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    QVERIFY(archive);
    for (const Entry& entry : entries) {
        // The last argument 0 leaves the buffer with the caller, and libzip reads it only in
        // zip_close. The entries must therefore stay alive and unchanged until then, which the
        // reference parameter gives.
        zip_source_t* source = zip_source_buffer(archive, entry.bytes.constData(), zip_uint64_t(entry.bytes.size()), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_UTF_8);
        QVERIFY(index >= 0);
        QCOMPARE(
            zip_set_file_compression(archive, zip_uint64_t(index), entry.deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0),
            0);
        // Encrypts just the entry of that name, so an archive can mix plain and encrypted entries.
        if (encryptedEntry && entry.name == encryptedEntry)
            QCOMPARE(zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_AES_256, "secret"), 0);
    }
    // libzip writes the file here; the calls before it only queue the changes.
    QCOMPARE(zip_close(archive), 0);
}

// What identifies an entry byte for byte: its name, method, CRC and compressed data as stored.
struct StoredEntry {
    QString name;
    int method = 0;
    quint32 crc = 0;
    QByteArray compressed;
    // Compares all four members, so the same content packed differently counts as a change.
    bool operator==(const StoredEntry&) const = default;
};

QList<StoredEntry> storedEntries(const QString& path)
{
    int code = 0;
    // ZIP_CHECKCONS makes libzip compare the central directory with the local headers. A damaged
    // archive thus gives an empty list, which fails against any snapshot that has entries.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive)
        return {};
    QList<StoredEntry> entries;
    for (zip_int64_t index = 0; index < zip_get_num_entries(archive, 0); ++index) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(index), 0, &stat);
        // ZIP_FL_COMPRESSED hands out the bytes as they lie in the archive, without inflating
        // them. An entry that was unpacked and packed again would show up even if its content were
        // equal.
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(index), ZIP_FL_COMPRESSED);
        QByteArray compressed(qsizetype(stat.comp_size), Qt::Uninitialized);
        if (file) {
            zip_fread(file, compressed.data(), stat.comp_size);
            zip_fclose(file);
        }
        entries << StoredEntry{QString::fromUtf8(stat.name), stat.comp_method, stat.crc, compressed};
    }
    // Closes the archive without writing anything back.
    zip_discard(archive);
    return entries;
}

// Works on its own copy and keeps the order of the remaining entries, so comparing two results
// also compares their order. The name is matched in any letter case, as an archive may spell the
// descriptor differently.
QList<StoredEntry> withoutDescriptor(QList<StoredEntry> entries)
{
    entries.removeIf(
        [](const StoredEntry& entry) { return entry.name.compare("moddesc.xml"_L1, Qt::CaseInsensitive) == 0; });
    return entries;
}

// The program after start: the shipped data folder read, a new descriptor.
struct Program {
    // The settings are opened first because both calls take them: fillAtStart prepares the
    // workspace, then New puts an empty descriptor into it.
    Program() : settings(shippedDataFolder().settingsFile())
    {
        DocumentCommands::fillAtStart(workspace, settings, shippedDataFolder());
        DocumentCommands::New(workspace, settings, shippedDataFolder());
    }

    // Opens `path` as Open does; the reader's message, or nothing.
    QString open(const QString& path)
    {
        // The error is turned into a text so that a caller can compare the outcome of two
        // programs, failed or not.
        try {
            DocumentCommands::Open(workspace, settings, shippedDataFolder(), path);
        } catch (const Error& error) {
            return error.message();
        }
        return {};
    }

    SettingsStore settings;
    Workspace workspace;
};

// Entries that go beside the descriptor in most archives here. They mix stored and deflated ones,
// so a save that packed everything by one method would be noticed.
const QList<Entry> modFiles = {
    {"icon_mod.dds", QByteArray(5000, '\x7f'), false},
    {"scripts/Mod.lua", "-- a script\nprint('hello')\n", true},
    {"store_mod.png", QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(3000, 'p'), false},
    {"l10n/de.xml", QByteArray(4000, 'x'), true},
};

} // namespace

// QtTest runs the private slots as tests, and a slot ending in _data fills the table for the test
// of the same name.
class TestModArchive : public QObject {
    Q_OBJECT

private slots:
    void theDescriptorIsFoundAtTheRoot_data();
    void theDescriptorIsFoundAtTheRoot();
    void anArchiveWithoutDescriptorAtTheRootIsRefused();
    void savingKeepsEveryOtherEntryByteForByte_data();
    void savingKeepsEveryOtherEntryByteForByte();
    void savingCreatesAMissingArchive();
    void savingKeepsTheArchivesPermissions();
    void savingThroughALinkKeepsTheLink();
    void hostileArchivesAreRefusedAndLeftAlone_data();
    void hostileArchivesAreRefusedAndLeftAlone();
    void aKilledSaveLeavesTheOldArchiveWhole();
    void archivesAreToldByTheirEnding_data();
    void publishedModsOpenAndSaveAsTheirFilesDo_data();
    void publishedModsOpenAndSaveAsTheirFilesDo();
    void archivesAreToldByTheirEnding();

private:
    // Lives as long as the test object and removes its files at the end. Rows of one test may
    // write to the same path again, as writeArchive starts the file anew.
    QTemporaryDir m_folder;
};

void TestModArchive::theDescriptorIsFoundAtTheRoot_data()
{
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<QString>("expectedName");

    const QByteArray descriptor = sample("fs15-mrlight.xml");
    QTest::newRow("exact name, deflated")
        << (QList<Entry>{{"modDesc.xml", descriptor, true}} + modFiles) << u"modDesc.xml"_s;
    QTest::newRow("exact name, stored, after other entries")
        << (modFiles + QList<Entry>{{"modDesc.xml", descriptor, false}}) << u"modDesc.xml"_s;
    QTest::newRow("other letter case") << (modFiles + QList<Entry>{{"moddesc.xml", descriptor, true}})
                                       << u"moddesc.xml"_s;
    // The differently spelled entry comes first, so taking the first match in any letter case
    // would return the wrong one.
    QTest::newRow("the exact name wins over another case")
        << QList<Entry>{{"MODDESC.XML", "<other/>", true}, {"modDesc.xml", descriptor, true}} << u"modDesc.xml"_s;
}

void TestModArchive::theDescriptorIsFoundAtTheRoot()
{
    QFETCH(QList<Entry>, entries);
    QFETCH(QString, expectedName);
    const QString path = m_folder.filePath(u"FS15_Found.zip"_s);
    writeArchive(path, entries);

    const ModArchive::DescriptorEntry found = ModArchive::readDescriptor(path);
    // The name is expected as the archive spells it, not in a normalised form.
    QCOMPARE(found.entryName, expectedName);
    QCOMPARE(found.bytes, sample("fs15-mrlight.xml"));
}

void TestModArchive::anArchiveWithoutDescriptorAtTheRootIsRefused()
{
    const QString path = m_folder.filePath(u"FS15_Nested.zip"_s);
    // The descriptor lies one folder down, as when a mod's folder was packed instead of its
    // content. It must not be taken for the one at the root.
    writeArchive(path, QList<Entry>{{"FS15_Nested/modDesc.xml", sample("fs15-mrlight.xml"), true}} + modFiles);
    try {
        ModArchive::readDescriptor(path);
        QFAIL("an archive without a descriptor at its root was read");
    } catch (const Error& error) {
        // The message has to name both the archive and the descriptor that was looked for.
        QVERIFY2(error.message().contains(path) && error.message().contains(u"modDesc.xml"_s),
                 qPrintable(error.message()));
    }
}

void TestModArchive::savingKeepsEveryOtherEntryByteForByte_data()
{
    QTest::addColumn<QByteArray>("sampleName");
    for (const char* name : {"fs15-mrlight.xml", "fs15-soilmod.xml", "fs15-vojvodina-map-cyrillic.xml",
                             "fs15-hiredworker-crlf.xml", "fs13-courseplay3.xml"})
        QTest::newRow(name) << QByteArray(name);
}

void TestModArchive::savingKeepsEveryOtherEntryByteForByte()
{
    QFETCH(QByteArray, sampleName);
    const QString path = m_folder.filePath(u"FS15_Kept.zip"_s);
    QList<Entry> entries = modFiles;
    // Index 2 puts the descriptor between the other entries, after the icon and the script, so its
    // position can be checked after the save.
    entries.insert(2, {"modDesc.xml", sample(sampleName.constData()), true});
    writeArchive(path, entries);
    const QList<StoredEntry> before = storedEntries(path);

    const QByteArray newDescriptor = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<modDesc descVersion=\"23\"/>\r\n";
    ModArchive::writeDescriptor(path, newDescriptor);

    const QList<StoredEntry> after = storedEntries(path);
    QCOMPARE(after.size(), before.size());
    QCOMPARE(withoutDescriptor(after), withoutDescriptor(before));
    // The descriptor is replaced in its place; removing it and adding it at the end would move it
    // from index 2 to index 4.
    QCOMPARE(after.at(2).name, u"modDesc.xml"_s);
    QCOMPARE(ModArchive::readDescriptor(path).bytes, newDescriptor);
}

void TestModArchive::savingCreatesAMissingArchive()
{
    const QString path = m_folder.filePath(u"FS15_New.zip"_s);
    // The save has to start without a file; remove does nothing if there is none.
    QFile::remove(path);
    ModArchive::writeDescriptor(path, "<modDesc/>");
    // A new archive gets the descriptor as its single entry, under the exact name.
    QCOMPARE(ModArchive::entryNames(path), QStringList{u"modDesc.xml"_s});
    QCOMPARE(ModArchive::readDescriptor(path).bytes, QByteArray("<modDesc/>"));
}

void TestModArchive::savingKeepsTheArchivesPermissions()
{
    const QString path = m_folder.filePath(u"FS15_Mode.zip"_s);
    writeArchive(path, QList<Entry>{{"modDesc.xml", "<modDesc/>", true}});
    // 0640 differs from the 0644 that a new file gets under the common umask 022 and from the 0600
    // of a typical temporary file, so a replacement that did not take over the old mode would
    // show.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ModArchive::writeDescriptor(path, "<modDesc descVersion=\"23\"/>");
    struct stat status;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
    // The mask cuts the file type out of st_mode and leaves the permission bits.
    QCOMPARE(status.st_mode & 07777, mode_t(0640));
}

void TestModArchive::savingThroughALinkKeepsTheLink()
{
    const QString path = m_folder.filePath(u"FS15_Linked.zip"_s);
    const QString link = m_folder.filePath(u"FS15_Link.zip"_s);
    writeArchive(path, QList<Entry>{{"modDesc.xml", "<modDesc/>", true}});
    QVERIFY(QFile::link(path, link));
    // Renaming a finished file over the link itself would turn the link into a plain file and
    // leave its target old. The two checks below rule out both.
    ModArchive::writeDescriptor(link, "<modDesc descVersion=\"23\"/>");
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(ModArchive::readDescriptor(path).bytes, QByteArray("<modDesc descVersion=\"23\"/>"));

    // A link to nothing is refused: the save neither replaces the link nor creates the file it
    // points to.
    const QString dangling = m_folder.filePath(u"FS15_Dangling.zip"_s);
    QVERIFY(QFile::link(m_folder.filePath(u"nothing.zip"_s), dangling));
    QVERIFY_THROWS_EXCEPTION(Error, ModArchive::writeDescriptor(dangling, "<modDesc/>"));
    QVERIFY(QFileInfo(dangling).isSymLink());
    QVERIFY(!QFileInfo::exists(m_folder.filePath(u"nothing.zip"_s)));
}

// Each kind selects a branch that builds the archive in the test; the reason is a piece of the
// German message, so a refusal on other grounds does not pass.
void TestModArchive::hostileArchivesAreRefusedAndLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expectedReason");

    QTest::newRow("absolute path") << u"absolute"_s << u"absoluten Pfad"_s;
    QTest::newRow("parent folder") << u"dotdot"_s << u"\"..\""_s;
    QTest::newRow("parent folder with backslashes") << u"backslash"_s << u"\"..\""_s;
    QTest::newRow("encrypted entry") << u"encrypted"_s << u"verschlüsselt"_s;
    QTest::newRow("descriptor over the load limit") << u"large"_s << u"größer als 16 MiB"_s;
    QTest::newRow("descriptor packed more than 100:1") << u"ratio"_s << u"100:1"_s;
    QTest::newRow("central directory disagrees with a local header") << u"inconsistent"_s << u"Inhaltsverzeichnis"_s;
    QTest::newRow("more than 100,000 entries") << u"many"_s << u"100000 Einträge"_s;
    QTest::newRow("not an archive") << u"binary"_s << u"kein ZIP-Archiv"_s;
    QTest::newRow("larger than 2 GiB") << u"huge"_s << u"2 GiB"_s;
}

void TestModArchive::hostileArchivesAreRefusedAndLeftAlone()
{
    QFETCH(QString, kind);
    QFETCH(QString, expectedReason);
    const QString path = m_folder.filePath(u"FS15_Hostile_%1.zip"_s.arg(kind));
    const QByteArray descriptor = sample("fs15-mrlight.xml");
    const Entry descriptorEntry{"modDesc.xml", descriptor, true};

    if (kind == u"absolute"_s) {
        writeArchive(path, {descriptorEntry, {"/etc/cron.d/mod", "x", true}});
    } else if (kind == u"dotdot"_s) {
        // The first .. leaves scripts and the second leaves the archive's root, so the entry would
        // land outside the folder it is unpacked to.
        writeArchive(path, {descriptorEntry, {"scripts/../../outside.lua", "x", true}});
    } else if (kind == u"backslash"_s) {
        writeArchive(path, {descriptorEntry, {"scripts\\..\\..\\outside.lua", "x", true}});
    } else if (kind == u"encrypted"_s) {
        // The script is encrypted and the descriptor is not: one such entry is enough to refuse
        // the whole archive.
        writeArchive(path, {descriptorEntry, {"scripts/Mod.lua", "print(1)", true}}, "scripts/Mod.lua");
    } else if (kind == u"large"_s) {
        // 16 * 1024 * 1024 + 1 is 16777217 bytes, one over the limit. The entry is stored, so its
        // ratio is 1:1 and the ratio rule cannot be what refuses it.
        writeArchive(path, {{"modDesc.xml", QByteArray(16 * 1024 * 1024 + 1, ' '), false}});
    } else if (kind == u"ratio"_s) {
        // About 4 MiB stays under the size limit, while deflate packs a run of equal bytes far
        // beyond 100:1, so the ratio is what gets refused.
        writeArchive(path, {{"modDesc.xml", "<modDesc>" + QByteArray(4 * 1024 * 1024, ' ') + "</modDesc>", true}});
    } else if (kind == u"inconsistent"_s) {
        // The descriptor is the first entry, so its local header starts at byte 0 and the changed
        // letter makes the name there XodDesc.xml.
        writeArchive(path, {{"modDesc.xml", descriptor, false}});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // The local header's copy of the name starts at byte 30; the central directory keeps its own.
        bytes[30] = 'X';
        // readAll has left the position at the end; without going back the bytes would be
        // appended.
        file.seek(0);
        file.write(bytes);
    } else if (kind == u"many"_s) {
        QList<Entry> entries{descriptorEntry};
        // With the descriptor this makes 100001 entries, one more than allowed.
        for (int i = 0; i < 100000; ++i)
            entries << Entry{"e/" + QByteArray::number(i), {}, false};
        writeArchive(path, entries);
    } else if (kind == u"binary"_s) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray noise(4096, Qt::Uninitialized);
        // The fixed seed gives the same noise in every run.
        QRandomGenerator generator(7);
        for (char& byte : noise)
            byte = char(generator.bounded(256));
        file.write(noise);
    } else if (kind == u"huge"_s) {
        writeArchive(path, {descriptorEntry});
        // One byte over 2 GiB, 2147483649 in all. The file is only lengthened behind a valid
        // archive.
        QVERIFY(QFile::resize(path, qint64(2) * 1024 * 1024 * 1024 + 1));
    }
    // The huge file is left out here and in the later comparison, as reading it would take 2 GiB
    // of memory.
    const QByteArray before = kind == u"huge"_s ? QByteArray() : contents(path);

    // Saving must refuse for the same reason as reading, before it changes anything.
    for (const bool saving : {false, true}) {
        try {
            if (saving)
                ModArchive::writeDescriptor(path, "<modDesc/>");
            else
                ModArchive::readDescriptor(path);
            QFAIL(saving ? "a hostile archive was written" : "a hostile archive was read");
        } catch (const Error& error) {
            QVERIFY2(error.message().contains(path), qPrintable(error.message()));
            QVERIFY2(error.message().contains(expectedReason), qPrintable(error.message()));
        }
    }
    if (kind != u"huge"_s)
        QCOMPARE(contents(path), before);
    // A refused save may not leave a working file behind: no name may consist of the archive's
    // name, a dot and more.
    QCOMPARE(QDir(m_folder.path()).entryList({u"FS15_Hostile_%1.zip.*"_s.arg(kind)}, QDir::Files), QStringList());
}

// A child saves the descriptor over and over and is killed at a random moment each time: whatever
// moment the kill hits, the archive holds either the old or the new descriptor and every other
// entry as it was.
void TestModArchive::aKilledSaveLeavesTheOldArchiveWhole()
{
    const QString path = m_folder.filePath(u"FS15_Killed.zip"_s);
    QList<Entry> entries = modFiles;
    // Random bytes, stored, give every save 2 MiB more to carry over, which makes it likelier that
    // a kill lands in the middle of one.
    QByteArray bulk(2 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(11);
    for (char& byte : bulk)
        byte = char(generator.bounded(256));
    entries << Entry{"textures/bulk.dds", bulk, false};
    const QByteArray oldDescriptor = sample("fs15-soilmod.xml");
    const QByteArray newDescriptor = sample("fs15-mrlight.xml");
    writeArchive(path, QList<Entry>{{"modDesc.xml", oldDescriptor, true}} + entries);
    // The snapshot that the archive is compared with after every kill.
    const QList<StoredEntry> others = withoutDescriptor(storedEntries(path));

    for (int kill = 0; kill < 200; ++kill) {
        const pid_t child = fork();
        if (child == 0) {
            // The child leaves this loop only through the kill or a failed save. _exit ends it
            // without running the exit handlers or flushing the buffers it inherited from the test
            // program.
            for (;;) {
                try {
                    // Even rounds write the old descriptor and odd rounds the new one, so the
                    // content changes back and forth across the 200 rounds.
                    ModArchive::writeDescriptor(path, kill % 2 ? newDescriptor : oldDescriptor);
                } catch (...) {
                    _exit(3);
                }
            }
        }
        QVERIFY(child > 0);
        // Waits from 200 to 19999 microseconds, as the upper bound is excluded.
        usleep(useconds_t(generator.bounded(200, 20000)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Besides fetching the status, this makes sure the child is gone before the archive is
        // read.
        waitpid(child, &status, 0);
        // A save that threw ends the child with status 3 instead of a signal, so errors in the
        // child fail the test here.
        QVERIFY2(WIFSIGNALED(status), "the saving child ended by itself");

        const QByteArray descriptor = ModArchive::readDescriptor(path).bytes;
        // Both are right, since the kill may come before or after the new archive takes the old
        // one's place.
        QVERIFY2(descriptor == oldDescriptor || descriptor == newDescriptor, "the descriptor is neither old nor new");
        QCOMPARE(withoutDescriptor(storedEntries(path)), others);
    }
    // What the kills left beside the archive goes with the next save of a program started later.
    const QString form = m_folder.filePath(u"form.json"_s);
    QFile formFile(form);
    QVERIFY(formFile.open(QIODevice::WriteOnly) && formFile.write("{\"author\": \"Later\"}") > 0);
    formFile.close();
    // The copy's name has the same shape as a leftover's, and it is older than the program started
    // below. It must survive all the same, because it is a whole archive.
    const QString usersCopy = path + u".backup"_s;
    QVERIFY(QFile::copy(path, usersCopy));
    // Only files older than the program are taken, and the system tells a program's start to
    // within a hundredth of a second.
    QThread::msleep(50);
    QProcess later;
    // A separate process is needed: the leftovers have to be older than the program that clears
    // them away, and this test program is older than they are.
    later.start(QStringLiteral(FURROWQUILL_BIN_DIR "/furrowquill-cli"), {u"save"_s, u"--keep"_s, form, path});
    QVERIFY(later.waitForFinished(60000));
    QCOMPARE(later.exitCode(), 0);
    // A kill between the last byte and the rename can leave a whole archive, which stays as a
    // copy the user might have made would.
    QStringList left = QDir(m_folder.path()).entryList({u"FS15_Killed.zip.*"_s}, QDir::Files);
    // removeOne gives false if the name is not in the list, so this also proves that the user's
    // copy is still there.
    QVERIFY(left.removeOne(u"FS15_Killed.zip.backup"_s));
    // Whatever else remains must open as an archive with entries; a half-written file would fail.
    for (const QString& name : left)
        QVERIFY2(!ModArchive::entryNames(m_folder.filePath(name)).isEmpty(), qPrintable(name + u" is unfinished"_s));
    QCOMPARE(withoutDescriptor(storedEntries(path)), others);
}

void TestModArchive::archivesAreToldByTheirEnding_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("isArchive");
    QTest::newRow("zip") << u"mods/FS15_Tractor.zip"_s << true;
    // The ending is compared without regard to letter case. None of these paths has to exist, as
    // only the text is judged.
    QTest::newRow("upper-case ZIP") << u"FS15_Tractor.ZIP"_s << true;
    QTest::newRow("descriptor") << u"mods/FS15_Tractor/modDesc.xml"_s << false;
    QTest::newRow("zip in the middle") << u"FS15.zip.xml"_s << false;
}

void TestModArchive::archivesAreToldByTheirEnding()
{
    QFETCH(QString, path);
    QFETCH(bool, isArchive);
    QCOMPARE(ModArchive::isArchivePath(path), isArchive);
}

void TestModArchive::publishedModsOpenAndSaveAsTheirFilesDo_data()
{
    QTest::addColumn<QString>("sample");
    QTest::addColumn<bool>("deflated");
    // Reads the folder when the test runs, so a new sample is covered without a change here. Each
    // gives two rows, one for each way of packing the descriptor.
    for (const QString& name : QDir(QStringLiteral(FURROWQUILL_TEST_DATA "/samples")).entryList({u"*.xml"_s})) {
        QTest::addRow("%s, deflated", qPrintable(name)) << name << true;
        QTest::addRow("%s, stored", qPrintable(name)) << name << false;
    }
}

// Open and Save of a mod archive give what Open and Save of its descriptor as a file give, and
// every other entry stays as it was.
void TestModArchive::publishedModsOpenAndSaveAsTheirFilesDo()
{
    QFETCH(QString, sample);
    QFETCH(bool, deflated);
    // The fetched variable hides the function sample in this scope, hence the full path.
    const QByteArray descriptor = contents(QStringLiteral(FURROWQUILL_TEST_DATA "/samples/") + sample);
    QTemporaryDir folder;
    const QString file = folder.filePath(u"modDesc.xml"_s);
    QFile written(file);
    QVERIFY(written.open(QIODevice::WriteOnly) && written.write(descriptor) == descriptor.size());
    written.close();
    const QString archive = folder.filePath(u"FS15_Sample.zip"_s);
    QList<Entry> entries = modFiles;
    entries.insert(1, {"modDesc.xml", descriptor, deflated});
    writeArchive(archive, entries);
    const QList<StoredEntry> othersBefore = withoutDescriptor(storedEntries(archive));

    // Two separate programs, so that neither open can affect the other's workspace.
    Program fromFile;
    Program fromArchive;
    const QString fileProblem = fromFile.open(file);
    const QString archiveProblem = fromArchive.open(archive);
    // Both must fail or succeed alike, and the message may differ only in the place it names: the
    // archive and the entry instead of the file. If both opened, two empty texts are compared.
    QCOMPARE(archiveProblem, QString(fileProblem).replace(file, archive + u" › modDesc.xml"_s));
    QCOMPARE(FormJson::toJson(fromArchive.workspace.fields), FormJson::toJson(fromFile.workspace.fields));
    QCOMPARE(fromArchive.workspace.currentFileName, archive);
    QCOMPARE(DocumentCommands::location(fromArchive.workspace), archive + u" › modDesc.xml"_s);
    // A sample the program refuses has nothing to save; its refusal has been compared above.
    if (!fileProblem.isEmpty())
        return;

    // Asked before the saves, while both workspaces are still as Open left them.
    QCOMPARE(DocumentCommands::elementsSaveWouldRemove(fromArchive.workspace),
             DocumentCommands::elementsSaveWouldRemove(fromFile.workspace));
    DocumentCommands::SaveTo(fromFile.workspace, file, Extra::OtherElements::Keep);
    DocumentCommands::SaveTo(fromArchive.workspace, archive, Extra::OtherElements::Keep);
    // The entry must equal the saved file byte for byte, so line ends and encoding count too.
    QCOMPARE(ModArchive::readDescriptor(archive).bytes, contents(file));
    QCOMPARE(withoutDescriptor(storedEntries(archive)), othersBefore);
}

// Starts a QCoreApplication without a display, which is enough for the workspace and settings used
// here.
QTEST_GUILESS_MAIN(TestModArchive)
#include "tst_modarchive.moc"
