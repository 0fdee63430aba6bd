#include "xml/XmlTextForm.h"

#include "base/ByteScan.h"
#include "base/TextLines.h"
#include "xml/XmlCharacters.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Xml {

namespace {

// A line break and the most tabs the layout puts after one, made at compile time.
constexpr auto lineBreakAndMostTabs = [] {
    std::array<char, 2 + maxLaidOutIndent + 1> text{};
    text.fill('\t');
    text[0] = '\r';
    text[1] = '\n';
    return text;
}();

// The text is built in UTF-8, as pugixml holds names and values, and stays so: every character XML
// reserves is ASCII, so escaping works on bytes and copies the runs between them whole. The line
// breaks it writes are CR LF, so that the text mostly is the saved file already.

// The text being written, in the byte array it ends up in: appending is a compare and a copy, and
// the array doubles when full.
class TextOut {
public:
    explicit TextOut(qsizetype capacity) : m_bytes(std::max<qsizetype>(capacity, 64), Qt::Uninitialized)
    {
        m_data = m_bytes.data();
    }

    void append(const char* data, size_t size)
    {
        if (m_size + qsizetype(size) > m_bytes.size())
            grow(qsizetype(size));
        std::memcpy(m_data + m_size, data, size);
        m_size += qsizetype(size);
    }
    TextOut& operator+=(std::string_view text)
    {
        append(text.data(), text.size());
        return *this;
    }

    // A name as pugixml holds it, ended by NUL: copied byte by byte, as names are short and their
    // length is not known. Gives it with its length.
    std::string_view appendName(const char* name)
    {
        size_t size = 0;
        for (; name[size]; ++size)
            *this += name[size];
        return {name, size};
    }

    TextOut& operator+=(char c)
    {
        if (m_size == m_bytes.size())
            grow(1);
        m_data[m_size++] = c;
        return *this;
    }

    // Where a line ends: a line break, then what begins the next line (tabs, no line break). The
    // line is noted as trimmed or not.
    void appendLineBreak(std::string_view breakAndNext)
    {
        noteLineEndAt(m_size);
        *this += breakAndNext;
    }

    // A line break and `tabs` tabs (up to maxLaidOutIndent + 1), as the layout puts before each
    // child and end tag: the longest such is copied whole, a copy of known size that needs no call
    // into the C library, and the text then ends after the tabs wanted.
    void appendLineBreakAndTabs(int tabs)
    {
        Q_ASSERT(tabs >= 0 && tabs <= maxLaidOutIndent + 1);
        noteLineEndAt(m_size);
        reserve(lineBreakAndMostTabs.size());
        std::memcpy(m_data + m_size, lineBreakAndMostTabs.data(), lineBreakAndMostTabs.size());
        m_size += 2 + tabs;
    }

    // Room for `size` more bytes, for the puts below, which do not look.
    void reserve(size_t size)
    {
        if (m_size + qsizetype(size) > m_bytes.size())
            grow(qsizetype(size));
    }
    // Bytes from a text that goes on to `readable`: a short run, as a line of prose is, is copied
    // sixteen bytes at a time when the text has them, which needs room for fifteen more.
    void put(const char* data, size_t size, const char* readable)
    {
        if (size <= 128 && size_t(readable - data) >= 128) {
            for (size_t i = 0; i < size; i += 16)
                std::memcpy(m_data + m_size + qsizetype(i), data + i, 16);
        } else {
            std::memcpy(m_data + m_size, data, size);
        }
        m_size += qsizetype(size);
    }
    // The first `size` of eight bytes, which are copied whole: room for eight is needed.
    void putPadded(const char (&eight)[8], int size)
    {
        std::memcpy(m_data + m_size, eight, 8);
        m_size += size;
    }
    // A line break, CR LF, as appendLineBreak() writes it, after a line that ends in `last`, or
    // in what was written before when `last` is null.
    void putLineBreak(const char* last)
    {
        if (last)
            noteLineEnd(static_cast<unsigned char>(*last));
        else
            noteLineEndAt(m_size);
        m_data[m_size] = '\r';
        m_data[m_size + 1] = '\n';
        m_size += 2;
    }

