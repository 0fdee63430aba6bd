#include "xml/XmlWellFormedness.h"

#include "base/ByteScan.h"
#include "base/MessageText.h"
#include "base/TextEncoding.h"
#include "xml/XmlCharacters.h"
#include "xml/XmlEncoding.h"
#include "xml/XmlLoadError.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Xml {

namespace {

// Writes the UTF-8 of `c` at `out` and returns the end of what it wrote.
char* writeUtf8(char* out, char32_t c)
{
    if (c < 0x80) {
        *out++ = char(c);
    } else if (c < 0x800) {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    } else {
        *out++ = char(0xF0 | (c >> 18));
        *out++ = char(0x80 | ((c >> 12) & 0x3F));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

// The bytes of a value that the checks and the rewrite of its kind look at. The checks look for the
// NUL that ends the value too: the value is scanned in the parsed text, which goes on after it.
constexpr auto textFlags = [](ByteScan::Sixteen sixteen) {
    return (sixteen == ']') | (sixteen == '&') | (sixteen == '\r') | (sixteen == 0);
};
constexpr auto textFlagsAfterLineBreak = [](ByteScan::Sixteen sixteen) {
    return (sixteen == ']') | (sixteen == '&') | (sixteen == 0);
};
constexpr auto attributeFlags = [](ByteScan::Sixteen sixteen) {
    return (sixteen == '<') | (sixteen == '&') | (sixteen == '\r') | (sixteen == '\n') | (sixteen == '\t') |
           (sixteen == 0);
};
constexpr auto textRewriteFlags = [](ByteScan::Sixteen sixteen) { return (sixteen == '&') | (sixteen == '\r'); };
constexpr auto attributeRewriteFlags = [](ByteScan::Sixteen sixteen) {
    return (sixteen == '&') | (sixteen == '\r') | (sixteen == '\n') | (sixteen == '\t');
};
constexpr auto beyondAscii = [](ByteScan::Sixteen sixteen) { return ByteScan::SignedSixteen(sixteen) <= 0; };
constexpr auto beyondAsciiOrHyphen = [](ByteScan::Sixteen sixteen) {
    return (ByteScan::SignedSixteen(sixteen) < 0) | (sixteen == '-');
};
constexpr auto notWhiteSpace = [](ByteScan::Sixteen sixteen) {
    return (sixteen != ' ') & (sixteen != '\t') & (sixteen != '\n') & (sixteen != '\r');
};

// Offsets into the text in increasing order, asked about in ranges that never go back.
class OffsetCursor {
public:
    explicit OffsetCursor(std::span<const quint32> offsets) : m_next(offsets.begin()), m_end(offsets.end()) {}

    // Whether one of the offsets lies from `from` to before `to`.
    bool anyIn(qsizetype from, qsizetype to)
    {
        skipBefore(from);
        return m_next != m_end && qsizetype(*m_next) < to;
    }

    // Passes over the offsets before `from`: in short steps, as the ranges asked about follow each
    // other closely; a long run at once.
    void skipBefore(qsizetype from)
    {
        constexpr std::ptrdiff_t shortStep = 8;
        while (m_next != m_end && qsizetype(*m_next) < from) {
            if (m_end - m_next > shortStep && qsizetype(m_next[shortStep]) < from) {
                m_next = std::lower_bound(m_next + shortStep, m_end, quint32(from));
                return;
            }
            ++m_next;
        }
    }

    // Whether one of the offsets lies from `from` to before `to`, without moving the cursor, which
    // is asked about later ranges than that only.
    bool anyAhead(qsizetype from, qsizetype to) const
    {
        const auto at = std::lower_bound(m_next, m_end, quint32(from));
        return at != m_end && qsizetype(*at) < to;
    }

    // The offset at the cursor, and the step to the next one; only after anyIn() was true.
    qsizetype current() const { return qsizetype(*m_next); }
    void next() { ++m_next; }

private:
    std::span<const quint32>::iterator m_next;
    std::span<const quint32>::iterator m_end;
};

// How a value that passed the checks is given its parsed form.
enum class Rewrite {
    LineBreaks, // comments, CDATA and text without references: CR LF and CR become LF
    Text,       // the same, and references become their characters
    Attribute,  // CR LF, CR, LF and tab become a blank, and references their characters
};

// The value as pugixml would have given it with line breaks and attribute white space normalised:
// how a message quotes what the file holds.
std::string asNormalised(std::string_view raw, Rewrite rewrite)
{
    std::string value;
    value.reserve(raw.size());
    const char lineBreak = rewrite == Rewrite::Attribute ? ' ' : '\n';
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r') {
            value += lineBreak;
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
        } else if (rewrite == Rewrite::Attribute && (c == '\n' || c == '\t')) {
            value += ' ';
        } else {
            value += c;
        }
    }
    return value;
}

QString parserReason(pugi::xml_parse_status status)
{
    switch (status) {
    case pugi::status_out_of_memory:
        return QStringLiteral("nicht genug Speicher zum Lesen");
    case pugi::status_unrecognized_tag:
        return QStringLiteral("ein \"<\", auf das kein gültiges Tag folgt");
    case pugi::status_bad_pi:
        return QStringLiteral("eine fehlerhafte Verarbeitungsanweisung oder XML-Deklaration");
    case pugi::status_bad_comment:
        return QStringLiteral("ein fehlerhafter oder nicht beendeter Kommentar");
    case pugi::status_bad_cdata:
        return QStringLiteral("ein fehlerhafter oder nicht beendeter CDATA-Abschnitt");
    case pugi::status_bad_doctype:
        return QStringLiteral("eine fehlerhafte DOCTYPE-Deklaration");
    case pugi::status_bad_pcdata:
        return QStringLiteral("fehlerhafter Text");
    case pugi::status_bad_start_element:
        return QStringLiteral("ein fehlerhaftes Start-Tag");
    case pugi::status_bad_attribute:
        return QStringLiteral("ein fehlerhaftes Attribut");
    case pugi::status_bad_end_element:
        return QStringLiteral("ein fehlerhaftes End-Tag");
    case pugi::status_end_element_mismatch:
        return QStringLiteral("ein End-Tag, das nicht zum offenen Element passt");
    case pugi::status_no_document_element:
        return QStringLiteral("kein Dokumentelement");
    default:
        return QStringLiteral("ein Fehler des XML-Parsers (Status %1)").arg(int(status));
    }
}

// Closes the gaps that pugixml leaves in well-formedness, and does what it was told to leave to the
// checks: decoding references, normalising line breaks and attribute white space. The tree is
// checked first, on the values as the file spells them, so that a fault's position is read from the
// parsed text; only a tree without faults is rewritten, in place, as every value is at most as long
// as the file spelled it.
class ParsedTreeChecker : private pugi::xml_tree_walker {
    struct Attribute {
        const char* name;
        const char* value;
    };

public:
    ParsedTreeChecker(char* text, qsizetype size, const LineIndex& lines, const CharacterMarks& marks)
        : m_text(text), m_size(size), m_lines(lines), m_equalsSigns(marks.equalsSigns), m_textMarks(marks.textMarks),
          m_lineStarts(lines.startsAfter(0, size))
    {
    }

