#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Where in a file's text a fault lies, and the error a load throws for text that is not
// well-formed.
namespace Xml {

struct TextPosition {
    qsizetype line = 1;
    qsizetype column = 1;
};

// Line and column (both from 1, columns in characters) of `index` in `text`; CR LF, LF and CR
// each end a line.
TextPosition positionAt(QStringView text, qsizetype index);

// The same for a byte offset into UTF-8 text.
TextPosition positionAtUtf8(const QByteArray& utf8, qsizetype offset);

// Throws Error saying that `sourceName` is not well-formed XML, with the reason and its position.
[[noreturn]] void throwNotWellFormed(const QString& sourceName, const QString& reason, TextPosition at);

} // namespace Xml
