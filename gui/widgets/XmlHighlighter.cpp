#include "widgets/XmlHighlighter.h"

#include "widgets/TAdvMemo.h"

#include <QHash>
#include <QScopedValueRollback>
#include <QTextBlockUserData>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <vector>

// The line is read by one hand-written scanner: at each place it looks only at the few characters
// a token can start with and reads the token from there, so a line costs time in proportion to its
// length. The rules are those of the patterns in the comments, read as Qt's regular expressions
// read them by default: a word character is an ASCII letter, digit or "_", a digit one of 0 to 9,
// a blank one of space, tab, line feed, vertical tab, form feed and carriage return; letters match
// in either case as Unicode folds them, so the Kelvin sign is a "k" and the long s an "s".

namespace {

const QString commentStart = QStringLiteral("<!--");
const QString commentEnd = QStringLiteral("-->");
const QString lineCommentStart = QStringLiteral("//");

bool isDelimiter(QChar c)
{
    switch (c.unicode()) {
    case u' ':
    case u'=':
    case u'<':
    case u'?':
    case u'/':
    case u'>':
    case u'#':
    case u'\r':
    case u'\n':
        return true;
    default:
        return false;
    }
}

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

// The first place at which a web address, keyword or number may be found: the patterns for them
// find nothing in a stretch of the line that holds a surrogate without its partner, and that
// stretch runs from the character before the place to the end of the line.
qsizetype firstPlaceForTokens(QStringView text)
{
    qsizetype lastLone = -2;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            lastLone = i;
    }
    return lastLone + 2;
}

bool isAsciiDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

bool isWordCharacter(const Character& c)
{
    const char32_t x = c.codePoint;
    return c.units > 0 && ((x >= U'a' && x <= U'z') || (x >= U'A' && x <= U'Z') || isAsciiDigit(x) || x == U'_');
}

bool isDigit(const Character& c)
{
    return c.units > 0 && isAsciiDigit(c.codePoint);
}

