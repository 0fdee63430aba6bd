#include "windows/XmlHighlighter.h"

#include "windows/TAdvMemo.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <vector>

// The line is read by one hand-written scanner: at each place it looks only at the few characters
// a token can start with and reads the token from there, so a line costs time in proportion to its
// length. The rules are those of the patterns in the comments, with their meaning in Unicode:
// a word character is a letter, a number or "_", a digit any decimal digit, a blank any separator
// or control blank, and letters match in either case, as Unicode folds them.

namespace {

const QString commentStart = QStringLiteral("<!--");
const QString commentEnd = QStringLiteral("-->");
const QString lineCommentStart = QStringLiteral("//");
const QString delimiters = QStringLiteral(" =<?/>#\r\n");

QTextCharFormat stylerFormat(const QColor& colour, bool bold)
{
    QTextCharFormat format;
    format.setFont(TAdvMemo::editorFont(8), QTextCharFormat::FontPropertiesAll);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setForeground(colour);
    return format;
}

QHash<QString, QTextCharFormat> makeFormats()
{
    const QColor navy(0, 0, 128);
    QTextCharFormat comment;
    comment.setForeground(navy);
    comment.setFontItalic(true);
    QTextCharFormat number;
    number.setForeground(Qt::black);
    number.setFontWeight(QFont::Bold);
    QTextCharFormat url;
    url.setForeground(Qt::blue);
    url.setFontUnderline(true);
    return {
        {QStringLiteral("keyword"), stylerFormat(Qt::blue, false)},
        {QStringLiteral("single quote"), stylerFormat(Qt::blue, false)},
        {QStringLiteral("double quote"), stylerFormat(Qt::red, true)},
        {QStringLiteral("delimiter"), stylerFormat(Qt::blue, false)},
        {QStringLiteral("comment"), comment},
        {QStringLiteral("number"), number},
        {QStringLiteral("url"), url},
    };
}

const QHash<QString, QTextCharFormat>& formats()
{
    static const QHash<QString, QTextCharFormat> all = makeFormats();
    return all;
}

// The formats by style, looked up once rather than by name for every token.
struct Styles {
    QTextCharFormat comment = XmlHighlighter::format(QStringLiteral("comment"));
    QTextCharFormat doubleQuote = XmlHighlighter::format(QStringLiteral("double quote"));
    QTextCharFormat singleQuote = XmlHighlighter::format(QStringLiteral("single quote"));
    QTextCharFormat delimiter = XmlHighlighter::format(QStringLiteral("delimiter"));
    QTextCharFormat keyword = XmlHighlighter::format(QStringLiteral("keyword"));
    QTextCharFormat number = XmlHighlighter::format(QStringLiteral("number"));
    QTextCharFormat url = XmlHighlighter::format(QStringLiteral("url"));
};

const Styles& styles()
{
    static const Styles all;
    return all;
}

// One character of the line: its code point and how many UTF-16 units it takes.
struct Character {
    char32_t codePoint = 0;
    int units = 0; // 0: no character (before the start or past the end of the line)
};

Character characterAt(QStringView text, qsizetype position)
{
    if (position < 0 || position >= text.size())
        return {};
    const QChar first = text.at(position);
    if (first.isHighSurrogate() && position + 1 < text.size() && text.at(position + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(first, text.at(position + 1)), 2};
    return {first.unicode(), 1};
}

Character characterBefore(QStringView text, qsizetype position)
{
    if (position <= 0)
        return {};
    const QChar last = text.at(position - 1);
    if (last.isLowSurrogate() && position >= 2 && text.at(position - 2).isHighSurrogate())
        return {QChar::surrogateToUcs4(text.at(position - 2), last), 2};
    return {last.unicode(), 1};
}

// True where a token may start: not inside a pair of surrogates.
bool startsCharacter(QStringView text, qsizetype position)
{
    return !(text.at(position).isLowSurrogate() && position > 0 && text.at(position - 1).isHighSurrogate());
}

// A line holding a surrogate without its partner is not valid UTF-16; no keyword, number or web
// address is marked on it.
bool isValidUtf16(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isLowSurrogate())
            return false;
        if (c.isHighSurrogate()) {
            if (i + 1 == text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        }
    }
    return true;
}

bool isWordCharacter(const Character& c)
{
    return c.units > 0 && (c.codePoint == U'_' || QChar::isLetterOrNumber(c.codePoint));
}

bool isDigit(const Character& c)
{
    return c.units > 0 && QChar::isDigit(c.codePoint);
}

bool isBlank(char32_t c)
{
    return (c >= 0x09 && c <= 0x0d) || c == 0x85 || c == 0x180e || QChar::isSpace(c);
}

// A character that continues a name or a number ([\w:.\-]): a keyword must not stand next to one.
bool continuesName(const Character& c)
{
    return isWordCharacter(c) || c.codePoint == U':' || c.codePoint == U'.' || c.codePoint == U'-';
}

// Whether `c` from the text matches the letter `lower` of a pattern in either case, as Unicode
// folds case: the Kelvin sign is a "k", the long s an "s".
bool matchesIgnoringCase(QChar c, char lower)
{
    const char16_t unit = c.unicode();
    if (unit == char16_t(lower))
        return true;
    if (lower >= 'a' && lower <= 'z')
        return unit == char16_t(lower - 'a' + 'A') || (lower == 'k' && unit == 0x212a) ||
               (lower == 's' && unit == 0x017f);
    return false;
}

bool startsWithIgnoringCase(QStringView text, qsizetype position, const char* pattern)
{
    for (qsizetype i = 0; pattern[i]; ++i) {
        if (position + i >= text.size() || !matchesIgnoringCase(text.at(position + i), pattern[i]))
            return false;
    }
    return true;
}

// The keywords, longest first, so that the longest one found at a place is taken ("idrefs" before
// "idref" before "id").
const std::vector<QByteArray>& keywordsByLength()
{
    static const std::vector<QByteArray> all = [] {
        std::vector<QByteArray> keywords;
        for (const QString& keyword : XmlHighlighter::keywords())
            keywords.push_back(keyword.toLatin1());
        std::stable_sort(keywords.begin(), keywords.end(),
                         [](const QByteArray& a, const QByteArray& b) { return a.size() > b.size(); });
        return keywords;
    }();
    return all;
}

bool isLetter(char c)
{
    return c >= 'a' && c <= 'z';
}

// A keyword's letters at either end must not run on into a longer name; its brackets and "!"
// need no such edge ("<![CDATA[" is followed by the data at once).
int keywordLengthAt(QStringView text, qsizetype position)
{
    for (const QByteArray& keyword : keywordsByLength()) {
        if (!startsWithIgnoringCase(text, position, keyword.constData()))
            continue;
        if (isLetter(keyword.front()) && continuesName(characterBefore(text, position)))
            continue;
        if (isLetter(keyword.back()) && continuesName(characterAt(text, position + keyword.size())))
            continue;
        return int(keyword.size());
    }
    return 0;
}

// The units of the run of digits at `position`, a run always ending a whole digit.
qsizetype digitsAt(QStringView text, qsizetype position)
{
    qsizetype end = position;
    for (Character c = characterAt(text, end); isDigit(c); c = characterAt(text, end))
        end += c.units;
    return end - position;
}

// Digits, with points between groups of them ("1.0"), standing on their own:
// (?<![\w.])\d+(?:\.\d+)*(?!\w). When the last group runs on into a name, the number ends before
// its point ("1.2.3x" gives "1.2"); a single group running on is no number.
int numberLengthAt(QStringView text, qsizetype position)
{
    const Character before = characterBefore(text, position);
    if (isWordCharacter(before) || before.codePoint == U'.')
        return 0;
    qsizetype end = position + digitsAt(text, position);
    if (end == position)
        return 0;
    qsizetype lastGroup = position;
    while (end < text.size() && text.at(end) == u'.') {
        const qsizetype digits = digitsAt(text, end + 1);
        if (digits == 0)
            break;
        lastGroup = end;
        end += 1 + digits;
    }
    if (!isWordCharacter(characterAt(text, end)))
        return int(end - position);
    return lastGroup > position ? int(lastGroup - position) : 0;
}

// (?<!\w)(?:(?:https?|ftp)://|www\.|mailto:)[^\s"'<>]+
int urlLengthAt(QStringView text, qsizetype position)
{
    if (isWordCharacter(characterBefore(text, position)))
        return 0;
    qsizetype end = position;
    for (const char* prefix : {"https://", "http://", "ftp://", "www.", "mailto:"}) {
        if (startsWithIgnoringCase(text, position, prefix)) {
            end = position + qsizetype(std::strlen(prefix));
            break;
        }
    }
    if (end == position)
        return 0;
    const qsizetype addressStart = end;
    for (Character c = characterAt(text, end); c.units > 0 && !isBlank(c.codePoint) && c.codePoint != U'"' &&
                                               c.codePoint != U'\'' && c.codePoint != U'<' && c.codePoint != U'>';
         c = characterAt(text, end))
        end += c.units;
    return end > addressStart ? int(end - position) : 0;
}

} // namespace

