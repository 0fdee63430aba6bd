#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <zip.h>

// A mod's files by their names in the mod ("/" between folders), written as a mod folder or as a
// mod archive. Tests that use it link libzip.
using ModFiles = QMap<QString, QByteArray>;

inline void writeModFolder(const QString& folder, const ModFiles& files)
{
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString path = folder + u'/' + it.key();
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size())
            qFatal("cannot write %s", qPrintable(path));
    }
}

inline void writeModArchive(const QString& path, const ModFiles& files)
{
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip)
        qFatal("cannot create %s", qPrintable(path));
    for (auto it = files.begin(); it != files.end(); ++it) {
        zip_source_t* source = zip_source_buffer(zip, it.value().constData(), zip_uint64_t(it.value().size()), 0);
        if (zip_file_add(zip, it.key().toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0)
            qFatal("cannot add %s", qPrintable(it.key()));
    }
    if (zip_close(zip) != 0)
        qFatal("cannot write %s", qPrintable(path));
}
