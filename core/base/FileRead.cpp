#include "base/FileRead.h"

#include "base/Error.h"
#include "base/FileName.h"
#include "base/MessageText.h"
#include "base/SystemError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileRead {

namespace {

Error cannotOpen(const QString& path, const QString& reason)
{
    return Error(QStringLiteral("Datei %1 kann nicht geöffnet werden. %2").arg(MessageText::fileName(path), reason));
}

// Why a file of this kind is not read; empty for a regular file.
QString refusal(const struct stat& info)
{
    if (S_ISREG(info.st_mode))
        return {};
    return SystemError::notRegularFileText(info.st_mode);
}

QString tooLarge()
{
    return QStringLiteral("Die Datei ist größer als %1 MiB.").arg(maxFileSize / (1024 * 1024));
}

FileStamp stampOf(const struct stat& info)
{
    return FileStamp{qint64(info.st_dev), qint64(info.st_ino), qint64(info.st_size),
                     qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                     qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Reads to the end, but never more than one byte past the limit: a file may grow after it was
// looked at.
QByteArray readAtMostLimit(int fd, qint64 expectedSize, const QString& path)
{
    // Exactly as large as expected, and one byte more to see growth: resize() would round the
    // first allocation up to a power of two.
    QByteArray bytes(std::min(expectedSize, maxFileSize) + 1, Qt::Uninitialized);
    qint64 total = 0;
    while (total <= maxFileSize) {
        if (total == bytes.size())
            bytes.resize(std::min<qint64>(bytes.size() * 2, maxFileSize + 1));
        const ssize_t got = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw cannotOpen(path, SystemError::reasonText(errno));
        if (got == 0)
            break;
        total += got;
    }
    if (total > maxFileSize)
        throw cannotOpen(path, tooLarge());
    bytes.resize(total);
    return bytes;
}

} // namespace

std::optional<FileContents> readFileIfPresent(const QString& path)
{
    const QByteArray name = FileName::encode(path);
    // Looked at before opening, so that a pipe or a device is never opened at all.
    struct stat info;
    if (::stat(name.constData(), &info) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw cannotOpen(path, SystemError::reasonText(errno));
    }
    if (const QString reason = refusal(info); !reason.isEmpty())
        throw cannotOpen(path, reason);
    if (info.st_size > maxFileSize)
        throw cannotOpen(path, tooLarge());

    // O_NONBLOCK: should the path have become a pipe since, opening it must not block either.
    const Descriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw cannotOpen(path, SystemError::reasonText(errno));
    }
    if (::fstat(file.get(), &info) != 0)
        throw cannotOpen(path, SystemError::reasonText(errno));
    if (const QString reason = refusal(info); !reason.isEmpty())
        throw cannotOpen(path, reason);
    QByteArray bytes = readAtMostLimit(file.get(), info.st_size, path);
    return FileContents{std::move(bytes), stampOf(info)};
}

QByteArray readFile(const QString& path)
{
    std::optional<FileContents> contents = readFileIfPresent(path);
    if (!contents)
        throw cannotOpen(path, SystemError::reasonText(ENOENT));
    return std::move(contents->bytes);
}

std::optional<FileStamp> currentStamp(const QString& path)
{
    struct stat info;
    if (::stat(FileName::encode(path).constData(), &info) != 0)
        return std::nullopt;
    return stampOf(info);
}

} // namespace FileRead