    // Checks the whole document and rewrites its values, and returns the declaration's values,
    // removing its node; or the first fault.
    LoadResult<DeclarationValues> check(pugi::xml_document& document)
    {
        if (!checkDocumentLevel(document) || !walkChildren(document, m_size, 0) || !checkPendingBefore(m_size))
            return *m_fault;
        for (const PendingRewrite& pending : m_rewrites) {
            if (pending.rewrite == Rewrite::LineBreaks)
                rewriteLineBreaks(pending.offset, pending.size);
            else
                rewriteValue(m_text + pending.offset, pending.size, pending.rewrite);
        }
        DeclarationValues values;
        pugi::xml_node declaration = document.first_child();
        if (declaration.type() == pugi::node_declaration) {
            values.version = fromUtf8(declaration.attribute("version").value());
            values.encoding = fromUtf8(declaration.attribute("encoding").value());
            values.standalone = fromUtf8(declaration.attribute("standalone").value());
            document.remove_child(declaration);
        }
        return values;
    }

private:
    // Records the fault; false, so that a check can return it.
    bool fail(const QString& reason, qsizetype offset)
    {
        m_fault = LoadError::notWellFormed(reason,
                                           m_lines.positionOf(QByteArrayView(m_text, m_size), offset < 0 ? 0 : offset));
        return false;
    }

    // The offset in the parsed text of a string pugixml points into it, or -1 (the shared empty
    // string lives elsewhere).
    qsizetype offsetOf(const char* p) const
    {
        const auto address = reinterpret_cast<quintptr>(p);
        const auto begin = reinterpret_cast<quintptr>(m_text);
        if (address < begin || address >= begin + quintptr(m_size))
            return -1;
        return qsizetype(address - begin);
    }

    // Whether a name pugixml parsed is an XML name. Among ASCII characters pugixml admits exactly
    // those XML does, where a name starts and after; only a name with other characters needs the
    // full check. The name is looked at in the parsed text, sixteen bytes at a time.
    bool isParsedName(const char* name) const
    {
        const qsizetype offset = offsetOf(name);
        if (offset < 0)
            return isXmlName(name);
        bool ascii = true;
        scanValue(offset, beyondAscii, [&ascii](qsizetype) {
            ascii = false;
            return false;
        });
        return ascii || isXmlName(name);
    }

    // The value of `size` bytes at `offset` is rewritten once the whole tree has passed.
    void rewriteLater(qsizetype offset, qsizetype size, Rewrite rewrite)
    {
        if (offset >= 0)
            m_rewrites.push_back({offset, size, rewrite});
    }

    // Where the node's markup begins, as near as it can be told.
    qsizetype offsetOfNode(pugi::xml_node node) const
    {
        for (; node; node = node.parent()) {
            qsizetype offset = -1;
            switch (node.type()) {
            case pugi::node_element:
                offset = offsetOf(node.name()) - 1;
                break;
            case pugi::node_pi:
            case pugi::node_declaration:
                offset = offsetOf(node.name()) - 2;
                break;
            case pugi::node_comment:
                offset = offsetOf(node.value()) - 4;
                break;
            case pugi::node_cdata:
                offset = offsetOf(node.value()) - 9;
                break;
            case pugi::node_pcdata:
            case pugi::node_doctype:
                offset = offsetOf(node.value());
                break;
            default:
                break;
            }
            if (offset >= 0)
                return offset;
        }
        return 0;
    }

    bool checkDocumentLevel(pugi::xml_document& document)
    {
        int elements = 0;
        bool hasDoctype = false;
        for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
            switch (node.type()) {
            case pugi::node_declaration:
                if (node != document.first_child() || offsetOf(node.name()) != 2)
                    return fail(QStringLiteral("die XML-Deklaration steht nicht ganz am Anfang der Datei"),
                                offsetOfNode(node));
                if (!checkDeclaration(node))
                    return false;
                break;
            case pugi::node_doctype:
                if (hasDoctype)
                    return fail(QStringLiteral("eine zweite DOCTYPE-Deklaration"), offsetOfNode(node));
                if (elements > 0)
                    return fail(QStringLiteral("eine DOCTYPE-Deklaration nach dem Dokumentelement"),
                                offsetOfNode(node));
                hasDoctype = true;
                break;
            case pugi::node_element:
                if (++elements > 1) {
                    return fail(QStringLiteral("ein zweites Element \"%1\" außerhalb des Dokumentelements")
                                    .arg(excerpt(node.name())),
                                offsetOfNode(node));
                }
                break;
            case pugi::node_pcdata:
            case pugi::node_cdata:
                return fail(elements == 0 ? QStringLiteral("Text vor dem Dokumentelement")
                                          : QStringLiteral("Text nach dem Dokumentelement"),
                            offsetOfNode(node));
            default:
                break;
            }
        }
        if (elements == 0)
            return fail(QStringLiteral("die Datei enthält kein Element"), m_size);
        return true;
    }

