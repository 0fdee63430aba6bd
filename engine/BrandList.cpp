#include "engine/BrandList.h"

#include "base/Error.h"
#include "base/TextEncoding.h"
#include "base/TextLines.h"

#include <QFile>
#include <QFileInfo>

namespace {

Error cannotOpen(const QString& path, const QString& reason)
{
    return Error(QStringLiteral("Datei %1 kann nicht geöffnet werden. %2").arg(path, reason));
}

QByteArray readWholeFile(const QString& path)
{
    // QFile refuses a folder with a reason in English; the message says it in German.
    if (QFileInfo(path).isDir())
        throw cannotOpen(path, QStringLiteral("Keine reguläre Datei"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw cannotOpen(path, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw cannotOpen(path, file.errorString());
    return bytes;
}

} // namespace

QStringList readBrandList(const QString& filePath)
{
    return TextLines::splitLines(TextEncoding::decodeDataFile(readWholeFile(filePath)).text);
}
