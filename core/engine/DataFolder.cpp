#include "engine/DataFolder.h"

#include "base/FileRead.h"
#include "engine/FileStamp.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <mutex>
#include <optional>

// What the data folder keeps of its files once read; shared by its copies, and guarded, as the
// mods folder's check reads it from several threads.
struct DataFolder::Kept {
    std::mutex mutex;
    std::optional<QByteArray> templateBytes;
    FileStamp templateStamp; // how the template looked when it was read
};

DataFolder DataFolder::besideExecutable()
{
    return DataFolder(programFolder() + QStringLiteral("Data"));
}

DataFolder::DataFolder(QString folder) : m_folder(std::move(folder)), m_kept(std::make_shared<Kept>()) {}

QByteArray DataFolder::templateBytes() const
{
    // A template changed since it was read (a user may edit it while the program runs) is read
    // again, as New read it each time before.
    const FileStamp now = FileStamp::ofStatus(templateDescriptor());
    const std::lock_guard lock(m_kept->mutex);
    if (!m_kept->templateBytes || now.isEmpty() || now != m_kept->templateStamp) {
        m_kept->templateBytes.reset();
        m_kept->templateBytes = FileRead::readFile(templateDescriptor());
        m_kept->templateStamp = now;
    }
    return *m_kept->templateBytes;
}

QString DataFolder::filePath(const QString& fileName) const
{
    return m_folder + u'/' + fileName;
}

QString programFolder()
{
    const QString folder = QCoreApplication::applicationDirPath();
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath() is empty when the folder has gone since the program started.
    return (resolved.isEmpty() ? folder : resolved) + u'/';
}