    // Text written as it is, which may hold line breaks of any kind: each is looked at.
    void appendVerbatim(std::string_view text)
    {
        const qsizetype from = m_size;
        *this += text;
        for (qsizetype i = from; i < m_size; ++i) {
            if (m_data[i] == '\r') {
                noteLineEndAt(i);
                m_trimmedCrLf = m_trimmedCrLf && i + 1 < m_size && m_data[i + 1] == '\n';
            } else if (m_data[i] == '\n' && (i == from || m_data[i - 1] != '\r')) {
                m_trimmedCrLf = false;
            }
        }
    }

    // Whether every line break written is CR LF and no line ends in a blank or control character.
    // Every CR and LF the text holds comes through appendLineBreak(), putLineBreak() or
    // appendVerbatim(); the other appends are of text without line breaks.
    bool linesAreTrimmedCrLf() const { return m_trimmedCrLf; }

    QByteArray take()
    {
        m_bytes.truncate(m_size);
        return std::move(m_bytes);
    }

private:
    void grow(qsizetype needed)
    {
        m_bytes.resize(std::max(2 * m_bytes.size(), m_size + needed));
        m_data = m_bytes.data();
    }

    // The line ending at `end` (its CR) is trimmed when it is empty or ends in a character above
    // the blank.
    void noteLineEndAt(qsizetype end) { noteLineEnd(static_cast<unsigned char>(end > 0 ? m_data[end - 1] : '\n')); }
    void noteLineEnd(unsigned char last) { m_trimmedCrLf = m_trimmedCrLf && (last == '\n' || last > 32); }

    QByteArray m_bytes;
    char* m_data = nullptr;
    qsizetype m_size = 0;
    bool m_trimmedCrLf = true;
};

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isWhiteSpaceOnly(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), isWhiteSpace);
}

bool isBlankOrTab(char c)
{
    return c == ' ' || c == '\t';
}

void appendCharacterReference(TextOut& out, char c)
{
    out += "&#";
    out += std::to_string(int(c));
    out += ';';
}

// Which of sixteen bytes escaping a text looks at: those appendEscapedText() handles. It copies the
// others in runs.
const auto needALook = [](ByteScan::Sixteen sixteen) {
    return (sixteen == '\n') | (sixteen == '&') | (sixteen == '<') | (sixteen == '>') | (sixteen == '\r');
};

// The same for one byte.
bool needsALook(char c)
{
    return c == '\n' || c == '&' || c == '<' || c == '>' || c == '\r';
}

// The escaped form of a byte that needs one in text, padded to eight bytes so that it is copied
// whole, with its length.
struct Escape {
    char bytes[8];
    int size;
};

Escape escapeOf(char c)
{
    switch (c) {
    case '&':
        return {"&amp;", 5};
    case '<':
        return {"&lt;", 4};
    case '>':
        return {"&gt;", 4};
    default: // '\r'
        return {"&#13;", 5};
    }
}

// Text is escaped so that it reads back as it was, with one exception. Blanks and tabs right before
// a line break are left out, as the saved file trims them from the ends of its lines: the game does
// not see them, and an author reading the file sees plain text. A text that is only white space
// would be dropped by loading, so it is written as character references, and so is CR, which
// loading would turn into LF. `endsBeforeLineBreak` is set when a line break follows the text.
// The plain run before each byte that needs a look is copied whole, with room made once for it and
// what replaces the byte.
void appendEscapedText(TextOut& out, std::string_view text, bool endsBeforeLineBreak)
{
    if (isWhiteSpaceOnly(text)) {
        for (const char c : text)
            appendCharacterReference(out, c);
        return;
    }
    const char* data = text.data();
    const qsizetype size = qsizetype(text.size());
    // The bytes from `plain` on are written as they are once the next byte that needs a look comes.
    qsizetype plain = 0;
    const auto trimmedEnd = [&](qsizetype end) {
        while (end > plain && isBlankOrTab(data[end - 1]))
            --end;
        return end;
    };
    const auto look = [&](qsizetype at) {
        if (data[at] == '\n') {
            const qsizetype end = trimmedEnd(at);
            out.reserve(size_t(end - plain) + 16);
            out.put(data + plain, size_t(end - plain), data + size);
            out.putLineBreak(end > plain ? data + end - 1 : nullptr);
        } else {
            const Escape escape = escapeOf(data[at]);
            out.reserve(size_t(at - plain) + 16);
            out.put(data + plain, size_t(at - plain), data + size);
            out.putPadded(escape.bytes, escape.size);
        }
        plain = at + 1;
        return at + 1;
    };
    // Most texts are short, such as names and numbers: they are passed over sixteen bytes at a time
    // and the rest one by one, as finding their bytes sixty-four at a time would first copy them.
    if (size < 64) {
        for (qsizetype at = 0; at < size; ++at) {
            at = ByteScan::skipUnflagged(data, at, size, needALook);
            while (at < size && !needsALook(data[at]))
                ++at;
            if (at == size)
                break;
            look(at);
        }
    } else {
        ByteScan::forEachFlagged(data, 0, size, needALook, look);
    }
    const qsizetype end = endsBeforeLineBreak ? trimmedEnd(size) : size;
    out.append(data + plain, size_t(end - plain));
}

