/*
 * Checks how mod archives (ZIP files with a modDesc.xml at their root) are read and rewritten, by
 * building real archives on disk and comparing them before and after. Helpers write archives with
 * libzip directly, damage them byte by byte where libzip would not, and list their entries as
 * stored, so the code under test is measured against a second reader. Each test then calls
 * ModArchive, or DocumentCommands above it, and compares bytes, file attributes or German error
 * texts. The tests share one temporary folder and keep apart by file name.
 */
#include "base/Error.h"
#include "base/FileName.h"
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
#include <cstring>
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

using namespace Qt::StringLiterals;

namespace {

// Gives the whole file. One that cannot be opened ends the run through qFatal, because Qt Test's
// checks return without a value and so do not fit a function that returns one.
QByteArray contents(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

QByteArray sample(const char* name)
{
    return contents(QStringLiteral(FURROWQUILL_TEST_DATA "/samples/") + QString::fromLatin1(name));
}

// One file to be put into a test archive, with its content unpacked. It is packed with deflate
// unless said otherwise.
struct Entry {
    QByteArray name;
    QByteArray bytes;
    bool deflated = true;
};

// Builds an archive with libzip itself, each entry stored or deflated as asked; the first entry
// with Unix attributes `firstMode` when given, the archive with `comment`.
void writeArchive(const QString& path, const QList<Entry>& entries, const char* encryptedEntry = nullptr,
                  mode_t firstMode = 0, const QByteArray& comment = {})
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    QVERIFY(archive);
    for (const Entry& entry : entries) {
        // The last argument, 0, leaves the buffer with the caller: libzip reads it only when the
        // archive is closed, so `entries` has to stay alive and unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, entry.bytes.constData(), zip_uint64_t(entry.bytes.size()), 0);
        // Once added, the source belongs to the archive and is not freed here.
        const zip_int64_t index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_UTF_8);
        QVERIFY(index >= 0);
        QCOMPARE(
            zip_set_file_compression(archive, zip_uint64_t(index), entry.deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0),
            0);
        // Encrypts the content of this one entry. Its name stays readable in the archive's
        // directory.
        if (encryptedEntry && entry.name == encryptedEntry)
            QCOMPARE(zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_AES_256, "secret"), 0);
        // Unix attributes sit in the upper 16 bits of the field. A symbolic link, S_IFLNK | 0777,
        // is 0xA1FF and is handed over as 0xA1FF0000.
        if (firstMode && index == 0)
            QCOMPARE(zip_file_set_external_attributes(archive, 0, 0, ZIP_OPSYS_UNIX, zip_uint32_t(firstMode) << 16), 0);
    }
    if (!comment.isEmpty())
        QCOMPARE(zip_set_archive_comment(archive, comment.constData(), zip_uint16_t(comment.size())), 0);
    // Nothing reaches the disk before this call, which packs the entries and writes the archive.
    QCOMPARE(zip_close(archive), 0);
}

// Overwrites every occurrence of `before` in place. Both texts must have the same length: the file
// is not shortened afterwards, and the offsets inside a ZIP file would no longer fit. An entry's
// name or checksum stands in its local header and in the central directory, so both copies change
// together.
void replaceInFile(const QString& path, const QByteArray& before, const QByteArray& after)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        qFatal("cannot change %s", qPrintable(path));
    const QByteArray bytes = file.readAll().replace(before, after);
    file.seek(0);
    file.write(bytes);
}

// What lies beside `file` in its folder: everything whose name holds the file's name, but the file.
QStringList besides(const QString& file)
{
    const QFileInfo info(file);
    // For FS15_Killed.zip the filter is *FS15_Killed.zip*, which finds leftovers with something
    // before or after the name. Hidden files are listed too, since a temporary file may begin with
    // a dot.
    QStringList names =
        QDir(info.path())
            .entryList({u"*"_s + info.fileName() + u"*"_s}, QDir::AllEntries | QDir::Hidden | QDir::System);
    names.removeOne(info.fileName());
    return names;
}

// The Unix kind and permission bits of the entry at `index`.
mode_t entryMode(const QString& path, zip_uint64_t index)
{
    // An archive that cannot be opened, or an entry without Unix attributes, gives 0, which equals
    // none of the modes the tests expect.
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive)
        return 0;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(archive, index, 0, &system, &attributes);
    zip_discard(archive);
    // Undoes the shift of writeArchive: 0x81A40000 becomes 0x81A4, which is S_IFREG | 0644.
    return system == ZIP_OPSYS_UNIX ? mode_t(attributes >> 16) : 0;
}

