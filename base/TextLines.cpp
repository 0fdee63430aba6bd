#include "base/TextLines.h"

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

} // namespace TextLines