bool isBlank(char32_t c)
{
    return c == U' ' || (c >= 0x09 && c <= 0x0d);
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
        if (isLetter(keyword.front())) {
            const Character before = characterBefore(text, position);
            if (continuesName(before))
                continue;
        }
        if (isLetter(keyword.back())) {
            const Character after = characterAt(text, position + keyword.size());
            if (continuesName(after))
                continue;
        }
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

// Any character but a blank, a quote, "<" and ">".
bool continuesAddress(const Character& c)
{
    const char32_t x = c.codePoint;
    return c.units > 0 && !isBlank(x) && x != U'"' && x != U'\'' && x != U'<' && x != U'>';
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
    for (Character c = characterAt(text, end); continuesAddress(c); c = characterAt(text, end))
        end += c.units;
    return end > addressStart ? int(end - position) : 0;
}

// Whether a web address, a keyword or a number may start with `c`: the first letters of the
// address prefixes and keywords in either case, and digits.
bool mayStartToken(QChar c)
{
    static const std::array<bool, 128> starts = [] {
        std::array<bool, 128> table{};
        QByteArray firsts = "hfwm0123456789";
        for (const QString& keyword : XmlHighlighter::keywords())
            firsts += keyword.front().toLatin1();
        for (const char first : firsts) {
            table[static_cast<unsigned char>(first)] = true;
            table[size_t(QChar::toUpper(char32_t(static_cast<unsigned char>(first))))] = true;
        }
        return table;
    }();
    const char16_t unit = c.unicode();
    return unit < 128 && starts[unit];
}

bool isAsciiLetterOrDigit(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9');
}

// A letter or digit inside a word: no web address, number or keyword that starts with a letter
// or digit may start there, as each must not follow a word character. The common case of the
// scan, decided without looking up any Unicode property.
bool insideAsciiWord(QStringView text, qsizetype position)
{
    if (position == 0 || !isAsciiLetterOrDigit(text.at(position).unicode()))
        return false;
    const char16_t before = text.at(position - 1).unicode();
    return isAsciiLetterOrDigit(before) || before == u'_';
}

// Reads one line from left to right and hands each coloured piece to `mark(start, count, format)`,
// in order; whatever starts first holds until it ends. `startsInComment`: the line begins inside
// a comment opened above. Returns whether a comment goes on past the line.
class LineScanner {
public:
    using Mark = std::function<void(int start, int count, const QTextCharFormat& format)>;

    LineScanner(QStringView text, Mark mark)
        : m_text(text), m_mark(std::move(mark)), m_tokensFrom(firstPlaceForTokens(text))
    {
    }

    bool scan(bool startsInComment)
    {
        int position = startsInComment ? comment(0, 0) : 0;
        while (position < m_text.size())
            position = pieceFrom(position);
        return m_endsInComment;
    }

private:
    // Gives the piece of text that starts at `position` its format and returns where the next
    // begins.
    int pieceFrom(int position)
    {
        const QChar c = m_text.at(position);
        if (c == u'<' && m_text.mid(position).startsWith(commentStart))
            return comment(position, position + int(commentStart.size()));
        if (c == u'/' && m_text.mid(position).startsWith(lineCommentStart)) {
            m_mark(position, int(m_text.size()) - position, styles().comment);
            return int(m_text.size());
        }
        if (c == u'"')
            return quoted(position, c, styles().doubleQuote);
        if (c == u'\'')
            return quoted(position, c, styles().singleQuote);
        if (position >= m_tokensFrom && mayStartToken(c) && !insideAsciiWord(m_text, position) &&
            startsCharacter(m_text, position)) {
            using LengthAt = int (*)(QStringView, qsizetype);
            for (const auto& [lengthAt, format] :
                 {std::pair<LengthAt, const QTextCharFormat*>{urlLengthAt, &styles().url},
                  {keywordLengthAt, &styles().keyword},
                  {numberLengthAt, &styles().number}}) {
                if (const int length = lengthAt(m_text, position)) {
                    m_mark(position, length, *format);
                    return position + length;
                }
            }
        }
        if (isDelimiter(c))
            m_mark(position, 1, styles().delimiter);
        return position + 1;
    }

    // A comment runs from `start` to its end, which is looked for from `searchFrom` on, or on to
    // the next line when it does not end on this one.
    int comment(int start, int searchFrom)
    {
        const qsizetype end = m_text.indexOf(commentEnd, searchFrom);
        const int stop = end < 0 ? int(m_text.size()) : int(end + commentEnd.size());
        m_mark(start, stop - start, styles().comment);
        m_endsInComment = end < 0;
        return stop;
    }

    // Quoted text runs to the next quote of the same kind, or to the end of the line.
    int quoted(int position, QChar closing, const QTextCharFormat& format)
    {
        const qsizetype end = m_text.indexOf(closing, position + 1);
        const int stop = end < 0 ? int(m_text.size()) : int(end + 1);
        m_mark(position, stop - position, format);
        return stop;
    }

    QStringView m_text;
    Mark m_mark;
    qsizetype m_tokensFrom;
    bool m_endsInComment = false;
};

// Whether a comment goes on past the line. Without a comment start in it, a search for the end of
// the open comment tells.
bool endsInComment(QStringView text, bool startsInComment)
{
    if (!text.contains(commentStart))
        return startsInComment && !text.contains(commentEnd);
    return LineScanner(text, [](int, int, const QTextCharFormat&) {}).scan(startsInComment);
}

// The columns of a line that were coloured on demand, and whether the line then began inside a
// comment; when that changes, the colours are stale.
struct ColouredColumns : QTextBlockUserData {
    ColouredColumns(int columnFrom, int columnTo, bool inComment)
        : from(columnFrom), to(columnTo), startsInComment(inComment)
    {
    }
    int from;
    int to;
    bool startsInComment;
};

// The end states kept in each line's user state while colouring on demand.
enum LineState { StateUnknown = -1, OutsideComment = 0, InsideComment = 1 };

} // namespace

XmlHighlighter::XmlHighlighter(QTextDocument* document) : QSyntaxHighlighter(document), m_document(document) {}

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
    const bool startsInComment = previousBlockState() == InsideComment;
    const bool ends = LineScanner(text, [this](int start, int count, const QTextCharFormat& format) {
                          setFormat(start, count, format);
                      }).scan(startsInComment);
    setCurrentBlockState(ends ? InsideComment : OutsideComment);
}

