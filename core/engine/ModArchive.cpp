#include "engine/ModArchive.h"

#include "base/AtomicFileWrite.h"
#include "base/Error.h"
#include "base/MessageText.h"
#include "base/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace ModArchive {

namespace {

constexpr qint64 maximumArchiveSize = qint64(2) * 1024 * 1024 * 1024;
constexpr zip_int64_t maximumEntries = 100000;
constexpr zip_uint64_t maximumDescriptorSize = 16 * 1024 * 1024;
// libzip copies the unchanged entries in pieces of a few KiB; the archive's file reads and writes
// them in pieces of this size, so that a save costs about as many system calls as the archive has
// MiB.
constexpr qsizetype transferSize = 1024 * 1024;
// A read elsewhere than where the last one ended (libzip looking at one entry's header, or the
// start of an entry) reads a piece this small, a page; each read that goes on from there reads one
// twice as large, up to transferSize. So looking at the entries' headers, or reading a few small
// entries of a large archive, reads little more than they are. A read asking for at least as much
// as that piece goes straight into libzip's buffer.
constexpr qsizetype firstReadSize = 4 * 1024;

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
    case ZIP_ER_NOENT:
        return SystemError::reasonText(ENOENT);
    case ZIP_ER_EXISTS:
        // libzip refuses an archive with two entries of one name when it checks the archive.
        return QStringLiteral("Zwei seiner Einträge tragen denselben Namen.");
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
    throw Error(QStringLiteral("Das Archiv \"%1\" kann nicht verwendet werden. %2")
                    .arg(MessageText::fileName(archivePath), reason));
}

// The archive's file as libzip reads and writes it: read from the file that is there when the
// archive is opened (so that a save running beside ours changes nothing under it), and written
// through a new file of AtomicFileWrite, so that an archive is saved as a descriptor file is: the
// new file carries our mark and our lock, is flushed to the disk, takes the old file's permissions,
// owner and group, and is renamed over the old one. libzip's own temporary file is never made.
class ArchiveFile {
public:
    ArchiveFile(const QString& archivePath, AtomicFileWrite::Target target)
        : m_archivePath(archivePath), m_target(std::move(target))
    {
        zip_error_init(&m_error);
    }
    ~ArchiveFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        zip_error_fini(&m_error);
    }
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;

    // Opens the file that is there, if any; refuses what is no regular file or is too large.
    void openExisting()
    {
        if (!m_target.exists)
            return;
        m_fd = ::open(m_target.path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat info;
        if (m_fd < 0 || ::fstat(m_fd, &info) != 0)
            refuse(m_archivePath, SystemError::reasonText(errno));
        if (!S_ISREG(info.st_mode))
            refuse(m_archivePath, SystemError::notRegularFileText(info.st_mode));
        if (info.st_size > maximumArchiveSize)
            refuse(m_archivePath, QStringLiteral("Es ist größer als 2 GiB."));
        m_size = info.st_size;
        m_modified = info.st_mtime;
    }

    int fd() const { return m_fd; }
    qint64 size() const { return m_size; }

    // The file's last `length` bytes (all of a shorter file), read as the piece that the reads
    // below are served from: libzip looks for the end of the archive in the same bytes. Empty
    // when they cannot be read.
    QByteArrayView readTail(qint64 length)
    {
        length = std::min(length, m_size);
        m_readPiece.resize(length);
        const ssize_t got = readAt(m_readPiece.data(), length, m_size - length);
        m_readPiece.resize(got == length ? length : 0);
        m_readStart = m_size - m_readPiece.size();
        m_lastReadEnd = m_size;
        m_lastReadSize = m_readPiece.size();
        return m_readPiece;
    }

    // Why writing the new archive failed, in our words, when it failed in our part of the work.
    const QString& writeFailure() const { return m_writeFailure; }

    static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        return static_cast<ArchiveFile*>(state)->handle(data, length, command);
    }