// The escaped form of a character in an attribute value, or null for one written as it is.
const char* attributeEscapeOf(char c)
{
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '"':
        return "&quot;";
    case '\t':
        return "&#9;";
    case '\n':
        return "&#10;";
    case '\r':
        return "&#13;";
    default:
        return nullptr;
    }
}

// An attribute value as pugixml holds it, ended by NUL, escaped as it is read: the runs between
// the characters escaped are copied whole. No character escaped, nor the NUL, is above '>', so
// most characters take one comparison.
void appendEscapedAttribute(TextOut& out, const char* value)
{
    const char* plain = value;
    const char* at = value;
    for (;; ++at) {
        const char c = *at;
        if (static_cast<unsigned char>(c) > '>')
            continue;
        if (c == 0)
            break;
        if (const char* escaped = attributeEscapeOf(c)) {
            out.append(plain, size_t(at - plain));
            out += escaped;
            plain = at + 1;
        }
    }
    out.append(plain, size_t(at - plain));
}

// pugixml's handles hold one pointer, as its header declares, and are copied as bytes; its own
// tests and comparisons of them, and even its constructor of a null handle, are calls into the
// library, which the walk below would make for every node.
static_assert(sizeof(pugi::xml_node) == sizeof(const void*) && std::is_trivially_copyable_v<pugi::xml_node>);
static_assert(sizeof(pugi::xml_attribute) == sizeof(const void*) && std::is_trivially_copyable_v<pugi::xml_attribute>);

bool isNull(pugi::xml_node node)
{
    return std::bit_cast<const void*>(node) == nullptr;
}

bool isNull(pugi::xml_attribute attribute)
{
    return std::bit_cast<const void*>(attribute) == nullptr;
}

const pugi::xml_node noNode = std::bit_cast<pugi::xml_node>(static_cast<const void*>(nullptr));

// An element's name as pugixml holds it, measured once for both of its tags.
using Name = std::string_view;

// Writes the start tag, or the empty-element tag when the element has no children; gives the
// element's name, for its end tag.
Name appendStartTag(TextOut& out, pugi::xml_node element, bool hasChildren)
{
    out += '<';
    const Name name = out.appendName(element.name());
    for (pugi::xml_attribute attribute = element.first_attribute(); !isNull(attribute);
         attribute = attribute.next_attribute()) {
        out += ' ';
        out.appendName(attribute.name());
        out += "=\"";
        appendEscapedAttribute(out, attribute.value());
        out += '"';
    }
    out += hasChildren ? ">" : "/>";
    return name;
}

void appendEndTag(TextOut& out, Name name)
{
    out += "</";
    out += name;
    out += '>';
}

// What a text node needs to know of the nodes beside it.
struct Neighbours {
    bool any = false;
    // The next node is a text that begins with a line break.
    bool nextStartsWithLineBreak = false;
};