// What identifies an entry byte for byte: its name, method, CRC and compressed data as stored.
struct StoredEntry {
    QString name;
    int method = 0;
    // The checksum of the unpacked content. Compared together with the packed bytes, it also shows
    // an entry that was unpacked and packed anew with a different result.
    quint32 crc = 0;
    QByteArray compressed;
    bool operator==(const StoredEntry&) const = default;
};

// Lists the entries in archive order. An archive that cannot be opened, or that libzip's
// consistency check rejects, gives an empty list, so a comparison with the entries noted earlier
// fails instead of passing unnoticed.
QList<StoredEntry> storedEntries(const QString& path)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive)
        return {};
    QList<StoredEntry> entries;
    for (zip_int64_t index = 0; index < zip_get_num_entries(archive, 0); ++index) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(index), 0, &stat);
        // ZIP_FL_COMPRESSED hands out the bytes as they lie in the archive, without unpacking
        // them; hence the buffer has the packed size.
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(index), ZIP_FL_COMPRESSED);
        QByteArray compressed(qsizetype(stat.comp_size), Qt::Uninitialized);
        if (file) {
            zip_fread(file, compressed.data(), stat.comp_size);
            zip_fclose(file);
        }
        entries << StoredEntry{QString::fromUtf8(stat.name), stat.comp_method, stat.crc, compressed};
    }
    zip_discard(archive);
    return entries;
}

// Works on its own copy of the list and drops every entry with the descriptor's name in any letter
// case, so a doubled descriptor has to be caught by comparing the sizes.
QList<StoredEntry> withoutDescriptor(QList<StoredEntry> entries)
{
    entries.removeIf(
        [](const StoredEntry& entry) { return entry.name.compare("moddesc.xml"_L1, Qt::CaseInsensitive) == 0; });
    return entries;
}

// The program after start: the shipped data folder read, a new descriptor.
struct Program {
    Program() : settings(shippedDataFolder().settingsFile())
    {
        // Both members are constructed by now, and the workspace is filled before the new
        // descriptor is made in it.
        DocumentCommands::fillAtStart(workspace, settings, shippedDataFolder());
        DocumentCommands::newDescriptor(workspace, settings, shippedDataFolder());
    }

    // Opens `path` as Open does; the reader's message, or nothing.
    QString open(const QString& path)
    {
        // Only Error becomes a message. Any other exception passes through and fails the test.
        try {
            DocumentCommands::openDescriptor(workspace, settings, shippedDataFolder(), path);
        } catch (const Error& error) {
            return error.message();
        }
        return {};
    }

    SettingsStore settings;
    Workspace workspace;
};

// The neighbours of the descriptor in most archives here, stored and deflated ones mixed. No
// descriptor is among them, so each test chooses its place, or leaves it out.
const QList<Entry> modFiles = {
    {"icon_mod.dds", QByteArray(5000, '\x7f'), false},
    {"scripts/Mod.lua", "-- a script\nprint('hello')\n", true},
    {"store_mod.png", QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(3000, 'p'), false},
    {"l10n/de.xml", QByteArray(4000, 'x'), true},
};

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data is not
// a test: it supplies the rows for the slot of the same name, which then runs once for each row.
class TestModArchive : public QObject {
    Q_OBJECT

private slots:
    void theDescriptorIsFoundAtTheRoot_data();
    void theDescriptorIsFoundAtTheRoot();
    void anArchiveWithoutDescriptorAtTheRootIsRefused();
    void savingKeepsEveryOtherEntryByteForByte_data();
    void savingKeepsEveryOtherEntryByteForByte();
    void savingCreatesAMissingArchive();
    void savingKeepsTheArchivesPermissionsOwnerAndGroup();
    void whatSaveWritesOpenReads_data();
    void whatSaveWritesOpenReads();
    void archiveNamesAreTheSystemsBytes();
    void savingThroughALinkKeepsTheLink();
    void hostileArchivesAreRefusedAndLeftAlone_data();
    void hostileArchivesAreRefusedAndLeftAlone();
    void aKilledSaveLeavesTheOldArchiveWhole();
    void archivesAreToldByTheirEnding_data();
    void publishedModsOpenAndSaveAsTheirFilesDo_data();
    void publishedModsOpenAndSaveAsTheirFilesDo();
    void archivesAreToldByTheirEnding();
    void everyEntryReadsAsWrittenInAnyOrder();
    void aDamagedEntryIsRefusedWhenReadWhole_data();
    void aDamagedEntryIsRefusedWhenReadWhole();

private:
    // Lives as long as the test object, so files of one test are still there in the next. Tests
    // therefore use names of their own, and rows that reuse a name write the archive anew, which
    // truncates the old one.
    QTemporaryDir m_folder;
};