private:
    zip_int64_t fail(int zipError, int systemError)
    {
        zip_error_set(&m_error, zipError, systemError);
        return -1;
    }

    zip_int64_t failWriting(int zipError, int systemError = errno)
    {
        m_writeFailure = SystemError::reasonText(systemError);
        return fail(zipError, systemError);
    }

    zip_int64_t read(void* data, zip_uint64_t length)
    {
        // Served from the piece read last; outside it, the next piece is read, or as much as is
        // asked for when that is no less.
        if (m_position < m_readStart || m_position >= m_readStart + m_readPiece.size()) {
            const bool goesOn = m_position == m_lastReadEnd && m_lastReadSize > 0;
            const qsizetype pieceSize = goesOn ? std::min(2 * m_lastReadSize, transferSize) : firstReadSize;
            if (length >= zip_uint64_t(pieceSize))
                return readStraight(static_cast<char*>(data), qsizetype(std::min(length, zip_uint64_t(transferSize))));
            m_readPiece.resize(pieceSize);
            const ssize_t got = readAt(m_readPiece.data(), m_readPiece.size(), m_position);
            if (got < 0)
                return fail(ZIP_ER_READ, errno);
            m_readPiece.resize(got);
            m_readStart = m_position;
            m_lastReadEnd = m_position + got;
            m_lastReadSize = got;
        }
        const qsizetype offset = m_position - m_readStart;
        const qsizetype count = std::min(qsizetype(length), m_readPiece.size() - offset);
        std::copy_n(m_readPiece.constData() + offset, count, static_cast<char*>(data));
        m_position += count;
        return count;
    }

    zip_int64_t readStraight(char* data, qsizetype length)
    {
        const ssize_t got = readAt(data, length, m_position);
        if (got < 0)
            return fail(ZIP_ER_READ, errno);
        m_position += got;
        m_lastReadEnd = m_position;
        m_lastReadSize = got;
        return got;
    }

    ssize_t readAt(char* data, qsizetype length, qint64 position) const
    {
        for (;;) {
            const ssize_t got = ::pread(m_fd, data, size_t(length), off_t(position));
            if (got >= 0 || errno != EINTR)
                return got;
        }
    }

    zip_int64_t stat(void* data, zip_uint64_t length)
    {
        if (m_fd < 0)
            return fail(ZIP_ER_READ, ENOENT); // libzip's sign for an archive still to be created
        auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &m_error);
        if (!stat)
            return -1;
        zip_stat_init(stat);
        stat->size = zip_uint64_t(m_size);
        stat->mtime = m_modified;
        stat->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }

    zip_int64_t beginWrite()
    {
        std::variant<std::unique_ptr<AtomicFileWrite::NewFile>, QString> created =
            AtomicFileWrite::NewFile::create(m_target);
        if (const QString* reason = std::get_if<QString>(&created)) {
            m_writeFailure = *reason;
            return fail(ZIP_ER_TMPOPEN, 0);
        }
        m_newFile = std::move(std::get<std::unique_ptr<AtomicFileWrite::NewFile>>(created));
        return 0;
    }

    // Collected into one piece, written when it is full and before a seek or the commit. A piece
    // that cannot be written fails the next write or the commit, never a seek or a tell: libzip
    // does not free all it holds when one of those fails in the middle of an entry.
    zip_int64_t write(const void* data, zip_uint64_t length)
    {
        if (m_writePiece.size() + qsizetype(length) > transferSize)
            flushWrites();
        m_writePiece.append(static_cast<const char*>(data), qsizetype(length));
        return m_unwritten != 0 ? failWriting(ZIP_ER_WRITE, m_unwritten) : zip_int64_t(length);
    }

    void flushWrites()
    {
        if (m_unwritten == 0 && !m_newFile->writeAll(m_writePiece))
            m_unwritten = errno;
        m_writePiece.resize(0); // keeps its room for the next piece
    }

    zip_int64_t seekWrite(void* data, zip_uint64_t length)
    {
        const auto* seek = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &m_error);
        if (!seek)
            return -1;
        flushWrites();
        if (::lseek(m_newFile->fd(), off_t(seek->offset), seek->whence) < 0)
            return failWriting(ZIP_ER_SEEK);
        return 0;
    }

    zip_int64_t tellWrite()
    {
        const off_t position = ::lseek(m_newFile->fd(), 0, SEEK_CUR);
        return position < 0 ? failWriting(ZIP_ER_TELL) : zip_int64_t(position) + m_writePiece.size();
    }

    zip_int64_t commitWrite()
    {
        flushWrites();
        if (m_unwritten != 0)
            return failWriting(ZIP_ER_WRITE, m_unwritten);
        const std::optional<QString> reason = m_newFile->commit();
        m_newFile.reset();
        if (reason) {
            m_writeFailure = *reason;
            return fail(ZIP_ER_WRITE, 0);
        }
        return 0;
    }

    zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        switch (command) {
        case ZIP_SOURCE_OPEN:
            m_position = 0;
            return 0;
        case ZIP_SOURCE_READ:
            return read(data, length);
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_STAT:
            return stat(data, length);
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&m_error, data, length);
        case ZIP_SOURCE_SEEK: {
            const zip_int64_t position =
                zip_source_seek_compute_offset(zip_uint64_t(m_position), zip_uint64_t(m_size), data, length, &m_error);
            if (position < 0)
                return -1;
            m_position = position;
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return m_position;
        case ZIP_SOURCE_BEGIN_WRITE:
            return beginWrite();
        case ZIP_SOURCE_WRITE:
            return write(data, length);
        case ZIP_SOURCE_SEEK_WRITE:
            return seekWrite(data, length);
        case ZIP_SOURCE_TELL_WRITE:
            return tellWrite();
        case ZIP_SOURCE_COMMIT_WRITE:
            return commitWrite();
        case ZIP_SOURCE_ROLLBACK_WRITE:
            m_writePiece.resize(0);
            m_unwritten = 0;
            m_newFile.reset();
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_WRITABLE;
        default:
            // Removing the archive (when every entry is gone) is never asked for: the descriptor stays.
            return fail(ZIP_ER_OPNOTSUPP, 0);
        }
    }

    QString m_archivePath;
    AtomicFileWrite::Target m_target;
    int m_fd = -1;
    qint64 m_size = 0;
    time_t m_modified = 0;
    qint64 m_position = 0;
    QByteArray m_readPiece;
    qint64 m_readStart = 0;
    // Where the last read from the file ended, and how much it read.
    qint64 m_lastReadEnd = 0;
    qsizetype m_lastReadSize = 0;
    QByteArray m_writePiece;
    int m_unwritten = 0; // the error of a piece that could not be written
    zip_error_t m_error;
    std::unique_ptr<AtomicFileWrite::NewFile> m_newFile;
    QString m_writeFailure;
};

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// An archive opened by libzip on its file; the archive goes before the file it reads.
struct OpenArchive {
    std::unique_ptr<ArchiveFile> file;
    std::unique_ptr<zip_t, ArchiveCloser> archive;

