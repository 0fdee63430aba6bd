#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <string_view>

// Where in a file's text a fault lies, and the error a load throws for text that is not
// well-formed.
namespace Xml {

struct TextPosition {
    qsizetype line = 1;
    qsizetype column = 1;
};

// Text from the parsed tree, in UTF-8, as a message quotes it (see MessageText::excerpt()); only the
// beginning of a long text is converted.
QString excerpt(std::string_view utf8);

// Line and column (both from 1, columns in characters) of `index` in `text`; CR LF, LF and CR
// each end a line.
TextPosition positionAt(QStringView text, qsizetype index);

// The same for a byte offset into UTF-8 text.
TextPosition positionAtUtf8(const QByteArray& utf8, qsizetype offset);

// Throws Error saying that `sourceName` is not well-formed XML, with the reason and its position.
[[noreturn]] void throwNotWellFormed(const QString& sourceName, const QString& reason, TextPosition at);

} // namespace Xml
