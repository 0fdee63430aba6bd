#include "engine/ModArchive.h"

#include "base/AtomicFileWrite.h"
#include "base/Error.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <zip.h>

namespace ModArchive {

namespace {

constexpr qint64 maximumArchiveSize = qint64(2) * 1024 * 1024 * 1024;
constexpr zip_int64_t maximumEntries = 100000;
constexpr zip_uint64_t maximumDescriptorSize = 16 * 1024 * 1024;
constexpr zip_uint64_t maximumCompressionRatio = 100;

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using OpenEntry = std::unique_ptr<zip_file_t, EntryCloser>;

// libzip's reasons in the words of the engine's other messages.
QString reasonFor(int code)
{
    switch (code) {
    case ZIP_ER_NOZIP:
        return QStringLiteral("Die Datei ist kein ZIP-Archiv.");
    case ZIP_ER_INCONS:
        return QStringLiteral("Das Inhaltsverzeichnis des Archivs passt nicht zu seinen Einträgen.");
    case ZIP_ER_MULTIDISK:
        return QStringLiteral("Archive über mehrere Datenträger werden nicht unterstützt.");
    case ZIP_ER_OPEN:
        return QStringLiteral("Die Datei kann nicht geöffnet werden.");
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
        return QStringLiteral("Die Datei kann nicht gelesen werden.");
    case ZIP_ER_EOF:
        return QStringLiteral("Das Archiv ist unvollständig.");
    case ZIP_ER_CRC:
    case ZIP_ER_COMPRESSED_DATA:
    case ZIP_ER_ZLIB:
        return QStringLiteral("Die Daten eines Eintrags sind beschädigt.");
    case ZIP_ER_COMPNOTSUPP:
        return QStringLiteral("Das Kompressionsverfahren eines Eintrags wird nicht unterstützt.");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("Ein Eintrag ist verschlüsselt.");
    case ZIP_ER_WRITE:
    case ZIP_ER_CLOSE:
        return QStringLiteral("Das neue Archiv kann nicht geschrieben werden.");
    case ZIP_ER_TMPOPEN:
        return QStringLiteral("Neben dem Archiv kann keine neue Datei angelegt werden.");
    case ZIP_ER_RENAME:
        return QStringLiteral("Das neue Archiv kann nicht an die Stelle des alten treten.");
    case ZIP_ER_MEMORY:
        return QStringLiteral("Der Speicher reicht nicht aus.");
    default:
        return QStringLiteral("Fehler %1 der ZIP-Bibliothek.").arg(code);
    }
}

[[noreturn]] void refuse(const QString& archivePath, const QString& reason)
{
    throw Error(QStringLiteral("Das Archiv \"%1\" kann nicht verwendet werden. %2").arg(archivePath, reason));
}

[[noreturn]] void refuse(const QString& archivePath, zip_t* archive)
{
    refuse(archivePath, reasonFor(zip_error_code_zip(zip_get_error(archive))));
}

QString entryName(const zip_stat_t& stat)
{
    return QString::fromUtf8(stat.name);
}

// An entry that would land outside the mod folder when the archive is unpacked.
bool leavesTheFolder(const QString& name)
{
    if (name.startsWith(u'/') || name.startsWith(u'\\') || (name.size() >= 2 && name.at(1) == u':'))
        return true;
    const QStringList parts = QString(name).replace(u'\\', u'/').split(u'/');
    return parts.contains(QStringLiteral(".."));
}

zip_stat_t statOf(zip_t* archive, zip_uint64_t index, const QString& archivePath)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0)
        refuse(archivePath, archive);
    return stat;
}

void checkEntries(zip_t* archive, const QString& archivePath)
{
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count > maximumEntries)
        refuse(archivePath, QStringLiteral("Es enthält mehr als %1 Einträge.").arg(maximumEntries));
    for (zip_int64_t index = 0; index < count; ++index) {
        const zip_stat_t stat = statOf(archive, zip_uint64_t(index), archivePath);
        const QString name = entryName(stat);
        if (leavesTheFolder(name))
            refuse(archivePath,
                   QStringLiteral("Der Eintrag \"%1\" hat einen absoluten Pfad oder enthält \"..\".").arg(name));
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            refuse(archivePath, QStringLiteral("Der Eintrag \"%1\" ist verschlüsselt.").arg(name));
    }
}

Archive openChecked(const QString& archivePath, int flags)
{
    const QFileInfo info(archivePath);
    if (info.exists() && !info.isFile())
        refuse(archivePath, QStringLiteral("Es ist keine gewöhnliche Datei."));
    if (info.size() > maximumArchiveSize)
        refuse(archivePath, QStringLiteral("Es ist größer als 2 GiB."));
    int code = ZIP_ER_OK;
    Archive archive(zip_open(QFile::encodeName(archivePath).constData(), flags | ZIP_CHECKCONS, &code));
    if (!archive)
        refuse(archivePath, reasonFor(code));
    checkEntries(archive.get(), archivePath);
    return archive;
}