// On demand, the highlighter leaves the document's changes to itself: Qt's highlighting would
// read every line of it at every change.
void XmlHighlighter::setColouringOnDemand(bool onDemand)
{
    if (onDemand == m_onDemand || !m_document)
        return;
    m_onDemand = onDemand;
    if (m_onDemand) {
        QSyntaxHighlighter::setDocument(nullptr);
        m_statesKnownBelow = 0;
        m_changes = connect(m_document, &QTextDocument::contentsChange, this, &XmlHighlighter::documentChanged);
        return;
    }
    disconnect(m_changes);
    for (QTextBlock block = m_document->firstBlock(); block.isValid(); block = block.next())
        block.setUserData(nullptr);
    QSyntaxHighlighter::setDocument(m_document);
    rehighlight();
}

// The lines changed lose their colours, and the comment states from the first of them on are
// read again when asked for.
void XmlHighlighter::documentChanged(int position, int /*removed*/, int added)
{
    if (m_applying || !m_document)
        return;
    QTextBlock block = m_document->findBlock(position);
    if (!block.isValid())
        block = m_document->lastBlock();
    m_statesKnownBelow = std::min(m_statesKnownBelow, block.blockNumber());
    const QTextBlock last = m_document->findBlock(position + added);
    for (; block.isValid(); block = block.next()) {
        if (block.userData())
            block.setUserData(nullptr);
        if (block == last)
            break;
    }
}

// Reads the comment states of the lines above `block` that are not known yet.
bool XmlHighlighter::startsInComment(const QTextBlock& block)
{
    const int number = block.blockNumber();
    if (number == 0)
        return false;
    if (m_statesKnownBelow < number) {
        QTextBlock line = m_document->findBlockByNumber(m_statesKnownBelow);
        bool inComment = m_statesKnownBelow > 0 && line.previous().userState() == InsideComment;
        for (; line.isValid() && line.blockNumber() < number; line = line.next()) {
            inComment = endsInComment(line.text(), inComment);
            line.setUserState(inComment ? InsideComment : OutsideComment);
        }
        m_statesKnownBelow = number;
    }
    return block.previous().userState() == InsideComment;
}

void XmlHighlighter::colourColumns(const QTextBlock& block, int from, int to)
{
    if (!m_onDemand || !block.isValid() || block.document() != m_document)
        return;
    const int length = block.length();
    from = std::clamp(from, 0, length);
    to = std::clamp(to, from, length);
    const bool inComment = startsInComment(block);
    if (const auto* coloured = static_cast<const ColouredColumns*>(block.userData());
        coloured && coloured->startsInComment == inComment && coloured->from <= from && to <= coloured->to)
        return;

    const bool whole = length <= wholeLineLength;
    const int colourFrom = whole ? 0 : std::max(0, from - columnsAround);
    const int colourTo = whole ? length : std::min(length, to + columnsAround);
    QList<QTextLayout::FormatRange> ranges;
    const auto mark = [&](int start, int count, const QTextCharFormat& format) {
        const int pieceFrom = std::max(start, colourFrom);
        const int pieceTo = std::min(start + count, colourTo);
        if (pieceFrom >= pieceTo)
            return;
        if (!ranges.isEmpty() && ranges.back().start + ranges.back().length == pieceFrom &&
            ranges.back().format == format)
            ranges.back().length += pieceTo - pieceFrom;
        else
            ranges.append({pieceFrom, pieceTo - pieceFrom, format});
    };
    const QString text = block.text();
    const bool ends = LineScanner(text, mark).scan(inComment);

    QTextBlock line = block;
    if (line.blockNumber() < m_statesKnownBelow && (line.userState() == InsideComment) != ends)
        m_statesKnownBelow = line.blockNumber() + 1;
    line.setUserState(ends ? InsideComment : OutsideComment);
    line.setUserData(new ColouredColumns(colourFrom, colourTo, inComment));
    const QScopedValueRollback applying(m_applying, true);
    line.layout()->setFormats(ranges);
    // A line not laid out yet takes its colours when it is; one laid out must be laid out again,
    // which the document's layout does at once.
    if (line.layout()->lineCount() > 0)
        m_document->markContentsDirty(line.position(), line.length());
}