    bool checkDeclaration(pugi::xml_node declaration)
    {
        const qsizetype offset = offsetOfNode(declaration);
        if (std::string_view(declaration.name()) != "xml")
            return fail(QStringLiteral("die XML-Deklaration muss mit \"<?xml\" in Kleinbuchstaben beginnen"), offset);
        const std::string_view version = declaration.first_attribute().name() == std::string_view("version")
                                             ? declaration.first_attribute().value()
                                             : "";
        if (version.size() < 3 || version.substr(0, 2) != "1." ||
            version.find_first_not_of("0123456789", 2) != std::string_view::npos)
            return fail(QStringLiteral("die XML-Deklaration nennt keine Version 1.x"), offset);
        static const char* const order[] = {"version", "encoding", "standalone"};
        int next = 0;
        for (pugi::xml_attribute attribute : declaration.attributes()) {
            const std::string_view name = attribute.name();
            while (next < 3 && name != order[next])
                ++next;
            if (next == 3)
                return fail(
                    QStringLiteral("die XML-Deklaration hat \"version\", \"encoding\" und \"standalone\" nicht in "
                                   "dieser Reihenfolge oder eine andere Angabe (\"%1\")")
                        .arg(excerpt(attribute.name())),
                    offset);
            ++next;
        }
        if (pugi::xml_attribute encoding = declaration.attribute("encoding")) {
            const std::string_view name = encoding.value();
            const bool valid =
                !name.empty() && isalpha(uchar(name[0])) &&
                name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-") ==
                    std::string_view::npos;
            if (!valid)
                return fail(QStringLiteral("die XML-Deklaration nennt keinen gültigen Kodierungsnamen"), offset);
        }
        if (pugi::xml_attribute standalone = declaration.attribute("standalone")) {
            const std::string_view value = standalone.value();
            if (value != "yes" && value != "no")
                return fail(QStringLiteral("\"standalone\" in der XML-Deklaration ist weder \"yes\" noch \"no\""),
                            offset);
        }
        return true;
    }

    // The walk reads as little of each node as it can. An element's name is read where it is met; its
    // attributes and the texts after it are checked only once the next node whose place is known
    // is met (every node but a text), and only where the character pass found a byte between the
    // two places that they are read for: an "=" for attributes; an "&", a "]]>" or a line break
    // that may lie in a text for texts. Checking them later keeps the order of the checks, so the
    // fault reported is the same.
    bool for_each(pugi::xml_node& node) override
    {
        const pugi::xml_node_type type = node.type();
        if (type == pugi::node_pcdata) {
            m_pendingTexts.push_back(node);
            return true;
        }
        if (type == pugi::node_element)
            return visitElement(node);
        return visitOtherNode(node, type);
    }

    bool visitElement(pugi::xml_node element)
    {
        const char* const name = element.name();
        // The name is read first, though checked after what is pending: the line break and indent
        // before it, which that check may look at, mostly lie in the same bytes of the cache.
        const bool validName = isParsedName(name);
        if (!checkPendingBefore(offsetOf(name)))
            return false;
        return takeElement(element, validName);
    }

    bool takeElement(pugi::xml_node element, bool validName)
    {
        if (!validName)
            return failElementName(element);
        m_pendingElement = element;
        m_elementPending = true;
        return true;
    }

    // The walk follows the links itself where an element spans many bytes, so that it can pass
    // over an element whose bytes hold nothing to check (see holdsNothingToCheck()), with all it
    // holds: such an element's names are ASCII, it has no attributes, its texts hold neither
    // references nor a CR, and it holds no comment ("<!--") and no CDATA section ("]]>"). A
    // processing instruction's target can be at fault there only by a character beyond ASCII:
    // pugixml admits the same ASCII as in names and itself refuses a target "xml" in any case.
    // Below an element of fewer bytes, or deep in the tree, pugixml's own walk is used, which
    // follows the links without a call per step and without recursion.
    static constexpr qsizetype manyBytes = 2048;
    static constexpr int deepestOwnWalk = 16;

    // Checks the children of `parent` and all they hold, which end before `end`.
    bool walkChildren(pugi::xml_node parent, qsizetype end, int depth)
    {
        pugi::xml_node child = parent.first_child();
        pugi::xml_node_type type = child.type();
        const char* name = type == pugi::node_element ? child.name() : nullptr;
        while (type != pugi::node_null) {
            const pugi::xml_node next = child.next_sibling();
            const pugi::xml_node_type nextType = next.type();
            const char* const nextName = nextType == pugi::node_element ? next.name() : nullptr;
            if (type != pugi::node_element) {
                pugi::xml_node node = child;
                if (!for_each(node))
                    return false;
            } else {
                const qsizetype childEnd = nextType == pugi::node_null     ? end
                                           : nextName                      ? offsetOf(nextName)
                                           : nextType == pugi::node_pcdata ? offsetOf(next.value())
                                                                           : -1;
                if (!walkElement(child, name, childEnd, depth))
                    return false;
            }
            child = next;
            type = nextType;
            name = nextName;
        }
        return true;
    }

    // Checks the element whose name is `name` and all it holds, which ends before `end` (-1: not
    // known).
    bool walkElement(pugi::xml_node element, const char* name, qsizetype end, int depth)
    {
        const qsizetype start = offsetOf(name);
        const bool validName = isParsedName(name);
        if (!checkPendingBefore(start))
            return false;
        if (start >= 0 && end > start && holdsNothingToCheck(start, end)) {
            m_checkedUpTo = end;
            return true;
        }
        if (!takeElement(element, validName))
            return false;
        if (start >= 0 && end - start >= manyBytes && depth < deepestOwnWalk && !beginsWithSmallMarkedChild(element))
            return walkChildren(element, end, depth + 1);
        return element.traverse(*this);
    }