XmlHighlighter::XmlHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

QTextCharFormat XmlHighlighter::format(const QString& style)
{
    return formats().value(style);
}

const QStringList& XmlHighlighter::keywords()
{
    static const QStringList all = {
        "![cdata[", "![ignore[", "![include[", "!doctype",    "!element", "]]",        "encoding", "entity",
        "fixed",    "id",        "idref",      "idrefs",      "implied",  "nmtoken",   "nmtokens", "notation",
        "pcdata",   "required",  "val",        "xml version", "xml:lang", "xml:space",
    };
    return all;
}

void XmlHighlighter::highlightBlock(const QString& text)
{
    setCurrentBlockState(OutsideComment);
    m_tokensAllowed = isValidUtf16(text);
    int position = previousBlockState() == InsideComment ? highlightComment(text, 0, 0) : 0;
    while (position < text.size())
        position = highlightFrom(text, position);
}

// Gives the piece of text that starts at `position` its format and returns where the next begins.
int XmlHighlighter::highlightFrom(const QString& text, int position)
{
    const QStringView line(text);
    const QChar c = line.at(position);
    if (c == u'<' && line.mid(position).startsWith(commentStart))
        return highlightComment(text, position, position + int(commentStart.size()));
    if (c == u'/' && line.mid(position).startsWith(lineCommentStart)) {
        setFormat(position, int(text.size()) - position, styles().comment);
        return int(text.size());
    }
    if (c == u'"')
        return highlightUpTo(text, position, c, styles().doubleQuote);
    if (c == u'\'')
        return highlightUpTo(text, position, c, styles().singleQuote);
    if (m_tokensAllowed && startsCharacter(line, position)) {
        using LengthAt = int (*)(QStringView, qsizetype);
        for (const auto& [lengthAt, format] : {std::pair<LengthAt, const QTextCharFormat*>{urlLengthAt, &styles().url},
                                               {keywordLengthAt, &styles().keyword},
                                               {numberLengthAt, &styles().number}}) {
            if (const int length = lengthAt(line, position)) {
                setFormat(position, length, *format);
                return position + length;
            }
        }
    }
    if (delimiters.contains(c))
        setFormat(position, 1, styles().delimiter);
    return position + 1;
}

// A comment runs from `start` to its end, which is looked for from `searchFrom` on, or on to the
// next line when it does not end on this one.
int XmlHighlighter::highlightComment(const QString& text, int start, int searchFrom)
{
    const qsizetype end = text.indexOf(commentEnd, searchFrom);
    const int stop = end < 0 ? int(text.size()) : int(end + commentEnd.size());
    setFormat(start, stop - start, styles().comment);
    if (end < 0)
        setCurrentBlockState(InsideComment);
    return stop;
}

// Quoted text runs to the next quote of the same kind, or to the end of the line.
int XmlHighlighter::highlightUpTo(const QString& text, int position, QChar closing, const QTextCharFormat& format)
{
    const qsizetype end = text.indexOf(closing, position + 1);
    const int stop = end < 0 ? int(text.size()) : int(end + 1);
    setFormat(position, stop - position, format);
    return stop;
}
