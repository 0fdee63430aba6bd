/*
 * Decodes the whole file before splitting, so line ends are sought in characters, not bytes.
 */
#include "engine/BrandList.h"

#include "base/FileRead.h"
#include "base/TextEncoding.h"
#include "base/TextLines.h"

QStringList readBrandList(const QString& filePath)
{
    return TextLines::splitLines(TextEncoding::decodeDataFile(FileRead::readFile(filePath)).text);
}