    // Whether the first child of `element` is an element of few bytes, followed by another, with a
    // mark among its bytes. Its siblings are then likely to be the same, each a call more to reach
    // in the own walk, and none to be passed over: pugixml's walk reaches them sooner.
    bool beginsWithSmallMarkedChild(pugi::xml_node element) const
    {
        const pugi::xml_node first = element.first_child();
        const pugi::xml_node next = first.next_sibling();
        if (first.type() != pugi::node_element || next.type() != pugi::node_element)
            return false;
        const qsizetype start = offsetOf(first.name());
        const qsizetype end = offsetOf(next.name());
        return start >= 0 && end > start && end - start < manyBytes &&
               (m_equalsSigns.anyAhead(start, end) || m_textMarks.anyAhead(start, end));
    }

    // Whether the bytes from `from` to before `to` hold none of the marks, no CR that may lie in a
    // text, and neither a character beyond ASCII nor a "--".
    bool holdsNothingToCheck(qsizetype from, qsizetype to)
    {
        return !m_equalsSigns.anyIn(from, to) && !m_textMarks.anyIn(from, to) && !mayHoldLineBreakOfText(from, to) &&
               !anyBeyondAsciiOrDoubleHyphenIn(from, to);
    }

    // Whether the bytes from `from` to before `to` hold a character beyond ASCII or a "--". These
    // are looked for here, and only where nothing else made the bytes need a look, a moment after
    // the parser read them. The search goes on from the last byte it found, as the places asked
    // about go forward: no byte is looked at twice.
    bool anyBeyondAsciiOrDoubleHyphenIn(qsizetype from, qsizetype to)
    {
        if (m_nextBeyondAsciiOrDoubleHyphen < from)
            m_nextBeyondAsciiOrDoubleHyphen = nextBeyondAsciiOrDoubleHyphen(from);
        return m_nextBeyondAsciiOrDoubleHyphen < to;
    }

    // The first byte from `from` on that is beyond ASCII or the first of "--", or the end.
    qsizetype nextBeyondAsciiOrDoubleHyphen(qsizetype from) const
    {
        qsizetype i = from;
        while (true) {
            i = ByteScan::skipUnflagged(m_text, i, m_size, beyondAsciiOrHyphen);
            while (i < m_size && uchar(m_text[i]) < 0x80 && m_text[i] != '-')
                ++i;
            if (i >= m_size || uchar(m_text[i]) >= 0x80 || m_text[i + 1] == '-')
                return i;
            ++i;
        }
    }

    [[gnu::noinline]] bool failElementName(pugi::xml_node element)
    {
        return fail(QStringLiteral("\"%1\" ist kein gültiger Elementname").arg(excerpt(element.name())),
                    offsetOfNode(element));
    }

    // Comments, CDATA sections and processing instructions are few: what is pending before them is
    // checked whole.
    [[gnu::noinline]] bool visitOtherNode(pugi::xml_node node, pugi::xml_node_type type)
    {
        if (!checkPendingBefore(-1))
            return false;
        switch (type) {
        case pugi::node_comment:
            return checkComment(node);
        case pugi::node_cdata:
            return checkLineBreaks(node);
        case pugi::node_pi:
            return checkProcessingInstruction(node);
        default:
            return true;
        }
    }

    // Checks the attributes of the element met last and the texts met since, all of which lie
    // before `offset` in the text, where the next node met begins; with an offset of -1 (not known)
    // every one of them in full.
    bool checkPendingBefore(qsizetype offset)
    {
        const qsizetype from = m_checkedUpTo;
        const bool known = offset >= 0;
        if (known)
            m_checkedUpTo = offset;
        if (m_elementPending) {
            m_elementPending = false;
            if ((!known || m_equalsSigns.anyIn(from, offset)) && !checkAttributes(m_pendingElement))
                return false;
        }
        if (m_pendingTexts.empty())
            return true;
        const bool marked = !known || m_textMarks.anyIn(from, offset);
        if (!marked && !mayHoldLineBreakOfText(from, offset)) {
            m_pendingTexts.clear();
            return true;
        }
        return checkPendingTexts(marked, offset);
    }

    [[gnu::noinline]] bool checkPendingTexts(bool marked, qsizetype offset)
    {
        for (size_t i = 0; i < m_pendingTexts.size(); ++i) {
            const pugi::xml_node text = m_pendingTexts[i];
            const bool checked = marked ? checkText(text)
                                        : checkLineBreaksOfText(text, i + 1 < m_pendingTexts.size()
                                                                          ? offsetOf(m_pendingTexts[i + 1].value())
                                                                          : offset);
            if (!checked)
                return false;
        }
        m_pendingTexts.clear();
        return true;
    }

    // Whether a CR from `from` to before `to` may lie in a text. pugixml ends a text at the "<"
    // that follows it, which it overwrites with its NUL, and keeps no text of white space alone: a
    // CR followed by nothing but white space up to a "<" lies in no text. Nor does one it overwrote,
    // nor one followed by white space up to the end: a text there is outside the document element,
    // where the check of the document's level refused it, or the parser refused an element left open.
    bool mayHoldLineBreakOfText(qsizetype from, qsizetype to)
    {
        static_assert((parseOptions & (pugi::parse_ws_pcdata | pugi::parse_ws_pcdata_single)) == 0);
        // A line starts after its line break.
        for (; m_lineStarts.anyIn(from + 1, to + 1); m_lineStarts.next()) {
            const qsizetype lineBreak = m_lineStarts.current() - 1;
            if (m_text[lineBreak] != '\r')
                continue;
            const qsizetype after = nextFlagged(lineBreak + 1, notWhiteSpace);
            if (m_text[after] != '<' && after != m_size)
                return true;
        }
        return false;
    }

