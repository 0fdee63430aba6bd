#include "engine/BrandList.h"

#include "base/Error.h"
#include "base/TextEncoding.h"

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

// Splits at CR LF, LF or CR; a break after the last line ends that line and adds no entry.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n')
            ++end;
        lines.append(text.sliced(start, end - start));
        if (end < text.size() && text.at(end) == u'\r' && end + 1 < text.size() && text.at(end + 1) == u'\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

} // namespace

QStringList readBrandList(const QString& filePath)
{
    return splitLines(TextEncoding::decodeDataFile(readWholeFile(filePath)).text);
}
