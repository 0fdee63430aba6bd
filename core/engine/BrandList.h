#pragma once

#include <QStringList>

// Reads the brand list Data/Brands.txt: one entry per line, each kept exactly as it stands (blanks
// included, an empty line an empty entry). The encoding comes from a byte-order mark (UTF-8,
// UTF-16 LE, UTF-16 BE), else UTF-8 when valid, else Windows-1252; lines end in CR LF, LF or CR,
// and a line break after the last line adds no entry.
// Throws Error naming the file when it cannot be read.
QStringList readBrandList(const QString& filePath);
