#include "engine/FileStamp.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace {

// Larger files are told apart by size and time only: reading a mod archive of a gigabyte at every
// Open and Save would make both slow.
constexpr qint64 largestHashedFile = 64 * 1024 * 1024;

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
    // Checked before opening: opening a FIFO would block.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return {};
    FileStamp stamp;
    stamp.m_size = info.size();
    stamp.m_modifiedMs = info.lastModified().toMSecsSinceEpoch();
    if (stamp.m_size <= largestHashedFile)
        stamp.m_contentHash = contentHash(path);
    return stamp;
}