void TestModArchive::theDescriptorIsFoundAtTheRoot_data()
{
    // The rows vary what the search must not depend on: the place of the entry, its packing and
    // the letter case of its name.
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<QString>("expectedName");

    const QByteArray descriptor = sample("fs15-mrlight.xml");
    QTest::newRow("exact name, deflated")
        << (QList<Entry>{{"modDesc.xml", descriptor, true}} + modFiles) << u"modDesc.xml"_s;
    QTest::newRow("exact name, stored, after other entries")
        << (modFiles + QList<Entry>{{"modDesc.xml", descriptor, false}}) << u"modDesc.xml"_s;
    QTest::newRow("other letter case") << (modFiles + QList<Entry>{{"moddesc.xml", descriptor, true}})
                                       << u"moddesc.xml"_s;
}

void TestModArchive::theDescriptorIsFoundAtTheRoot()
{
    QFETCH(QList<Entry>, entries);
    QFETCH(QString, expectedName);
    const QString path = m_folder.filePath(u"FS15_Found.zip"_s);
    writeArchive(path, entries);

    const ModArchive::DescriptorEntry found = ModArchive::readDescriptor(path);
    // The name comes back as the archive spells it, so the last row expects moddesc.xml and not
    // the usual modDesc.xml.
    QCOMPARE(found.entryName, expectedName);
    QCOMPARE(found.bytes, sample("fs15-mrlight.xml"));
}

