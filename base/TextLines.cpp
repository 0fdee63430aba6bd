#include "base/TextLines.h"

namespace TextLines {

namespace {

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

} // namespace

std::vector<LineSpan> lineSpans(QStringView text)
{
    std::vector<LineSpan> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !isLineBreak(text.at(end)))
            ++end;
        qsizetype next = end;
        if (next < text.size()) {
            ++next;
            if (text.at(end) == u'\r' && next < text.size() && text.at(next) == u'\n')
                ++next;
        }
        lines.push_back({start, end, next});
        start = next;
    }
    return lines;
}

QStringList splitLines(QStringView text)
{
    QStringList lines;
    for (const LineSpan& line : lineSpans(text))
        lines.append(text.sliced(line.start, line.end - line.start).toString());
    return lines;
}

} // namespace TextLines