    // The check of a text that holds no "&" and no "]]>": whether it holds a CR. The text ends at
    // the last NUL before `next`, where the next element's name or the next text begins, or the
    // whole text ends: between the two are only end tags and white space, in which pugixml writes
    // nothing.
    bool checkLineBreaksOfText(pugi::xml_node text, qsizetype next)
    {
        const qsizetype valueOffset = offsetOf(text.value());
        if (valueOffset < 0 || next < valueOffset)
            return checkText(text);
        qsizetype end = next;
        while (end > valueOffset && m_text[end - 1] != 0)
            --end;
        if (end == valueOffset)
            return checkText(text);
        const qsizetype size = end - 1 - valueOffset;
        for (const quint32 lineStart : m_lines.startsAfter(valueOffset, valueOffset + size)) {
            if (m_text[lineStart - 1] == '\r') {
                rewriteLater(valueOffset, size, Rewrite::LineBreaks);
                break;
            }
        }
        return true;
    }

    // Most elements have no attributes, and most of the others one, which is checked as it is read.
    // More are taken once, by their links, for the checks of their names and then of their values:
    // each step through pugixml is a call. (A null attribute's name is the empty string pugixml
    // shares, which lies outside the text: asking it is one call less than asking the attribute.)
    bool checkAttributes(pugi::xml_node element)
    {
        const pugi::xml_attribute first = element.first_attribute();
        const char* const firstName = first.name();
        if (offsetOf(firstName) < 0)
            return true;
        const pugi::xml_attribute second = first.next_attribute();
        const char* const secondName = second.name();
        if (offsetOf(secondName) < 0) {
            if (!isParsedName(firstName))
                return failAttributeName(firstName);
            return checkAttributeValue({firstName, first.value()});
        }
        m_attributes.clear();
        m_attributes.push_back({firstName, first.value()});
        for (pugi::xml_attribute link = second; link; link = link.next_attribute())
            m_attributes.push_back({link.name(), link.value()});
        if (!checkAttributeNames(element.name()))
            return false;
        for (const Attribute& attribute : m_attributes) {
            if (!checkAttributeValue(attribute))
                return false;
        }
        return true;
    }

    [[gnu::noinline]] bool failAttributeName(const char* name)
    {
        return fail(QStringLiteral("\"%1\" ist kein gültiger Attributname").arg(excerpt(name)), offsetOf(name));
    }

    bool checkAttributeValue(const Attribute& attribute)
    {
        const qsizetype valueOffset = offsetOf(attribute.value);
        if (valueOffset < 0)
            return true; // the empty value pugixml shares
        qsizetype ampersand = -1;
        bool spaced = false;
        bool lessThan = false;
        const qsizetype end = scanValue(valueOffset, attributeFlags, [&](qsizetype i) {
            const char c = m_text[i];
            if (c == '<')
                lessThan = true;
            else if (c == '&' && ampersand < 0)
                ampersand = i - valueOffset;
            else if (c != '&')
                spaced = true;
            return !lessThan;
        });
        if (lessThan)
            return fail(QStringLiteral("ein \"<\" im Wert des Attributs \"%1\"").arg(excerpt(attribute.name)), end);
        const std::string_view value(m_text + valueOffset, size_t(end - valueOffset));
        if (ampersand >= 0 && !checkReferences(value, size_t(ampersand), valueOffset, Rewrite::Attribute))
            return false;
        if (ampersand >= 0 || spaced)
            rewriteLater(valueOffset, qsizetype(value.size()), Rewrite::Attribute);
        return true;
    }

    bool checkAttributeNames(const char* elementName)
    {
        // A name is compared with the names before it; a long list is sorted once instead.
        constexpr size_t comparedOneByOne = 16;
        const char* firstRepeated = nullptr;
        for (size_t index = 0; index < m_attributes.size(); ++index) {
            const char* const name = m_attributes[index].name;
            if (!isParsedName(name))
                return failAttributeName(name);
            bool duplicate = false;
            if (index < comparedOneByOne) {
                for (size_t before = 0; before < index && !duplicate; ++before)
                    duplicate = std::strcmp(m_attributes[before].name, name) == 0;
            } else {
                if (index == comparedOneByOne)
                    firstRepeated = firstRepeatedName();
                duplicate = name == firstRepeated;
            }
            if (duplicate) {
                return fail(QStringLiteral("das Attribut \"%1\" steht zweimal im Element \"%2\"")
                                .arg(excerpt(name), excerpt(elementName)),
                            offsetOf(name));
            }
        }
        return true;
    }

    // The name of the first attribute that repeats the name of one before it, or null. The names
    // are sorted, without copies: the parser left them in the text in document order, so among
    // equal names the lower address comes first.
    const char* firstRepeatedName() const
    {
        std::vector<const char*> names;
        names.reserve(m_attributes.size());
        for (const Attribute& attribute : m_attributes)
            names.push_back(attribute.name);
        std::sort(names.begin(), names.end(), [](const char* a, const char* b) {
            const int order = std::strcmp(a, b);
            return order != 0 ? order < 0 : std::less<const char*>()(a, b);
        });
        const char* firstRepeated = nullptr;
        for (size_t i = 1; i < names.size(); ++i) {
            const bool repeats = std::strcmp(names[i - 1], names[i]) == 0;
            if (repeats && (!firstRepeated || std::less<const char*>()(names[i], firstRepeated)))
                firstRepeated = names[i];
        }
        return firstRepeated;
    }