void TestModArchive::anArchiveWithoutDescriptorAtTheRootIsRefused()
{
    const QString path = m_folder.filePath(u"FS15_Nested.zip"_s);
    // The whole mod lies one folder too deep here. Such a descriptor does not count, and the
    // message has to name both the archive and the file that was looked for.
    writeArchive(path, QList<Entry>{{"FS15_Nested/modDesc.xml", sample("fs15-mrlight.xml"), true}} + modFiles);
    try {
        ModArchive::readDescriptor(path);
        QFAIL("an archive without a descriptor at its root was read");
    } catch (const Error& error) {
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
    // Puts the descriptor at index 2, between scripts/Mod.lua and store_mod.png, so that entries
    // lie on both sides of it and a change of order would show.
    entries.insert(2, {"modDesc.xml", sample(sampleName.constData()), true});
    writeArchive(path, entries);
    // Has to be read before the save, which replaces the archive under the same path.
    const QList<StoredEntry> before = storedEntries(path);

    const QByteArray newDescriptor = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<modDesc descVersion=\"23\"/>\r\n";
    ModArchive::replaceDescriptorEntry(path, newDescriptor);

    const QList<StoredEntry> after = storedEntries(path);
    // withoutDescriptor hides how many descriptors there are; equal sizes show that the old one
    // was replaced and no second one added.
    QCOMPARE(after.size(), before.size());
    QCOMPARE(withoutDescriptor(after), withoutDescriptor(before));
    // The new descriptor takes the place of the old one instead of moving to the end.
    QCOMPARE(after.at(2).name, u"modDesc.xml"_s);
    QCOMPARE(ModArchive::readDescriptor(path).bytes, newDescriptor);
}

void TestModArchive::savingCreatesAMissingArchive()
{
    const QString path = m_folder.filePath(u"FS15_New.zip"_s);
    // Makes sure the path is free; a file that is not there is no problem.
    QFile::remove(path);
    ModArchive::replaceDescriptorEntry(path, "<modDesc/>");
    QCOMPARE(ModArchive::entryNames(path), QStringList{u"modDesc.xml"_s});
    QCOMPARE(ModArchive::readDescriptor(path).bytes, QByteArray("<modDesc/>"));
    // A new entry carries the attributes of a regular file, readable by all and writable by its
    // owner.
    QCOMPARE(entryMode(path, 0), mode_t(S_IFREG | 0644));

    // A descriptor added to an archive that had none is such a file too.
    const QString without = m_folder.filePath(u"FS15_Without.zip"_s);
    writeArchive(without, modFiles);
    ModArchive::replaceDescriptorEntry(without, "<modDesc/>");
    QCOMPARE(ModArchive::entryNames(without).last(), u"modDesc.xml"_s);
    // The four entries of modFiles take the indexes 0 to 3, so the added descriptor is at index 4.
    QCOMPARE(entryMode(without, zip_uint64_t(modFiles.size())), mode_t(S_IFREG | 0644));
}

void TestModArchive::savingKeepsTheArchivesPermissionsOwnerAndGroup()
{
    const QString path = m_folder.filePath(u"FS15_Mode.zip"_s);
    const QByteArray native = QFile::encodeName(path);
    writeArchive(path, QList<Entry>{{"modDesc.xml", "<modDesc/>", true}});
    // 0640 is not what a new file gets under the common umask of 022, so a save that forgot the
    // permissions would show.
    QCOMPARE(::chmod(native.constData(), 0640), 0);
    const bool root = ::geteuid() == 0;
    const passwd* nobody = ::getpwnam("nobody");
    // Only root may give a file to another user. With nobody as the owner, a file newly made by
    // this process would differ from the old one unless the save sets the owner again.
    if (root && nobody)
        QCOMPARE(::chown(native.constData(), nobody->pw_uid, nobody->pw_gid), 0);
    struct stat before, after;
    QCOMPARE(::stat(native.constData(), &before), 0);
    ModArchive::replaceDescriptorEntry(path, "<modDesc descVersion=\"23\"/>");
    QCOMPARE(::stat(native.constData(), &after), 0);
    // Another inode number shows that the save put a new file in place of the old one. That is why
    // permissions, owner and group have to be carried over at all.
    QVERIFY(after.st_ino != before.st_ino);
    // The mask removes the bits for the kind of file and keeps the permissions with the set-id and
    // sticky bits.
    QCOMPARE(after.st_mode & 07777, mode_t(0640));
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    // Stands last so that the checks above run for every user. Only the part about a foreign owner
    // counts as skipped.
    if (!root || !nobody)
        QSKIP("Not root, or no user nobody: the owner was our own, so keeping another's was not shown.");
}

void TestModArchive::whatSaveWritesOpenReads_data()
{
    QTest::addColumn<QByteArray>("descriptor");
    // Deflate packs this to a few KiB. A reader that refused entries merely for a high packing
    // ratio would reject what the save itself wrote.
    const QByteArray blanks = "<modDesc>" + QByteArray(4 * 1024 * 1024, ' ') + "</modDesc>";
    QTest::newRow("4 MiB of blanks, packed about 1000:1") << blanks;
    QByteArray text = "<modDesc><description>";
    const QByteArray end = "</description></modDesc>";
    // The phrase takes 18 bytes in UTF-8, where ä needs two. With 22 bytes before and 24 after,
    // 932065 phrases give exactly 16777216 bytes, or 16 MiB. For a phrase of another length the
    // last one could overshoot, which the truncation below cuts off.
    while (text.size() + end.size() < 16 * 1024 * 1024)
        text += "Ein Mähdrescher. ";
    text.truncate(16 * 1024 * 1024 - end.size());
    // Exactly at the limit and still to be read; one byte more is refused, as the row for an
    // oversized descriptor shows.
    QTest::newRow("16 MiB of a repeated text, the load limit") << text + end;
}

void TestModArchive::whatSaveWritesOpenReads()
{
    QFETCH(QByteArray, descriptor);
    const QString path = m_folder.filePath(u"FS15_Packed.zip"_s);
    writeArchive(path, modFiles);
    // The first save adds a descriptor to an archive without one; the second, below, replaces the
    // strongly packed entry that the first has written.
    ModArchive::replaceDescriptorEntry(path, descriptor);
    QCOMPARE(ModArchive::readDescriptor(path).bytes, descriptor);
    ModArchive::replaceDescriptorEntry(path, descriptor);
    QCOMPARE(ModArchive::readDescriptor(path).bytes, descriptor);
}

void TestModArchive::archiveNamesAreTheSystemsBytes()
{
    QTemporaryDir folder;
    const QByteArray name = "FS15_M\xfchle.zip"; // a Latin-1 "ü", no UTF-8
    // Joins the raw bytes first and decodes the whole path once, so the name gets to ModArchive in
    // the form FileName uses for bytes that are not UTF-8.
    const QString path = FileName::decode(QFile::encodeName(folder.path()) + '/' + name);
    ModArchive::replaceDescriptorEntry(path, "<modDesc/>");
    QCOMPARE(ModArchive::readDescriptor(path).bytes, QByteArray("<modDesc/>"));
    ModArchive::replaceDescriptorEntry(path, "<modDesc descVersion=\"23\"/>");
    QCOMPARE(ModArchive::readDescriptor(path).bytes, QByteArray("<modDesc descVersion=\"23\"/>"));
    QList<QByteArray> names;
    // Reads the folder with the system's own calls to compare names as bytes, without any decoding
    // in between.
    DIR* entries = ::opendir(QFile::encodeName(folder.path()).constData());
    QVERIFY(entries);
    while (const dirent* entry = ::readdir(entries)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names << QByteArray(entry->d_name);
    }
    ::closedir(entries);
    // One name with the very same bytes: the second save found the file of the first, and neither
    // left anything beside it.
    QCOMPARE(names, QList<QByteArray>{name});
}

void TestModArchive::savingThroughALinkKeepsTheLink()
{
    const QString path = m_folder.filePath(u"FS15_Linked.zip"_s);
    const QString link = m_folder.filePath(u"FS15_Link.zip"_s);
    writeArchive(path, QList<Entry>{{"modDesc.xml", "<modDesc/>", true}});
    QVERIFY(QFile::link(path, link));
    ModArchive::replaceDescriptorEntry(link, "<modDesc descVersion=\"23\"/>");
    QVERIFY(QFileInfo(link).isSymLink());
    // Read through the real path, not the link, which proves that the target itself got the new
    // descriptor.
    QCOMPARE(ModArchive::readDescriptor(path).bytes, QByteArray("<modDesc descVersion=\"23\"/>"));

    const QString dangling = m_folder.filePath(u"FS15_Dangling.zip"_s);
    QVERIFY(QFile::link(m_folder.filePath(u"nothing.zip"_s), dangling));
    // A link that leads nowhere is refused. The save neither creates the missing target nor puts
    // an archive in place of the link, as the two checks below show.
    QVERIFY_THROWS_EXCEPTION(Error, ModArchive::replaceDescriptorEntry(dangling, "<modDesc/>"));
    QVERIFY(QFileInfo(dangling).isSymLink());
    QVERIFY(!QFileInfo::exists(m_folder.filePath(u"nothing.zip"_s)));
}

void TestModArchive::hostileArchivesAreRefusedAndLeftAlone_data()
{
    // `kind` selects how the test builds the archive and becomes part of its file name.
    // `expectedReason` is a piece of the German message, so an archive refused for some other
    // reason fails the row.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expectedReason");

    QTest::newRow("absolute path") << u"absolute"_s << u"absoluten Pfad"_s;
    QTest::newRow("parent folder") << u"dotdot"_s << u"\"..\""_s;
    QTest::newRow("parent folder with backslashes") << u"backslash"_s << u"\"..\""_s;
    QTest::newRow("encrypted entry") << u"encrypted"_s << u"verschlüsselt"_s;
    QTest::newRow("descriptor over the load limit") << u"large"_s << u"größer als 16 MiB"_s;
    QTest::newRow("two entries of one name") << u"duplicate"_s << u"denselben Namen"_s;
    QTest::newRow("descriptors differing in letter case") << u"case twins"_s << u"Groß- und Kleinschreibung"_s;
    QTest::newRow("descriptor is a symbolic link") << u"link"_s << u"symbolische Verknüpfung, keine Datei"_s;
    QTest::newRow("descriptor is a folder") << u"folder"_s << u"ein Ordner, keine Datei"_s;
    QTest::newRow("second end record hidden in the comment") << u"second end"_s << u"zweites Ende"_s;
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
        // From scripts, the first \"..\" leads back to the root of the archive and the second one
        // out of it.
        writeArchive(path, {descriptorEntry, {"scripts/../../outside.lua", "x", true}});
    } else if (kind == u"backslash"_s) {
        // The same path with the separator of Windows, which a check that splits names only at
        // slashes would take for one harmless name.
        writeArchive(path, {descriptorEntry, {"scripts\\..\\..\\outside.lua", "x", true}});
    } else if (kind == u"encrypted"_s) {
        // Not the descriptor but a script is encrypted: one such entry is enough to refuse the
        // whole archive, even for reading the descriptor.
        writeArchive(path, {descriptorEntry, {"scripts/Mod.lua", "print(1)", true}}, "scripts/Mod.lua");
    } else if (kind == u"large"_s) {
        // 16777217 bytes, one more than the limit. Stored, so the entry is as large in the archive
        // as unpacked.
        writeArchive(path, {{"modDesc.xml", QByteArray(16 * 1024 * 1024 + 1, ' '), false}});
    } else if (kind == u"duplicate"_s) {
        // libzip writes no two entries of one name; the second name is changed in the written bytes.
        writeArchive(path, {descriptorEntry, {"modDesc.xmX", "<modDesc/>", true}});
        // Both names have 11 bytes, so every offset stays right, and the checksums cover only the
        // contents. The duplicate name is the only thing wrong with the archive.
        replaceInFile(path, "modDesc.xmX", "modDesc.xml");
    } else if (kind == u"case twins"_s) {
        writeArchive(path, {descriptorEntry, {"MODDESC.XML", "<modDesc/>", true}});
    } else if (kind == u"link"_s || kind == u"folder"_s) {
        // The content is the ordinary descriptor; only the kind in the Unix attributes says link
        // or folder.
        writeArchive(path, {descriptorEntry}, nullptr, kind == u"link"_s ? S_IFLNK | 0777 : S_IFDIR | 0755);
    } else if (kind == u"second end"_s) {
        // The comment holds an end record of an empty archive that ends where the file ends.
        // libzip writes no such comment; it is put in place of one of the same length.
        writeArchive(path, {descriptorEntry}, nullptr, 0, QByteArray(22, '#'));
        replaceInFile(path, QByteArray(22, '#'), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    } else if (kind == u"inconsistent"_s) {
        writeArchive(path, {{"modDesc.xml", descriptor, false}});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // The local header's copy of the name starts at byte 30; the central directory keeps its own.
        bytes[30] = 'X';
        file.seek(0);
        file.write(bytes);
    } else if (kind == u"many"_s) {
        // With the descriptor this makes 100001 entries, one over the limit. More than 65535
        // entries also need the Zip64 form of the end record.
        QList<Entry> entries{descriptorEntry};
        for (int i = 0; i < 100000; ++i)
            entries << Entry{"e/" + QByteArray::number(i), {}, false};
        writeArchive(path, entries);
    } else if (kind == u"binary"_s) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray noise(4096, Qt::Uninitialized);
        // A fixed seed gives the same noise in every run, so a failure can be repeated.
        QRandomGenerator generator(7);
        for (char& byte : noise)
            byte = char(generator.bounded(256));
        file.write(noise);
    } else if (kind == u"huge"_s) {
        writeArchive(path, {descriptorEntry});
        // Grows the file to 2147483649 bytes, one more than 2 GiB. File systems with sparse files
        // need hardly any space for it.
        QVERIFY(QFile::resize(path, qint64(2) * 1024 * 1024 * 1024 + 1));
    }
    // The huge file is not read into memory; for that row only the refusal and the absence of
    // leftovers are checked.
    const QByteArray before = kind == u"huge"_s ? QByteArray() : contents(path);

    // Reading and saving must both refuse, and for the same reason. Otherwise a save could rewrite
    // an archive that Open would not accept.
    for (const bool saving : {false, true}) {
        try {
            if (saving)
                ModArchive::replaceDescriptorEntry(path, "<modDesc/>");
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
    // A refused save leaves no temporary file behind either.
    QCOMPARE(besides(path), QStringList());
}

// A child saves the descriptor over and over and is killed at a random moment each time: whatever
// moment the kill hits, the archive holds either the old or the new descriptor and every other
// entry as it was.
void TestModArchive::aKilledSaveLeavesTheOldArchiveWhole()
{
    const QString path = m_folder.filePath(u"FS15_Killed.zip"_s);
    QList<Entry> entries = modFiles;
    // Random bytes, stored unpacked, make each save copy 4 MiB. That takes long enough for many of
    // the kills to fall into the middle of a save.
    QByteArray bulk(4 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(11);
    for (char& byte : bulk)
        byte = char(generator.bounded(256));
    entries << Entry{"textures/bulk.dds", bulk, false};
    const QByteArray oldDescriptor = sample("fs15-soilmod.xml");
    const QByteArray newDescriptor = sample("fs15-mrlight.xml");
    writeArchive(path, QList<Entry>{{"modDesc.xml", oldDescriptor, true}} + entries);
    const QList<StoredEntry> others = withoutDescriptor(storedEntries(path));

    // Even rounds write the old descriptor and odd ones the new, so the content keeps changing
    // between rounds. The counter hides the system call of the same name, which is why that is
    // called with `::` below.
    for (int kill = 0; kill < 200; ++kill) {
        const pid_t child = fork();
        if (child == 0) {
            for (;;) {
                try {
                    ModArchive::replaceDescriptorEntry(path, kill % 2 ? newDescriptor : oldDescriptor);
                } catch (...) {
                    // Leaves without running the exit handlers and flushing the buffers that the
                    // child inherited from the test. A child that ends this way was not killed by
                    // a signal, which the parent's check reports as a failure.
                    _exit(3);
                }
            }
        }
        QVERIFY(child > 0);
        // Waits from 200 to 19999 microseconds, as the upper bound is excluded.
        usleep(useconds_t(generator.bounded(200, 20000)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so nothing writes to the folder any more while the
        // archive is examined.
        waitpid(child, &status, 0);
        QVERIFY2(WIFSIGNALED(status), "the saving child ended by itself");

        const QByteArray descriptor = ModArchive::readDescriptor(path).bytes;
        QVERIFY2(descriptor == oldDescriptor || descriptor == newDescriptor, "the descriptor is neither old nor new");
        // storedEntries opens with the consistency check, so a half-written archive would give an
        // empty list and fail here.
        QCOMPARE(withoutDescriptor(storedEntries(path)), others);
    }
    // What the kills left beside the archive, a whole archive among it when a kill came between
    // the last byte and the rename, goes with the next save; a copy the user made stays.
    const QString form = m_folder.filePath(u"form.json"_s);
    QFile formFile(form);
    QVERIFY(formFile.open(QIODevice::WriteOnly) && formFile.write("{\"author\": \"Later\"}") > 0);
    formFile.close();
    // The copy's name also begins with the archive's full name. Cleaning up by that beginning
    // alone would delete it.
    const QString usersCopy = path + u".backup"_s;
    QVERIFY(QFile::copy(path, usersCopy));
    QProcess later;
    // The next save runs in a process of its own, through the command line program, as it would
    // after a real crash.
    later.start(QStringLiteral(FURROWQUILL_BIN_DIR "/furrowquill-cli"), {u"save"_s, u"--keep"_s, form, path});
    QVERIFY(later.waitForFinished(60000));
    QCOMPARE(later.exitCode(), 0);
    // Of everything whose name holds the archive's name, only the user's copy is left.
    QCOMPARE(besides(path), QStringList{u"FS15_Killed.zip.backup"_s});
    QCOMPARE(withoutDescriptor(storedEntries(path)), others);
}

void TestModArchive::archivesAreToldByTheirEnding_data()
{
    // None of these paths is created by the test: the answer has to come from the name alone.
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("isArchive");
    QTest::newRow("zip") << u"mods/FS15_Tractor.zip"_s << true;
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
    // Takes every sample in the folder, so a new sample file is tested without a change here.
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
    // The fetched column `sample` hides the helper function of that name, so the path is put
    // together here.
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

    Program fromFile;
    Program fromArchive;
    const QString fileProblem = fromFile.open(file);
    const QString archiveProblem = fromArchive.open(archive);
    // Both ways must fail with the same message or both succeed. Where the message for the file
    // names its path, the one for the archive has the archive, an arrow and the entry's name.
    QCOMPARE(archiveProblem, QString(fileProblem).replace(file, archive + u" › modDesc.xml"_s));
    QCOMPARE(FormJson::toJson(fromArchive.workspace.fields), FormJson::toJson(fromFile.workspace.fields));
    // A file that cannot be opened leaves a new form with no current file.
    if (!fileProblem.isEmpty()) {
        // The failed open must not leave the archive as the current file, or a later save could
        // write the empty form into it.
        QCOMPARE(fromArchive.workspace.currentFileName, QString());
        return;
    }
    QCOMPARE(fromArchive.workspace.currentFileName, archive);
    QCOMPARE(DocumentCommands::location(fromArchive.workspace), archive + u" › modDesc.xml"_s);

    QCOMPARE(DocumentCommands::elementsSaveWouldRemove(fromArchive.workspace),
             DocumentCommands::elementsSaveWouldRemove(fromFile.workspace));
    DocumentCommands::saveTo(fromFile.workspace, file, Extra::OtherElements::Keep);
    DocumentCommands::saveTo(fromArchive.workspace, archive, Extra::OtherElements::Keep);
    // The descriptor saved into the archive has the same bytes as the one saved as a file.
    QCOMPARE(ModArchive::readDescriptor(archive).bytes, contents(file));
    QCOMPARE(withoutDescriptor(storedEntries(archive)), othersBefore);
}

namespace {

// Entries of sizes about the pieces the archive is read in, stored and packed in turn, each of
// bytes of its own.
QList<Entry> entriesOfManySizes()
{
    // The fixed seed makes the contents the same in every run, while each entry gets other bytes,
    // so mixed-up entries do not pass.
    QRandomGenerator generator(5);
    QList<Entry> entries{{"modDesc.xml", "<modDesc/>", true}};
    bool deflated = false;
    // Sizes just below, at and above 4096 bytes, then larger ones. The descriptor has index 0, so
    // these get the indexes 1 to 8: 70000 bytes is entry 7, stored, and 2097155 bytes is entry 8,
    // deflated.
    for (const qsizetype size : {0, 1, 4095, 4096, 4097, 8192, 70000, 2 * 1024 * 1024 + 3}) {
        QByteArray bytes(size, Qt::Uninitialized);
        // Only four different values carry two bits per byte, so deflate can bring such data down
        // to about a quarter.
        for (char& byte : bytes)
            byte = char(generator.bounded(deflated ? 4 : 256)); // packed ones can be packed
        entries.append({"entry" + QByteArray::number(size) + ".bin", bytes, deflated});
        deflated = !deflated;
    }
    return entries;
}

} // namespace

// Read whole, in part, again and out of their order, the entries give the bytes written.
void TestModArchive::everyEntryReadsAsWrittenInAnyOrder()
{
    const QString path = m_folder.filePath(u"FS15_Sizes.zip"_s);
    const QList<Entry> entries = entriesOfManySizes();
    writeArchive(path, entries);
    // One reader serves all the reads below, so anything it keeps from one read to the next is put
    // to the test.
    const ModArchive::Reader reader(path);
    QCOMPARE(reader.names().size(), entries.size());
    const qint64 whole = qint64(16) * 1024 * 1024;
    // Jumps backwards and forwards, reads entry 7 twice in a row, and comes back to 8 and 4 after
    // others were read.
    for (const qsizetype index : {8, 1, 7, 7, 2, 6, 3, 5, 4, 0, 8, 4}) {
        QCOMPARE(reader.names().at(index).toUtf8(), entries.at(index).name);
        QCOMPARE(reader.read(index, whole), entries.at(index).bytes);
    }
    // The second argument is the most bytes wanted, not the size of the entry. 5000 ends in the
    // middle of the stored entry 7.
    QCOMPARE(reader.read(7, 5000), entries.at(7).bytes.first(5000));
    QCOMPARE(reader.read(8, 4096), entries.at(8).bytes.first(4096));
    // After the partial read above, a whole read has to start again at the first byte.
    QCOMPARE(reader.read(8, whole), entries.at(8).bytes);
}

namespace {

quint32 crcOfEntry(const QString& path, const char* name)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    zip_stat_t stat;
    zip_stat_init(&stat);
    // Without an archive the lookup is not tried, and both failures end in the one message below.
    const bool found = archive && zip_stat(archive, name, 0, &stat) == 0;
    if (archive)
        zip_discard(archive);
    if (!found)
        qFatal("no entry %s in %s", name, qPrintable(path));
    return stat.crc;
}

// ZIP headers hold numbers with the lowest byte first: 0x12345678 becomes 78 56 34 12.
QByteArray littleEndian(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xffu);
    return bytes;
}

} // namespace

void TestModArchive::aDamagedEntryIsRefusedWhenReadWhole_data()
{
    QTest::addColumn<bool>("deflated");

    QTest::newRow("stored") << false;
    QTest::newRow("deflated") << true;
}

// One byte of a picture changed inside the archive: its checksum no longer fits, which a reader
// of the whole entry must tell, while the part before the damage still reads as written.
void TestModArchive::aDamagedEntryIsRefusedWhenReadWhole()
{
    QFETCH(bool, deflated);
    const QString path = m_folder.filePath(u"FS15_Damaged.zip"_s);
    // 128 bytes of header, 20000 of filling and 7 at the end. The last part is unique, so
    // replaceInFile can find it, and lies far behind the first 128 bytes.
    const QByteArray picture = "DDS " + QByteArray(124, 'h') + QByteArray(20000, 'p') + "THE-END";
    writeArchive(path, {{"modDesc.xml", sample("fs15-mrlight.xml"), true}, {"store.dds", picture, deflated}});
    if (deflated) {
        // Deflated data is no longer the plain text: change the checksum the headers give instead.
        const quint32 crc = crcOfEntry(path, "store.dds");
        // Flips the lowest bit of the checksum in both headers alike, so they still agree with
        // each other and only the unpacked content contradicts them.
        replaceInFile(path, littleEndian(crc), littleEndian(crc ^ 1u));
    } else {
        // Changes one byte, E to B, and keeps the length. The stored data then no longer fits the
        // checksum, which stays as it was.
        replaceInFile(path, "THE-END", "THE-BND");
    }
    // Stands outside the try block: opening the archive and listing its names has to work in spite
    // of the damage.
    const ModArchive::Reader reader(path);
    const qsizetype index = reader.names().indexOf(u"store.dds"_s);
    QVERIFY(index >= 0);
    // A checksum covers the whole entry, so a read that stops after 128 bytes cannot check it and
    // has to give the header as written.
    QCOMPARE(reader.read(index, 128), picture.first(128));
    try {
        reader.read(index, qint64(16) * 1024 * 1024);
        QFAIL("a damaged entry was read as whole");
    } catch (const Error& error) {
        QVERIFY2(error.message().contains(u"beschädigt"_s), qPrintable(error.message()));
    }
}

// Runs the tests with a QCoreApplication, so no display is needed. The include below brings in the
// code moc generates for a Q_OBJECT class that is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestModArchive)
#include "tst_modarchive.moc"
