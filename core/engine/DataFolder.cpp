#include "engine/DataFolder.h"

#include <QCoreApplication>
#include <QFileInfo>

DataFolder DataFolder::besideExecutable()
{
    return DataFolder(programFolder() + QStringLiteral("Data"));
}

DataFolder::DataFolder(QString folder) : m_folder(std::move(folder)) {}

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