    bool checkText(pugi::xml_node text)
    {
        const qsizetype valueOffset = offsetOf(text.value());
        if (valueOffset < 0)
            return true;
        // One scan for the bytes that matter; "]]>" anywhere is reported before any reference.
        // After the first line break only "]]>" and references are looked for.
        qsizetype ampersand = -1;
        bool lineBreaks = false;
        qsizetype i = nextFlagged(valueOffset, textFlags);
        for (; m_text[i] != 0;
             i = lineBreaks ? nextFlagged(i + 1, textFlagsAfterLineBreak) : nextFlagged(i + 1, textFlags)) {
            const char c = m_text[i];
            if (c == ']') {
                if (m_text[i + 1] == ']' && m_text[i + 2] == '>')
                    return fail(QStringLiteral("\"]]>\" im Text"), i);
            } else if (c == '&') {
                if (ampersand < 0)
                    ampersand = i - valueOffset;
            } else {
                lineBreaks = true;
            }
        }
        const std::string_view value(m_text + valueOffset, size_t(i - valueOffset));
        if (ampersand >= 0 && !checkReferences(value, size_t(ampersand), valueOffset, Rewrite::Text))
            return false;
        if (ampersand >= 0 || lineBreaks)
            rewriteLater(valueOffset, qsizetype(value.size()), ampersand >= 0 ? Rewrite::Text : Rewrite::LineBreaks);
        return true;
    }

    // Scans the value at `valueOffset` for the bytes `flags` sets: calls `take(offset)` for each
    // until it returns false, and returns that offset, or the offset of the NUL that ends the value.
    // The value is scanned in the parsed text, which goes on after it; `flags` takes the NUL too.
    template <typename Flags, typename Take> qsizetype scanValue(qsizetype valueOffset, Flags flags, Take take) const
    {
        qsizetype i = nextFlagged(valueOffset, flags);
        while (m_text[i] != 0 && take(i))
            i = nextFlagged(i + 1, flags);
        return i;
    }

    // The offset of the first byte from `from` on that `flags` sets; the closing NUL of the text
    // ends the search. The last bytes of the text are copied into a block of their own.
    template <typename Flags> qsizetype nextFlagged(qsizetype from, Flags flags) const
    {
        const qsizetype end = m_size + 1;
        const qsizetype i = ByteScan::skipUnflagged(m_text, from, end, flags);
        if (i + 16 <= end)
            return i;
        char last[16] = {};
        std::memcpy(last, m_text + i, size_t(end - i));
        return i + ByteScan::firstSet(flags(ByteScan::load(last)));
    }

    bool checkComment(pugi::xml_node comment)
    {
        const std::string_view value = comment.value();
        const qsizetype valueOffset = offsetOf(value.data());
        const size_t doubleHyphen = value.find("--");
        if (doubleHyphen != std::string_view::npos)
            return fail(QStringLiteral("\"--\" in einem Kommentar"), valueOffset + qsizetype(doubleHyphen));
        if (!value.empty() && value.back() == '-')
            return fail(QStringLiteral("ein Kommentar, der mit \"-\" endet"),
                        valueOffset + qsizetype(value.size() - 1));
        return checkLineBreaks(comment);
    }

    // Comments and CDATA sections hold nothing to check, but their line breaks become LF.
    bool checkLineBreaks(pugi::xml_node node)
    {
        const std::string_view value = node.value();
        if (value.find('\r') != std::string_view::npos)
            rewriteLater(offsetOf(value.data()), qsizetype(value.size()), Rewrite::LineBreaks);
        return true;
    }

    bool checkProcessingInstruction(pugi::xml_node instruction)
    {
        const QString target = fromUtf8(instruction.name());
        if (!isXmlName(target) || target.compare(u"xml", Qt::CaseInsensitive) == 0) {
            return fail(QStringLiteral("\"%1\" ist kein gültiges Ziel einer Verarbeitungsanweisung")
                            .arg(excerpt(instruction.name())),
                        offsetOfNode(instruction));
        }
        return true;
    }

    // Checks the references in `raw`, the value of a text or an attribute at `valueOffset`, from the
    // first one at `ampersand` on. Only the five predefined entities and character references to
    // characters XML allows are read; entities a DTD declares are never expanded.
    bool checkReferences(std::string_view raw, size_t ampersand, qsizetype valueOffset, Rewrite rewrite)
    {
        while (ampersand != std::string_view::npos) {
            const size_t semicolon = raw.find(';', ampersand);
            const std::string_view body = semicolon == std::string_view::npos
                                              ? std::string_view()
                                              : raw.substr(ampersand + 1, semicolon - ampersand - 1);
            QString reason;
            resolveReference(body, rewrite, &reason);
            if (!reason.isEmpty())
                return fail(reason, valueOffset + qsizetype(ampersand));
            ampersand = raw.find('&', semicolon + 1);
        }
        return true;
    }

    // Makes each CR LF and CR of the `size` bytes at `offset` an LF, in place. The line index knows
    // where the line breaks are, so only the bytes before them are looked at; the runs between them
    // are moved whole.
    void rewriteLineBreaks(qsizetype offset, qsizetype size)
    {
        char* const value = m_text + offset;
        char* out = value;
        qsizetype copied = 0;
        for (const quint32 lineStart : m_lines.startsAfter(offset, offset + size)) {
            const qsizetype lineBreak = qsizetype(lineStart) - 1 - offset;
            if (value[lineBreak] != '\r')
                continue;
            std::memmove(out, value + copied, size_t(lineBreak - copied));
            out += lineBreak - copied;
            *out++ = '\n';
            copied = lineBreak + (lineBreak + 1 < size && value[lineBreak + 1] == '\n' ? 2 : 1);
        }
        std::memmove(out, value + copied, size_t(size - copied));
        out[size - copied] = 0;
    }