    zip_t* get() const { return archive.get(); }
};

struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using OpenEntry = std::unique_ptr<zip_file_t, EntryCloser>;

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

bool isDescriptorName(const QString& name, Qt::CaseSensitivity sensitivity)
{
    return name.compare(descriptorName, sensitivity) == 0;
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
    int descriptors = 0;
    for (zip_int64_t index = 0; index < count; ++index) {
        const zip_stat_t stat = statOf(archive, zip_uint64_t(index), archivePath);
        const QString name = entryName(stat);
        if (leavesTheFolder(name))
            refuse(archivePath, QStringLiteral("Der Eintrag \"%1\" hat einen absoluten Pfad oder enthält \"..\".")
                                    .arg(MessageText::excerpt(name)));
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            refuse(archivePath,
                   QStringLiteral("Der Eintrag \"%1\" ist verschlüsselt.").arg(MessageText::excerpt(name)));
        descriptors += isDescriptorName(name, Qt::CaseInsensitive);
    }
    // The game takes one of them, and which one depends on the system it runs on.
    if (descriptors > 1)
        refuse(archivePath, QStringLiteral("Es enthält mehrere Einträge \"%1\", die sich nur in der Groß- und "
                                           "Kleinschreibung unterscheiden.")
                                .arg(descriptorName));
}

quint16 littleEndian16(const char* bytes)
{
    return quint16(uchar(bytes[0]) | (uchar(bytes[1]) << 8));
}

// An archive ends in an end record, followed by the archive's comment of at most 65,535 bytes.
// Readers look for it from the end; an end record hidden in the comment of another, both ending
// where the file ends, makes one reader see other entries than another (or none), so such an
// archive is refused. Gives how many end records end where the file ends.
int endRecordsEndingTheFile(ArchiveFile& file)
{
    constexpr qint64 endRecordSize = 22;
    constexpr qint64 reach = endRecordSize + 65535;
    // A little more than that: libzip looks for the end in the last 65,578 bytes, which are then
    // read once for both.
    constexpr qint64 tailReadSize = 65 * 1024;
    const QByteArrayView piece = file.readTail(tailReadSize);
    const qint64 tailSize = std::min(file.size(), reach);
    if (piece.size() < tailSize)
        return 0;
    const QByteArrayView tail = piece.last(tailSize);
    // The standard library's find looks for the first byte with memchr, which over an entry's
    // compressed or random bytes skips far ahead at each step.
    const std::string_view bytes(tail.data(), size_t(tailSize));
    const std::string_view signature("PK\x05\x06", 4);
    int records = 0;
    for (size_t at = bytes.find(signature); at != std::string_view::npos && qint64(at) + endRecordSize <= tailSize;
         at = bytes.find(signature, at + 1)) {
        if (qint64(at) + endRecordSize + littleEndian16(tail.data() + at + 20) == tailSize)
            ++records;
    }
    return records;
}