// White space beside other nodes of its element is the line breaks and indentation that AddChild
// puts in; it is written as it is. A loaded file holds no such text, as loading drops it.
void appendTextNode(TextOut& out, pugi::xml_node text, Neighbours neighbours)
{
    const std::string_view value = text.value();
    if (neighbours.any && isWhiteSpaceOnly(value))
        out.appendVerbatim(value);
    else
        appendEscapedText(out, value, neighbours.nextStartsWithLineBreak);
}

// A node that is not an element.
void appendOtherNode(TextOut& out, pugi::xml_node node, pugi::xml_node_type type, Neighbours neighbours)
{
    switch (type) {
    case pugi::node_pcdata:
        appendTextNode(out, node, neighbours);
        break;
    case pugi::node_cdata:
        out += "<![CDATA[";
        out.appendVerbatim(node.value());
        out += "]]>";
        break;
    case pugi::node_comment:
        out += "<!--";
        out.appendVerbatim(node.value());
        out += "-->";
        break;
    case pugi::node_pi: {
        const std::string_view value = node.value();
        out += "<?";
        out += node.name();
        if (!value.empty()) {
            out += ' ';
            out.appendVerbatim(value);
        }
        out += "?>";
        break;
    }
    case pugi::node_doctype:
        out += "<!DOCTYPE ";
        out.appendVerbatim(node.value());
        out += '>';
        break;
    default:
        break;
    }
}

// Whether the children from `first` on are all markup, no text.
bool onlyMarkupFrom(pugi::xml_node first)
{
    for (pugi::xml_node child = first; !isNull(child); child = child.next_sibling()) {
        if (const pugi::xml_node_type type = child.type(); type == pugi::node_pcdata || type == pugi::node_cdata)
            return false;
    }
    return true;
}

// A node of the walk with its type. Every question to pugixml is a call into the library, so each
// node is asked for its type and its next sibling once, when its parent's children are gathered.
struct WalkNode {
    pugi::xml_node node;
    pugi::xml_node_type type;
};

bool isText(pugi::xml_node_type type)
{
    return type == pugi::node_pcdata || type == pugi::node_cdata;
}

// An element whose children are being written: they stand in the walk's list from `first` to
// `end`, and `next` is the one to write next.
struct OpenElement {
    Name name;
    size_t first;
    size_t next;
    size_t end;
    bool laidOut;
};

bool startsWithLineBreak(WalkNode node)
{
    return node.type == pugi::node_pcdata && (node.node.value()[0] == '\r' || node.node.value()[0] == '\n');
}

// The neighbours of the child at `index` of an open element, among its gathered children.
Neighbours neighboursAmong(const std::vector<WalkNode>& nodes, const OpenElement& parent, size_t index)
{
    const WalkNode next = index + 1 < parent.end ? nodes[index + 1] : WalkNode{noNode, pugi::node_null};
    return {!isNull(next.node) || index > parent.first, startsWithLineBreak(next)};
}

// The neighbours of the node a walk starts from, which the tree is asked for.
Neighbours neighboursOfTop(pugi::xml_node top)
{
    const pugi::xml_node next = top.next_sibling();
    return {!isNull(next) || !isNull(top.previous_sibling()), startsWithLineBreak({next, next.type()})};
}

