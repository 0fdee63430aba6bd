#pragma once

#include "engine/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

// The data folder the build copies beside the programs and the tests, as shipped.
inline DataFolder shippedDataFolder()
{
    return DataFolder(QStringLiteral(FURROWQUILL_BIN_DIR "/Data"));
}

// A copy of the shipped data folder for one test to change: a folder "Data" inside a temporary
// folder of its own, which also has room for the test's other files. Both go with the copy.
class DataFolderCopy {
public:
    DataFolderCopy() : m_data(m_folder.filePath(QStringLiteral("Data")))
    {
        const QString shipped = shippedDataFolder().folder();
        if (!QDir().mkpath(m_data.folder()))
            qFatal("cannot make %s", qPrintable(m_data.folder()));
        for (const QString& name : QDir(shipped).entryList(QDir::Files)) {
            if (!QFile::copy(shipped + u'/' + name, m_data.filePath(name)))
                qFatal("cannot copy %s", qPrintable(name));
        }
    }

    const DataFolder& data() const { return m_data; }

    // A path beside the data folder, in the copy's own temporary folder.
    QString path(const QString& name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
    DataFolder m_data;
};