OpenArchive openChecked(const QString& archivePath, int flags)
{
    std::variant<AtomicFileWrite::Target, QString> target = AtomicFileWrite::targetOf(archivePath);
    if (const QString* reason = std::get_if<QString>(&target))
        refuse(archivePath, *reason);
    OpenArchive opened;
    opened.file = std::make_unique<ArchiveFile>(archivePath, std::get<AtomicFileWrite::Target>(target));
    opened.file->openExisting();
    if (opened.file->fd() >= 0 && opened.file->size() > 0 && endRecordsEndingTheFile(*opened.file) > 1)
        refuse(archivePath, QStringLiteral("Sein Kommentar enthält ein zweites Ende des Archivs, sodass Programme "
                                           "verschiedene Einträge darin sähen."));

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(&ArchiveFile::callback, opened.file.get(), &error);
    zip_t* archive = source ? zip_open_from_source(source, flags | ZIP_CHECKCONS, &error) : nullptr;
    const int code = zip_error_code_zip(&error);
    zip_error_fini(&error);
    if (!archive) {
        if (source)
            zip_source_free(source);
        refuse(archivePath, reasonFor(code));
    }
    opened.archive.reset(archive);
    checkEntries(archive, archivePath);
    return opened;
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

// Why the entry at `index` is no file to read the descriptor from, or nothing: unpacked, a link
// would point elsewhere and a folder hold no descriptor. Unix archives keep the file's kind in the
// upper half of the attributes; others mark a folder by the MS-DOS attribute 0x10.
std::optional<QString> notAFile(zip_t* archive, zip_uint64_t index, const QString& name)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return std::nullopt;
    const mode_t kind = system == ZIP_OPSYS_UNIX ? mode_t(attributes >> 16) & S_IFMT : 0;
    const bool folder = kind == S_IFDIR || (kind == 0 && (attributes & 0x10) != 0);
    if (kind == S_IFLNK)
        return QStringLiteral("Der Eintrag \"%1\" ist eine symbolische Verknüpfung, keine Datei.").arg(name);
    if (folder)
        return QStringLiteral("Der Eintrag \"%1\" ist ein Ordner, keine Datei.").arg(name);
    if (kind != 0 && kind != S_IFREG)
        return QStringLiteral("Der Eintrag \"%1\" ist keine gewöhnliche Datei.").arg(name);
    return std::nullopt;
}

void checkDescriptorEntry(zip_t* archive, const zip_stat_t& stat, const QString& archivePath)
{
    if (const std::optional<QString> reason = notAFile(archive, stat.index, entryName(stat)))
        refuse(archivePath, *reason);
    if (stat.size > maximumDescriptorSize)
        refuse(archivePath, QStringLiteral("Die Datei \"%1\" darin ist größer als 16 MiB.").arg(entryName(stat)));
}

// The descriptor's bytes, unpacked up to what the directory promises and one byte more, so that
// an entry longer than it says is noticed: however well its data is packed, unpacking stops there.
QByteArray readEntry(zip_t* archive, const zip_stat_t& stat, const QString& archivePath)
{
    OpenEntry entry(zip_fopen_index(archive, stat.index, 0));
    if (!entry)
        refuse(archivePath, archive);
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

} // namespace

void readTimeZoneOnce()
{
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
}

bool isArchivePath(const QString& path)
{
    return path.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive);
}

DescriptorEntry readDescriptor(const QString& archivePath)
{
    const OpenArchive archive = openChecked(archivePath, ZIP_RDONLY);
    const zip_int64_t index = descriptorIndex(archive.get());
    if (index < 0)
        refuse(archivePath, QStringLiteral("Es enthält keine Datei \"%1\" auf oberster Ebene.").arg(descriptorName));
    const zip_stat_t stat = statOf(archive.get(), zip_uint64_t(index), archivePath);
    checkDescriptorEntry(archive.get(), stat, archivePath);
    return {entryName(stat), readEntry(archive.get(), stat, archivePath)};
}

QStringList entryNames(const QString& archivePath)
{
    const OpenArchive archive = openChecked(archivePath, ZIP_RDONLY);
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t index = 0; index < count; ++index)
        names << entryName(statOf(archive.get(), zip_uint64_t(index), archivePath));
    return names;
}

