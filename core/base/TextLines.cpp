#include "base/TextLines.h"

#include <QStringDecoder>

namespace TextLines {

namespace {

// The one rule for both kinds of text: in UTF-8, CR and LF are never part of another character.
template <typename Text> std::vector<LineSpan> spansOf(Text text)
{
    const auto isLineBreak = [&text](qsizetype i) { return text[i] == u'\r' || text[i] == u'\n'; };
    std::vector<LineSpan> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !isLineBreak(end))
            ++end;
        qsizetype next = end;
        if (next < text.size()) {
            ++next;
            if (text[end] == u'\r' && next < text.size() && text[next] == u'\n')
                ++next;
        }
        lines.push_back({start, end, next});
        start = next;
    }
    return lines;
}

} // namespace

std::vector<LineSpan> lineSpans(QStringView text)
{
    return spansOf(text);
}

std::vector<LineSpan> lineSpans(QByteArrayView utf8)
{
    return spansOf(utf8);
}

QStringList splitLines(QStringView text)
{
    QStringList lines;
    for (const LineSpan& line : lineSpans(text))
        lines.append(text.sliced(line.start, line.end - line.start).toString());
    return lines;
}

namespace {

// A decoder that keeps a byte-order mark at the start of what it decodes, where QString::fromUtf8()
// drops it.
QStringDecoder bomKeepingDecoder()
{
    return QStringDecoder(QStringConverter::Utf8,
                          QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
}

} // namespace

QStringList Utf8Lines::toStringList() const
{
    QStringDecoder decoder = bomKeepingDecoder();
    QStringList lines;
    forEachLine(m_utf8, [&](qsizetype start, qsizetype end) {
        lines.append(decoder.decode(QByteArrayView(m_utf8.constData() + start, end - start)));
    });
    return lines;
}

QString Utf8Lines::joined(QChar separator) const
{
    // UTF-8 takes at least as many bytes as UTF-16 takes code units for every character.
    QString text(m_utf8.size(), Qt::Uninitialized);
    QChar* end = text.data();
    QStringDecoder decoder = bomKeepingDecoder();
    bool first = true;
    forEachLine(m_utf8, [&](qsizetype start, qsizetype lineEnd) {
        if (!first)
            *end++ = separator;
        first = false;
        end = decoder.appendToBuffer(end, QByteArrayView(m_utf8.constData() + start, lineEnd - start));
    });
    text.truncate(end - text.constData());
    return text;
}

} // namespace TextLines
