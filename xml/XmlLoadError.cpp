#include "xml/XmlLoadError.h"

#include "base/Error.h"
#include "base/MessageText.h"
#include "xml/XmlCharacters.h"

#include <algorithm>

namespace Xml {

TextPosition positionAt(QStringView text, qsizetype index)
{
    TextPosition position;
    for (qsizetype i = 0; i < index && i < text.size(); ++i) {
        const QChar c = text[i];
        const bool crBeforeLf = c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n';
        if (c == u'\n' || (c == u'\r' && !crBeforeLf)) {
            ++position.line;
            position.column = 1;
        } else if (!crBeforeLf && !c.isLowSurrogate()) {
            ++position.column;
        }
    }
    return position;
}

TextPosition positionAtUtf8(const QByteArray& utf8, qsizetype offset)
{
    const QString prefix = fromUtf8(utf8.constData(), qBound(qsizetype(0), offset, utf8.size()));
    return positionAt(prefix, prefix.size());
}

QString excerpt(std::string_view utf8)
{
    // Enough bytes for one character more than an excerpt shows, so that a long text still ends in
    // "…" and a sequence cut at the end is never shown.
    constexpr size_t enough = 4 * (MessageText::excerptLength + 1);
    return MessageText::excerpt(fromUtf8(utf8.data(), qsizetype(std::min(utf8.size(), enough))));
}

[[noreturn]] void throwNotWellFormed(const QString& sourceName, const QString& reason, TextPosition at)
{
    throw Error(QStringLiteral("Die Datei %1 ist kein wohlgeformtes XML: %2 (Zeile %3, Spalte %4).")
                    .arg(sourceName, reason, QString::number(at.line), QString::number(at.column)));
}

} // namespace Xml