struct Reader::State {
    QString archivePath;
    OpenArchive archive;
};

Reader::Reader(const QString& archivePath) : m_state(new State{archivePath, openChecked(archivePath, ZIP_RDONLY)})
{
    zip_t* archive = m_state->archive.get();
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        const zip_stat_t stat = statOf(archive, zip_uint64_t(index), archivePath);
        m_names << entryName(stat);
        m_sizes << ((stat.valid & ZIP_STAT_SIZE) ? qint64(stat.size) : 0);
    }
}

Reader::~Reader() = default;
Reader::Reader(Reader&&) noexcept = default;
Reader& Reader::operator=(Reader&&) noexcept = default;

QByteArray Reader::read(qsizetype index, qint64 maxBytes) const
{
    zip_t* archive = m_state->archive.get();
    OpenEntry entry(zip_fopen_index(archive, zip_uint64_t(index), 0));
    if (!entry)
        refuse(m_state->archivePath, archive);
    // Read whole, an entry is asked for one byte more than its size: libzip compares the checksum
    // only on the read that reaches the entry's end, and an entry longer than it says shows.
    const qint64 size = m_sizes.at(index);
    const bool whole = maxBytes >= size;
    QByteArray bytes(qsizetype(whole ? size + 1 : maxBytes), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const zip_int64_t got = zip_fread(entry.get(), bytes.data() + filled, zip_uint64_t(bytes.size() - filled));
        if (got < 0)
            refuse(m_state->archivePath, reasonFor(zip_error_code_zip(zip_file_get_error(entry.get()))));
        if (got == 0)
            break;
        filled += qsizetype(got);
    }
    if (whole && filled != qsizetype(size))
        refuse(m_state->archivePath, reasonFor(ZIP_ER_INCONS));
    bytes.truncate(filled);
    return bytes;
}

void replaceDescriptorEntry(const QString& archivePath, const QByteArray& bytes)
{
    replaceDescriptorEntry(archivePath, bytes, {});
}

namespace {

// Puts `bytes` into the open archive at `index`, or as a new entry `name` when `index` is -1.
void putEntry(zip_t* archive, zip_int64_t index, const QString& name, const QByteArray& bytes,
              const QString& archivePath)
{
    // libzip reads the new entry's bytes only while it writes the archive, in zip_close.
    zip_source_t* source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
    if (!source)
        refuse(archivePath, archive);
    const bool replacing = index >= 0;
    const bool added = replacing
                           ? zip_file_replace(archive, zip_uint64_t(index), source, ZIP_FL_ENC_UTF_8) == 0
                           : (index = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8)) >= 0;
    if (!added) {
        zip_source_free(source);
        refuse(archivePath, archive);
    }
    // A new entry is a regular file that its owner may write and everyone read, as a file saved
    // with the usual umask; a replaced one keeps its attributes.
    constexpr zip_uint32_t newEntryAttributes = zip_uint32_t(S_IFREG | 0644) << 16;
    if (!replacing &&
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, newEntryAttributes) != 0)
        refuse(archivePath, archive);
    if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) != 0)
        refuse(archivePath, archive);
}

} // namespace

void replaceDescriptorEntry(const QString& archivePath, const QByteArray& bytes, const QList<DescriptorEntry>& others)
{
    OpenArchive archive = openChecked(archivePath, ZIP_CREATE);
    const zip_int64_t index = descriptorIndex(archive.get());
    if (index >= 0)
        checkDescriptorEntry(archive.get(), statOf(archive.get(), zip_uint64_t(index), archivePath), archivePath);
    putEntry(archive.get(), index, descriptorName, bytes, archivePath);
    for (const DescriptorEntry& other : others) {
        const zip_int64_t at = zip_name_locate(archive.get(), other.entryName.toUtf8().constData(), ZIP_FL_ENC_GUESS);
        if (at >= 0)
            checkDescriptorEntry(archive.get(), statOf(archive.get(), zip_uint64_t(at), archivePath), archivePath);
        putEntry(archive.get(), at, other.entryName, other.bytes, archivePath);
    }
    // zip_close writes the whole new archive through the archive's file, copying the unchanged
    // entries' compressed data as it stands; the file puts it in the old one's place.
    if (zip_close(archive.get()) != 0) {
        const QString& ours = archive.file->writeFailure();
        refuse(archivePath, ours.isEmpty() ? reasonFor(zip_error_code_zip(zip_get_error(archive.get()))) : ours);
    }
    // zip_close has freed the archive; the handle must not discard it again.
    static_cast<void>(archive.archive.release());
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
