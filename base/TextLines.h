#pragma once

#include <QByteArrayView>
#include <QStringList>
#include <QStringView>
#include <vector>

// Lines of text as the files the program reads have them: a line ends in CR LF, LF or CR.
namespace TextLines {

// One line: its characters are [start, end), its line break [end, next) (empty for a last line
// without one).
struct LineSpan {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype next = 0;
};

// The lines of `text`. A line break after the last line ends that line and begins no other, so an
// empty text has no lines and "a\n" has one.
std::vector<LineSpan> lineSpans(QStringView text);

// The same for UTF-8 text, in bytes.
std::vector<LineSpan> lineSpans(QByteArrayView utf8);

// The texts of the lines lineSpans() finds, without their line breaks.
QStringList splitLines(QStringView text);

} // namespace TextLines
