#include "xml/XmlLoadError.h"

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

TextPosition positionAtUtf8(QByteArrayView utf8, qsizetype offset)
{
    const QString prefix = fromUtf8(utf8.constData(), qBound(qsizetype(0), offset, utf8.size()));
    return positionAt(prefix, prefix.size());
}

qsizetype LineIndex::lineAt(qsizetype offset) const
{
    return 1 + (std::upper_bound(m_starts.begin(), m_starts.end(), quint32(offset)) - m_starts.begin());
}

std::span<const quint32> LineIndex::startsAfter(qsizetype from, qsizetype to) const
{
    const auto first = std::upper_bound(m_starts.begin(), m_starts.end(), quint32(from));
    const auto last = std::upper_bound(first, m_starts.end(), quint32(to));
    return {first, last};
}

TextPosition LineIndex::positionOf(QByteArrayView utf8, qsizetype offset) const
{
    const qsizetype end = qBound(qsizetype(0), offset, utf8.size());
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), quint32(end));
    const qsizetype lineStart = after == m_starts.begin() ? 0 : qsizetype(*(after - 1));
    TextPosition position{1 + (after - m_starts.begin()), 1};
    // A character is one lead byte and its continuation bytes. A line that holds more than a LF at
    // its start began with the LF of a CR LF.
    const auto isContinuation = [&utf8](qsizetype i) { return (uchar(utf8[i]) & 0xC0) == 0x80; };
    const qsizetype first = end > lineStart && utf8[lineStart] == '\n' ? lineStart + 1 : lineStart;
    for (qsizetype i = first; i < end; ++i) {
        if (!isContinuation(i))
            ++position.column;
    }
    // pugixml moves an offset at the end of the text back by one byte, which can cut the last
    // character; its bytes before the cut count one each, as decoding them does.
    if (end < utf8.size() && isContinuation(end)) {
        for (qsizetype i = end; i > first && isContinuation(i - 1); --i)
            ++position.column;
    }
    return position;
}

QString excerpt(std::string_view utf8)
{
    // Enough bytes for one character more than an excerpt shows, so that a long text still ends in
    // "…" and a sequence cut at the end is never shown.
    constexpr size_t enough = 4 * (MessageText::excerptLength + 1);
    return MessageText::excerpt(fromUtf8(utf8.data(), qsizetype(std::min(utf8.size(), enough))));
}

QString LoadError::message(const QString& sourceName) const
{
    const QString fileName = MessageText::fileName(sourceName);
    switch (kind) {
    case Kind::NotWellFormed:
        // How the author mends it by hand, as the program reads only well-formed files.
        return QStringLiteral("Die Datei %1 ist kein wohlgeformtes XML: %2 (Zeile %3, Spalte %4). %5")
            .arg(fileName, detail, QString::number(position.line), QString::number(position.column),
                 wrongEncoding ? QStringLiteral("Speichern Sie die Datei in einem Texteditor in der Kodierung, die "
                                                "ihre XML-Deklaration nennt (meist UTF-8), und öffnen Sie sie dann "
                                                "erneut.")
                               : QStringLiteral("Berichtigen Sie die Stelle in einem Texteditor und öffnen Sie die "
                                                "Datei dann erneut."));
    case Kind::UnsupportedEncoding:
        return QStringLiteral("Die Kodierung \"%1\" der Datei %2 wird nicht unterstützt.")
            .arg(MessageText::excerpt(detail), fileName);
    case Kind::Utf16InSingleBytes:
        return QStringLiteral("Die Datei %1 gibt die Kodierung \"%2\" an, beginnt aber weder mit einer "
                              "Byte-Order-Markierung noch mit UTF-16-Zeichen.")
            .arg(fileName, MessageText::excerpt(detail));
    }
    return {};
}

} // namespace Xml
