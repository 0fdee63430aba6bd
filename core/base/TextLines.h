#pragma once

#include "base/ByteScan.h"

#include <QByteArray>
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

// Calls line(start, end) with the byte range of each line of the UTF-8 text, as lineSpans()
// finds them. The bytes up to the next break are passed over sixteen at a time.
template <typename Line> void forEachLine(QByteArrayView utf8, Line line)
{
    const char* text = utf8.data();
    const qsizetype size = utf8.size();
    const auto isBreak = [](ByteScan::Sixteen sixteen) { return (sixteen == '\r') | (sixteen == '\n'); };
    qsizetype start = 0;
    while (start < size) {
        qsizetype end = ByteScan::skipUnflagged(text, start, size, isBreak);
        while (end < size && text[end] != '\r' && text[end] != '\n')
            ++end;
        line(start, end);
        start = end + 1;
        if (end + 1 < size && text[end] == '\r' && text[end + 1] == '\n')
            ++start;
    }
}

// Lines held as one UTF-8 text, the lines being those lineSpans() finds in it. A line becomes a
// QString only when it is asked for, so that a text that is only saved is never converted. A
// byte-order mark at the start of a line is a character of that line (U+FEFF), as anywhere else.
class Utf8Lines {
public:
    // What the writer of the text saw to, beyond its being UTF-8.
    enum class Form {
        Unknown,
        TrimmedCrLf, // every line ends in CR LF, the last one too, and none in a blank or control character
    };

    Utf8Lines() = default;
    explicit Utf8Lines(QByteArray utf8, Form form = Form::Unknown) : m_utf8(std::move(utf8)), m_form(form) {}

    const QByteArray& utf8() const { return m_utf8; }
    bool isEmpty() const { return m_utf8.isEmpty(); }
    Form form() const { return m_form; }

    QStringList toStringList() const;

    // The lines joined by `separator`, as toStringList().join(separator) gives them, decoded
    // straight into one string.
    QString joined(QChar separator) const;

    // Lines are the same when their texts are: the form only says what is known of a text.
    friend bool operator==(const Utf8Lines& a, const Utf8Lines& b) { return a.m_utf8 == b.m_utf8; }

private:
    QByteArray m_utf8;
    Form m_form = Form::Unknown;
};

} // namespace TextLines