    // Gives the `size` bytes at `value`, which passed their checks, their parsed form in place:
    // references and attribute white space, and the line breaks beside them.
    static void rewriteValue(char* value, qsizetype size, Rewrite rewrite)
    {
        const char lineBreak = rewrite == Rewrite::Attribute ? ' ' : '\n';
        char* out = value;
        qsizetype copied = 0;
        const auto moveUpTo = [&](qsizetype end) {
            if (out != value + copied)
                std::memmove(out, value + copied, size_t(end - copied));
            out += end - copied;
        };
        const auto take = [&](qsizetype i) {
            moveUpTo(i);
            const char c = value[i];
            if (c == '\r') {
                *out++ = lineBreak;
                copied = i + (i + 1 < size && value[i + 1] == '\n' ? 2 : 1);
            } else if (c == '&') {
                const auto* const semicolon = static_cast<const char*>(std::memchr(value + i, ';', size_t(size - i)));
                const std::string_view body(value + i + 1, size_t(semicolon - (value + i + 1)));
                QString reason;
                out = writeUtf8(out, resolveReference(body, rewrite, &reason));
                copied = semicolon + 1 - value;
            } else {
                *out++ = ' ';
                copied = i + 1;
            }
            return copied;
        };
        switch (rewrite) {
        case Rewrite::LineBreaks:
        case Rewrite::Text:
            ByteScan::forEachFlagged(value, 0, size, textRewriteFlags, take);
            break;
        case Rewrite::Attribute:
            ByteScan::forEachFlagged(value, 0, size, attributeRewriteFlags, take);
            break;
        }
        moveUpTo(size);
        *out = 0;
    }

    // The character a reference "&body;" stands for; `reason` says why when it stands for none,
    // quoting the reference as the value of that kind reads.
    static char32_t resolveReference(std::string_view body, Rewrite rewrite, QString* reason)
    {
        static const std::pair<std::string_view, char32_t> predefined[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
        for (const auto& [name, c] : predefined) {
            if (body == name)
                return c;
        }
        const auto shown = [&] { return QStringLiteral("&%1;").arg(excerpt(asNormalised(body, rewrite))); };
        if (!body.empty() && body[0] == '#') {
            const bool hex = body.size() > 1 && body[1] == 'x';
            const std::string_view digits = body.substr(hex ? 2 : 1);
            const std::string_view allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
            if (digits.empty() || digits.find_first_not_of(allowed) != std::string_view::npos) {
                *reason = QStringLiteral("der Zeichenverweis \"%1\" ist fehlerhaft").arg(shown());
                return 0;
            }
            char32_t value = 0;
            for (const char digit : digits) {
                const int d = digit <= '9' ? digit - '0' : (digit | 0x20) - 'a' + 10;
                value = value * (hex ? 16 : 10) + char32_t(d);
                if (value > 0x10FFFF)
                    break;
            }
            if (!isXmlChar(value))
                *reason =
                    QStringLiteral("der Zeichenverweis \"%1\" steht für kein in XML erlaubtes Zeichen").arg(shown());
            return value;
        }
        if (!body.empty() && isXmlName(fromUtf8(body.data(), qsizetype(body.size())))) {
            *reason = QStringLiteral("der Verweis \"%1\" wird nicht aufgelöst; erlaubt sind nur &lt; &gt; &amp; "
                                     "&apos; &quot; und Zeichenverweise")
                          .arg(shown());
            return 0;
        }
        *reason = QStringLiteral("ein \"&\", das keinen Verweis beginnt (ein \"&\" im Text wird &amp; geschrieben)");
        return 0;
    }

    char* m_text;
    qsizetype m_size;
    const LineIndex& m_lines;
    OffsetCursor m_equalsSigns;
    OffsetCursor m_textMarks;
    OffsetCursor m_lineStarts;
    // What checkPendingBefore() checks next: the last element met, if its attributes are not
    // checked yet, and the texts met since, all of which begin after `m_checkedUpTo`.
    // (Whether an element is pending is a flag of its own: asking a node whether it is null is a
    // call into pugixml.)
    pugi::xml_node m_pendingElement;
    bool m_elementPending = false;
    std::vector<pugi::xml_node> m_pendingTexts;
    qsizetype m_checkedUpTo = 0;
    qsizetype m_nextBeyondAsciiOrDoubleHyphen = -1;
    std::vector<Attribute> m_attributes;
    struct PendingRewrite {
        qsizetype offset;
        qsizetype size;
        Rewrite rewrite;
    };
    std::vector<PendingRewrite> m_rewrites;
    std::optional<LoadError> m_fault;
};

// Which of sixteen bytes the character check looks at: the control characters but the tab, every
// byte of a character beyond ASCII, and the marks the check of the tree asks for.
constexpr auto needALook = [](ByteScan::Sixteen sixteen) {
    return ((ByteScan::SignedSixteen(sixteen) < 0x20) & (sixteen != '\t')) | (sixteen == '=') | (sixteen == '&') |
           (sixteen == ']');
};

// The one look at every byte of the text before it is parsed: whether it is valid UTF-8, whether it
// holds a character that XML refuses, and where its lines begin.
class CharacterCheck {
public:
    explicit CharacterCheck(QByteArrayView utf8) : m_utf8(utf8) {}