// The index of the descriptor at the root, or -1.
zip_int64_t descriptorIndex(zip_t* archive)
{
    const QByteArray name = descriptorName.toUtf8();
    const zip_int64_t exact = zip_name_locate(archive, name.constData(), ZIP_FL_ENC_GUESS);
    if (exact >= 0)
        return exact;
    return zip_name_locate(archive, name.constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
}

void checkDescriptorSize(const zip_stat_t& stat, const QString& archivePath)
{
    if (stat.size > maximumDescriptorSize)
        refuse(archivePath, QStringLiteral("Die Datei \"%1\" darin ist größer als 16 MiB.").arg(entryName(stat)));
    if (stat.size > maximumCompressionRatio * std::max<zip_uint64_t>(stat.comp_size, 1))
        refuse(archivePath, QStringLiteral("Die Datei \"%1\" darin ist mehr als 100:1 gepackt.").arg(entryName(stat)));
}

QByteArray readEntry(zip_t* archive, const zip_stat_t& stat, const QString& archivePath)
{
    OpenEntry entry(zip_fopen_index(archive, stat.index, 0));
    if (!entry)
        refuse(archivePath, archive);
    // One byte more than the directory promises, so that an entry longer than it says is noticed.
    QByteArray bytes(qsizetype(stat.size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const zip_int64_t read = zip_fread(entry.get(), bytes.data() + filled, zip_uint64_t(bytes.size() - filled));
        if (read < 0)
            refuse(archivePath, reasonFor(zip_error_code_zip(zip_file_get_error(entry.get()))));
        if (read == 0)
            break;
        filled += qsizetype(read);
    }
    if (filled != qsizetype(stat.size))
        refuse(archivePath, reasonFor(ZIP_ER_INCONS));
    bytes.truncate(filled);
    return bytes;
}

// What a killed save left beside the archive: libzip writes the new archive under the archive's
// name followed by a dot and six lower-case letters or digits. Only a file that is no complete
// archive (empty, or without a zip's end record) is taken for one, since a complete archive so
// named ("FS15_Name.zip.backup") may be a copy the user keeps.
bool isUnfinishedArchive(const QByteArray& suffix, const QString& file)
{
    const bool libzipSuffix = std::all_of(suffix.begin(), suffix.end(),
                                          [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
    if (!libzipSuffix)
        return false;
    QFile copy(file);
    if (!copy.open(QIODevice::ReadOnly))
        return false;
    // The end record stands in the last 22 bytes, or before a comment of at most 65,535 bytes.
    constexpr qint64 endRecordReach = 22 + 65535;
    copy.seek(std::max<qint64>(0, copy.size() - endRecordReach));
    return !copy.readAll().contains(QByteArrayLiteral("PK\x05\x06"));
}

// The file a save writes: for a symbolic link the file it points to, so that the link stays a link.
QString writtenFile(const QString& archivePath)
{
    const QFileInfo info(archivePath);
    if (!info.isSymLink())
        return archivePath;
    if (!info.exists())
        refuse(archivePath, QStringLiteral("Es ist eine Verknüpfung, die ins Leere zeigt."));
    return info.canonicalFilePath();
}

} // namespace

bool isArchivePath(const QString& path)
{
    return path.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive);
}

DescriptorEntry readDescriptor(const QString& archivePath)
{
    Archive archive = openChecked(archivePath, ZIP_RDONLY);
    const zip_int64_t index = descriptorIndex(archive.get());
    if (index < 0)
        refuse(archivePath, QStringLiteral("Es enthält keine Datei \"%1\" auf oberster Ebene.").arg(descriptorName));
    const zip_stat_t stat = statOf(archive.get(), zip_uint64_t(index), archivePath);
    checkDescriptorSize(stat, archivePath);
    return {entryName(stat), readEntry(archive.get(), stat, archivePath)};
}

QStringList entryNames(const QString& archivePath)
{
    Archive archive = openChecked(archivePath, ZIP_RDONLY);
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t index = 0; index < count; ++index)
        names << entryName(statOf(archive.get(), zip_uint64_t(index), archivePath));
    return names;
}

void writeDescriptor(const QString& archivePath, const QByteArray& bytes)
{
    const QString target = writtenFile(archivePath);
    // What a killed save left there goes first.
    AtomicFileWrite::removeLeftovers(target, isUnfinishedArchive);
    Archive archive = openChecked(target, ZIP_CREATE);
    zip_int64_t index = descriptorIndex(archive.get());
    if (index >= 0)
        checkDescriptorSize(statOf(archive.get(), zip_uint64_t(index), archivePath), archivePath);

    // libzip reads the new entry's bytes only while it writes the archive, in zip_close.
    zip_source_t* source = zip_source_buffer(archive.get(), bytes.constData(), zip_uint64_t(bytes.size()), 0);
    if (!source)
        refuse(archivePath, archive.get());
    const bool added =
        index >= 0
            ? zip_file_replace(archive.get(), zip_uint64_t(index), source, ZIP_FL_ENC_UTF_8) == 0
            : (index = zip_file_add(archive.get(), descriptorName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8)) >= 0;
    if (!added) {
        zip_source_free(source);
        refuse(archivePath, archive.get());
    }
    if (zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 0) != 0)
        refuse(archivePath, archive.get());
    // zip_close writes the whole new archive to a temporary file beside the old one, copying the
    // unchanged entries' compressed data as it stands, and renames it over the old one.
    if (zip_close(archive.get()) != 0)
        refuse(archivePath, archive.get());
    archive.release();
}

QString displayName(const QString& archivePath, const QString& entryName)
{
    return archivePath + QStringLiteral(" › ") + entryName;
}

QString containingFile(const QString& name)
{
    const qsizetype separator = name.lastIndexOf(QStringLiteral(" › "));
    return separator >= 0 && isArchivePath(name.left(separator)) ? name.left(separator) : name;
}

} // namespace ModArchive