// The node with everything below it, walked without recursion. With `laidOut`, the elements are
// laid out as in a copy, the subtree being the one a stand-in `indent` elements deep stands for.
template <bool laidOut> void appendSubtree(TextOut& out, pugi::xml_node top, const StandIns& standIns, int indent)
{
    // The children of each open element, the deepest last; `top` alone stands for the level above.
    std::vector<WalkNode> nodes{{top, top.type()}};
    std::vector<OpenElement> open{{Name(), 0, 0, 1, false}};
    while (true) {
        OpenElement& parent = open.back();
        if (parent.next == parent.end) {
            if (open.size() == 1)
                return;
            const OpenElement closed = parent;
            open.pop_back();
            nodes.resize(closed.first);
            --indent;
            if (closed.laidOut)
                out.appendLineBreakAndTabs(indent);
            appendEndTag(out, closed.name);
            continue;
        }
        const size_t index = parent.next++;
        const WalkNode node = nodes[index];
        if (parent.laidOut)
            out.appendLineBreakAndTabs(indent);
        if (node.type != pugi::node_element) {
            Neighbours neighbours;
            if (node.type == pugi::node_pcdata)
                neighbours = open.size() > 1 ? neighboursAmong(nodes, parent, index) : neighboursOfTop(top);
            appendOtherNode(out, node.node, node.type, neighbours);
            continue;
        }
        if (!laidOut && !standIns.empty()) {
            if (const auto standsFor = standIns.find(node.node.hash_value()); standsFor != standIns.end()) {
                appendSubtree<true>(out, standsFor->second, standIns, indentOf(node.node));
                continue;
            }
        }
        const pugi::xml_node firstChild = node.node.first_child();
        const pugi::xml_node_type firstType = isNull(firstChild) ? pugi::node_null : firstChild.type();
        const pugi::xml_node secondChild = isNull(firstChild) ? noNode : firstChild.next_sibling();
        // An element of one text, as most are, is written at once: its text has no neighbours and
        // no layout.
        if (firstType == pugi::node_pcdata && isNull(secondChild)) {
            const Name name = appendStartTag(out, node.node, true);
            appendEscapedText(out, firstChild.value(), false);
            appendEndTag(out, name);
            continue;
        }
        const size_t first = nodes.size();
        if (!isNull(firstChild))
            nodes.push_back({firstChild, firstType});
        for (pugi::xml_node child = secondChild; !isNull(child); child = child.next_sibling())
            nodes.push_back({child, child.type()});
        const bool hasChildren = nodes.size() > first;
        const Name name = appendStartTag(out, node.node, hasChildren);
        if (!hasChildren)
            continue;
        const bool childrenLaidOut = laidOut && indent <= maxLaidOutIndent &&
                                     std::none_of(nodes.begin() + qsizetype(first), nodes.end(),
                                                  [](const WalkNode& child) { return isText(child.type); });
        open.push_back({name, first, first, nodes.size(), childrenLaidOut});
        ++indent;
    }
}

void appendNode(TextOut& out, pugi::xml_node top, const StandIns& standIns)
{
    appendSubtree<false>(out, top, standIns, 0);
}

} // namespace

int indentOf(pugi::xml_node element)
{
    int indent = 0;
    for (pugi::xml_node above = element.parent(); above.type() == pugi::node_element; above = above.parent())
        ++indent;
    return indent;
}

bool holdsOnlyMarkup(pugi::xml_node element)
{
    const pugi::xml_node first = element.first_child();
    return !isNull(first) && onlyMarkupFrom(first);
}

bool isLaidOutInACopy(pugi::xml_node element, int indent)
{
    return indent <= maxLaidOutIndent && holdsOnlyMarkup(element);
}

std::string_view lineBreakAndTabs(int tabs)
{
    return std::string_view(lineBreakAndMostTabs.data(), 2 + size_t(tabs));
}

TextLines::Utf8Lines textLines(const pugi::xml_document& document, std::initializer_list<pugi::xml_node> leftOut,
                               const StandIns& standIns, const QString& version, const QString& encoding,
                               const QString& standalone, qsizetype sizeHint)
{
    TextOut text(sizeHint);
    text += "<?xml version=\"";
    appendEscapedAttribute(text, version.isEmpty() ? "1.0" : version.toStdString().c_str());
    text += '"';
    if (!encoding.isEmpty()) {
        text += " encoding=\"";
        appendEscapedAttribute(text, encoding.toLower().toStdString().c_str());
        text += '"';
    }
    if (!standalone.isEmpty()) {
        text += " standalone=\"";
        appendEscapedAttribute(text, standalone.toStdString().c_str());
        text += '"';
    }
    text += "?>";
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
        if (std::find(leftOut.begin(), leftOut.end(), node) != leftOut.end())
            continue;
        text.appendLineBreak("\r\n");
        appendNode(text, node, standIns);
    }
    // Every line ends in CR LF, as in the saved file, the last one too: a break after the last
    // line begins no other.
    text.appendLineBreak("\r\n");
    const auto form =
        text.linesAreTrimmedCrLf() ? TextLines::Utf8Lines::Form::TrimmedCrLf : TextLines::Utf8Lines::Form::Unknown;
    return TextLines::Utf8Lines(text.take(), form);
}

} // namespace Xml