    std::optional<LoadError> run(LineIndex& lines, CharacterMarks& marks)
    {
        // pugixml skips a byte-order mark at the start of its buffer; a second one would vanish unseen.
        if (m_utf8.startsWith("\xEF\xBB\xBF"))
            return refused(QStringLiteral("ein zweites Byte-Order-Zeichen U+FEFF am Anfang"), 0);
        ByteScan::forEachFlagged(m_utf8.data(), 0, m_utf8.size(), needALook, [this](qsizetype i) { return look(i); });
        if (m_fault)
            return m_fault;
        lines = LineIndex(std::move(m_lineStarts));
        marks = std::move(m_marks);
        return std::nullopt;
    }

private:
    // Looks at the byte at `i`, one that needALook() flags; the index after its character, or -1 at
    // a fault.
    qsizetype look(qsizetype i)
    {
        const auto c = uchar(m_utf8[i]);
        if (c == '\n' || c == '\r') {
            // The line after a CR LF begins at its LF (see LineIndex), which needs no look of its
            // own: a file of CR LF lines is looked at once a line.
            m_lineStarts.push_back(quint32(i + 1));
            return c == '\r' && i + 1 < m_utf8.size() && m_utf8[i + 1] == '\n' ? i + 2 : i + 1;
        }
        if (c < 0x80)
            return c < 0x20 ? refusedCharacter(c, i) : mark(i);
        // Characters beyond ASCII often stand together ("öß"): they are taken in one look.
        qsizetype next = i;
        do {
            next = lookBeyondAscii(next);
        } while (next > 0 && next < m_utf8.size() && uchar(m_utf8[next]) >= 0x80);
        return next;
    }

    // Looks at the character beyond ASCII that begins at `i`; the index after it, or -1 at a fault.
    qsizetype lookBeyondAscii(qsizetype i)
    {
        const auto c = uchar(m_utf8[i]);
        // The letters beyond ASCII of the languages written in Latin letters take two bytes, which
        // one test takes: a lead byte from C2 to DF, which rules out overlong forms, and one
        // continuation byte; nothing of two bytes is refused.
        if (unsigned(c) - 0xC2 <= 0xDF - 0xC2 && i + 1 < m_utf8.size() && (uchar(m_utf8[i + 1]) & 0xC0) == 0x80)
            return i + 2;
        const qsizetype length = TextEncoding::utf8SequenceLength(m_utf8, i);
        if (length == 0) {
            m_fault = invalidUtf8(m_utf8, i);
            return -1;
        }
        // Valid UTF-8 holds no surrogate and nothing above U+10FFFF, so of the characters from
        // U+0080 on, XML refuses only U+FFFE and U+FFFF: EF BF BE and EF BF BF.
        if (c == 0xEF && uchar(m_utf8[i + 1]) == 0xBF && uchar(m_utf8[i + 2]) >= 0xBE)
            return refusedCharacter(0xFFFE + (uchar(m_utf8[i + 2]) - 0xBE), i);
        return i + length;
    }

    // Records the "=", "&" or "]" at `i`; the index after it.
    qsizetype mark(qsizetype i)
    {
        const char c = m_utf8[i];
        if (c == '=')
            m_marks.equalsSigns.push_back(quint32(i));
        else if (c == '&' || m_utf8.sliced(i).startsWith("]]>"))
            m_marks.textMarks.push_back(quint32(i));
        return i + 1;
    }

    qsizetype refusedCharacter(char32_t c, qsizetype offset)
    {
        m_fault = refused(QStringLiteral("das Zeichen %1 ist in XML nicht erlaubt").arg(MessageText::codePointLabel(c)),
                          offset);
        return -1;
    }

    // A fault in the encoding is reported first, wherever it is; then a refused character.
    LoadError refused(const QString& reason, qsizetype offset) const
    {
        const qsizetype invalid = TextEncoding::firstInvalidUtf8(m_utf8.sliced(offset));
        if (invalid >= 0)
            return invalidUtf8(m_utf8, offset + invalid);
        return LoadError::notWellFormed(reason, positionAtUtf8(m_utf8, offset));
    }

    QByteArrayView m_utf8;
    std::vector<quint32> m_lineStarts;
    CharacterMarks m_marks;
    std::optional<LoadError> m_fault;
};

// pugixml, reading values as they are, reports a comment or CDATA section that is still open where
// the text ends at that end; the place to show is where its content begins, where pugixml reports it
// when it normalises line breaks. Such a section is the last node parsed, and it runs to the end.
std::optional<qsizetype> unclosedSectionStart(const pugi::xml_document& document, pugi::xml_node_type type,
                                              QByteArrayView text)
{
    pugi::xml_node last = document;
    while (last.last_child())
        last = last.last_child();
    if (last.type() != type)
        return std::nullopt;
    const char* const value = last.value();
    const auto offset = qsizetype(reinterpret_cast<quintptr>(value) - reinterpret_cast<quintptr>(text.data()));
    if (offset < 0 || offset > text.size() || offset + qsizetype(std::strlen(value)) != text.size())
        return std::nullopt;
    return offset;
}

} // namespace

std::optional<LoadError> checkCharacters(QByteArrayView utf8, LineIndex& lines, CharacterMarks& marks)
{
    return CharacterCheck(utf8).run(lines, marks);
}

LoadError parseFailure(const pugi::xml_parse_result& result, const pugi::xml_document& document, QByteArrayView text,
                       const LineIndex& lines)
{
    // pugixml reports an element left open at the end of the text as a mismatch at its last
    // character; the file simply ends too early.
    const bool endsEarly = result.status == pugi::status_end_element_mismatch && result.offset >= text.size() - 1;
    qsizetype offset = endsEarly ? text.size() : qsizetype(result.offset);
    if (result.status == pugi::status_bad_comment || result.status == pugi::status_bad_cdata) {
        const auto type = result.status == pugi::status_bad_comment ? pugi::node_comment : pugi::node_cdata;
        // pugixml moves an offset on its closing NUL back to the last character.
        if (const std::optional<qsizetype> start = unclosedSectionStart(document, type, text))
            offset = *start == text.size() && *start > 0 ? *start - 1 : *start;
    }
    return LoadError::notWellFormed(endsEarly ? QStringLiteral("die Datei endet, bevor alle Elemente geschlossen sind")
                                              : parserReason(result.status),
                                    lines.positionOf(text, offset));
}

LoadResult<DeclarationValues> checkParsedTree(pugi::xml_document& document, char* text, qsizetype size,
                                              const LineIndex& lines, const CharacterMarks& marks)
{
    return ParsedTreeChecker(text, size, lines, marks).check(document);
}

} // namespace Xml
