#include "engine/FileStamp.h"

#include "base/FileName.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace {

// A descriptor is a few KiB, so reading it again costs nothing. Larger files (a mod archive, a
// generated descriptor) are told apart by size, times and file number only: reading them whole at
// every Open and Save would make both slow, and every write changes the status time.
constexpr qint64 largestHashedFile = 512 * 1024;

qint64 nanoseconds(const struct timespec& time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

QByteArray contentHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result();
}

} // namespace

FileStamp FileStamp::of(const QString& path)
{
    FileStamp stamp = ofStatus(path);
    if (!stamp.isEmpty() && stamp.m_size <= largestHashedFile)
        stamp.m_contentHash = contentHash(path);
    return stamp;
}

FileStamp FileStamp::ofStatus(const QString& path)
{
    // Checked before opening: opening a FIFO would block.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return {};
    struct stat status {};
    if (::stat(FileName::encode(path).constData(), &status) != 0)
        return {};
    FileStamp stamp;
    stamp.m_size = qint64(status.st_size);
    stamp.m_modifiedNs = nanoseconds(status.st_mtim);
    stamp.m_changedNs = nanoseconds(status.st_ctim);
    stamp.m_fileNumber = quint64(status.st_ino);
    return stamp;
}
