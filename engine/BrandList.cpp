#include "engine/BrandList.h"

#include "base/FileRead.h"
#include "base/TextEncoding.h"

namespace {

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
    return splitLines(TextEncoding::decodeDataFile(FileRead::readFile(filePath)).text);
}
