/*
 * Finds faults in an XML text that pugixml's parser lets pass, and words those the parser reports.
 * checkCharacters goes over the bytes and collects line starts, parseFailure turns a failed parse
 * into a load error, and checkParsedTree walks a tree that did parse. That walk also changes the
 * tree: it decodes references and takes out the declaration, handing back its values. It stops at
 * the first fault it meets and works out positions from pointers into the parse buffer, so the
 * tree must come to it as the parser left it.
 */
#include "xml/XmlWellFormedness.h"

#include "base/ByteScan.h"
#include "base/MessageText.h"
#include "xml/XmlCharacters.h"
#include "xml/XmlLoadError.h"
#include "xml/XmlTree.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Xml {

namespace {

// Takes only code points that are valid characters: the one caller refuses surrogates and values
// above 0x10FFFF beforehand. U+20AC, for example, falls in the three-byte branch: 0xE0 | 2, 0x80 |
// 0x02 and 0x80 | 0x2C give E2 82 AC.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Each text is a phrase without a full stop, as the load error sets it into the middle of a
// sentence, before the position. A status without a phrase of its own is shown by its number.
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

// Closes the gaps that pugixml leaves in well-formedness, and decodes the references it was told
// to leave alone. Positions are worked out from the text the parser was given: a node's name or
// value still points into that buffer until its value is replaced.
class ParsedTreeChecker {
public:
    // `text` must be the text as it was before parsing and `buffer` the start of the memory parsed
    // in place, with equal offsets in both. The parser overwrites line ends in its buffer, so
    // offsetInValue can find a CR LF only in `text`.
    ParsedTreeChecker(QByteArrayView text, const char* buffer) : m_text(text), m_buffer(buffer) {}

    // Checks the whole document and returns the declaration's values, removing its node, or the
    // first fault.
    LoadResult<DeclarationValues> check(pugi::xml_document& document)
    {
        // The document level goes first, so a second top element is reported even when an earlier
        // element holds a fault inside. A check returns false only by way of fail(), so m_fault is
        // set whenever this branch is taken.
        if (!checkDocumentLevel(document) ||
            !forEachDescendant(document, [this](pugi::xml_node node) { return checkNode(node); }))
            return *m_fault;
        // The values are copied before the node is removed, because removal frees the attributes.
        // A value the declaration does not give is left empty, as pugixml returns an empty string
        // for a missing attribute.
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
        m_fault = LoadError::notWellFormed(reason, positionAtUtf8(m_text, offset < 0 ? 0 : offset));
        return false;
    }

    // The offset in the parsed text of a string pugixml points into it, or -1 (strings set later,
    // and the shared empty string, live elsewhere).
    qsizetype offsetOf(const char* p) const
    {
        // The addresses are compared as integers, because the order of pointers into different
        // blocks of memory is unspecified in C++.
        const auto address = reinterpret_cast<quintptr>(p);
        const auto begin = reinterpret_cast<quintptr>(m_buffer);
        if (address < begin || address >= begin + quintptr(m_text.size()))
            return -1;
        return qsizetype(address - begin);
    }

    // The offset in the parsed text of byte `index` of a value that starts at `valueOffset`. The
    // parser shortens CR LF to one character (LF in text, a blank in attribute values) and changes
    // nothing else in length, as references are left as they are.
    qsizetype offsetInValue(qsizetype valueOffset, qsizetype index) const
    {
        if (valueOffset < 0)
            return -1;
        // Walks the original text and the parsed value side by side. For a value that starts at
        // offset 10 and reads "a", CR LF, "&x;" in the text, the "&" has index 2 after parsing:
        // "a" moves the offset to 11, the CR LF to 13, which is where the "&" stands.
        qsizetype offset = valueOffset;
        for (qsizetype i = 0; i < index && offset < m_text.size(); ++i) {
            const bool crLf = m_text[offset] == '\r' && offset + 1 < m_text.size() && m_text[offset + 1] == '\n';
            offset += crLf ? 2 : 1;
        }
        return offset;
    }

    // Where the node's markup begins, as near as it can be told.
    qsizetype offsetOfNode(pugi::xml_node node) const
    {
        // The amounts subtracted are the lengths of "<", "<?", "<!--" and "<![CDATA[". When
        // offsetOf gives -1 the result stays negative, and the search moves on to the parent; if
        // no ancestor can be placed either, the start of the text is used.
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

    // Checks what may stand outside the document element, and in which order. Only the top nodes
    // are visited here; their content is left to checkNode.
    bool checkDocumentLevel(pugi::xml_document& document)
    {
        int elements = 0;
        bool hasDoctype = false;
        for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
            switch (node.type()) {
            case pugi::node_declaration:
                // "<?" takes two bytes, so the name is at offset 2 exactly when the declaration
                // opens the text. Being the first node is not enough: after a leading line break,
                // which leaves no node before it, the name would be at offset 3.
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
                // The count of elements so far tells on which side of the document element the
                // text stands. CDATA is refused here like plain text.
                return fail(elements == 0 ? QStringLiteral("Text vor dem Dokumentelement")
                                          : QStringLiteral("Text nach dem Dokumentelement"),
                            offsetOfNode(node));
            default:
                break;
            }
        }
        // What is missing has no place of its own, so the fault is put at the end of the text.
        if (elements == 0)
            return fail(QStringLiteral("die Datei enthält kein Element"), m_text.size());
        return true;
    }

    bool checkDeclaration(pugi::xml_node declaration)
    {
        const qsizetype offset = offsetOfNode(declaration);
        // pugixml takes "<?XML" for a declaration too, whatever the letter case, so the exact
        // spelling has to be tested here.
        if (std::string_view(declaration.name()) != "xml")
            return fail(QStringLiteral("die XML-Deklaration muss mit \"<?xml\" in Kleinbuchstaben beginnen"), offset);
        // The version has to be the first attribute; if another one leads, or there is none, the
        // empty string fails the next test. "1.0" and "1.10" pass, "1." is too short, "2.0" has
        // the wrong start and "1.0a" fails at the "a".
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
            // `next` only moves forward, so one pass finds wrong order, unknown names and repeats.
            // With "version" and "standalone", the second name skips "encoding" and is accepted. A
            // second "version" finds no match from index 1 on, runs to 3 and is refused;
            // checkAttributeNames never sees the declaration, so repeats must be caught here.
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
            // Emptiness is tested first because name[0] is read next. The cast to uchar is needed
            // because isalpha is undefined for negative char values. An encoding attribute that is
            // present but empty is a fault, while a missing one is not.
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

    // Called for each node in document order. The checks may replace a node's value but never add,
    // move or remove nodes, as the walk that calls them follows the links between nodes. CDATA
    // goes unchecked: references have no meaning in it, and it ends at its first "]]>".
    bool checkNode(pugi::xml_node node)
    {
        switch (node.type()) {
        case pugi::node_element:
            return checkElement(node);
        case pugi::node_pcdata:
            return checkText(node);
        case pugi::node_comment:
            return checkComment(node);
        case pugi::node_pi:
            return checkProcessingInstruction(node);
        default:
            return true;
        }
    }

    bool checkElement(pugi::xml_node element)
    {
        if (!isXmlName(element.name()))
            return fail(QStringLiteral("\"%1\" ist kein gültiger Elementname").arg(excerpt(element.name())),
                        offsetOfNode(element));
        if (!checkAttributeNames(element))
            return false;
        // Attributes are walked by their links: cheaper than the range pugixml builds for each element.
        for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
            const char* const value = attribute.value();
            // The search has to come before the references of this value are decoded: a literal
            // "<" is forbidden, while "&lt;" is allowed and turns into the same character.
            const char* const lessThan = std::strchr(value, '<');
            if (lessThan) {
                return fail(QStringLiteral("ein \"<\" im Wert des Attributs \"%1\"").arg(excerpt(attribute.name())),
                            offsetInValue(offsetOf(value), qsizetype(lessThan - value)));
            }
            // offsetOf must be taken while the value still points into the buffer; once replaced,
            // the value can no longer be traced to a place in the text.
            if (std::strchr(value, '&') && !replaceReferences(attribute, offsetOf(value)))
                return false;
        }
        return true;
    }

    bool checkAttributeNames(pugi::xml_node element)
    {
        // A name is compared with the names before it; a long list is sorted once instead.
        constexpr int comparedOneByOne = 16;
        // Comparing one by one costs at most 120 comparisons for the first 16 names, but the cost
        // would grow with the square of the count for an element with thousands of attributes.
        const pugi::xml_attribute first = element.first_attribute();
        const char* firstRepeated = nullptr;
        int index = 0;
        for (pugi::xml_attribute attribute = first; attribute; attribute = attribute.next_attribute(), ++index) {
            const char* const name = attribute.name();
            if (!isXmlName(name))
                return fail(QStringLiteral("\"%1\" ist kein gültiger Attributname").arg(excerpt(name)), offsetOf(name));
            bool duplicate = false;
            if (index < comparedOneByOne) {
                for (pugi::xml_attribute before = first; before != attribute && !duplicate;
                     before = before.next_attribute())
                    duplicate = std::strcmp(before.name(), name) == 0;
            } else {
                // The first 16 names are known to differ by now, so a repeat found by sorting lies
                // at index 16 or later, and the loop is sure to reach it.
                if (index == comparedOneByOne)
                    firstRepeated = firstRepeatedName(first);
                // Compares addresses, not characters: firstRepeated is the very pointer that
                // name() returns for the repeating attribute. When it is null, no name matches.
                duplicate = name == firstRepeated;
            }
            if (duplicate) {
                return fail(QStringLiteral("das Attribut \"%1\" steht zweimal im Element \"%2\"")
                                .arg(excerpt(name), excerpt(element.name())),
                            offsetOf(name));
            }
        }
        return true;
    }

    // The name of the first attribute from `first` on that repeats the name of one before it, or
    // null. The names are sorted, without copies: the parser left them in the text in document
    // order, so among equal names the lower address comes first.
    static const char* firstRepeatedName(pugi::xml_attribute first)
    {
        size_t count = 0;
        for (pugi::xml_attribute attribute = first; attribute; attribute = attribute.next_attribute())
            ++count;
        std::vector<const char*> names;
        names.reserve(count);
        for (pugi::xml_attribute attribute = first; attribute; attribute = attribute.next_attribute())
            names.push_back(attribute.name());
        // Equal names must be ordered by address, so that in each group only the earliest is not
        // counted as a repeat. std::less is used because plain "<" on unrelated pointers promises
        // no consistent order.
        std::sort(names.begin(), names.end(), [](const char* a, const char* b) {
            const int order = std::strcmp(a, b);
            return order != 0 ? order < 0 : std::less<const char*>()(a, b);
        });
        const char* firstRepeated = nullptr;
        for (size_t i = 1; i < names.size(); ++i) {
            const bool repeats = std::strcmp(names[i - 1], names[i]) == 0;
            // Keeps the repeat that comes first in the text. For a, b, b, a at offsets 10, 20, 30
            // and 40, the sorted order is 10, 40, 20, 30; the repeats are 40 and 30, and 30 wins,
            // the second "b".
            if (repeats && (!firstRepeated || std::less<const char*>()(names[i], firstRepeated)))
                firstRepeated = names[i];
        }
        return firstRepeated;
    }

    bool checkText(pugi::xml_node text)
    {
        // One scan for the two bytes that matter; "]]>" anywhere is reported before any reference.
        const char* const value = text.value();
        bool hasReference = false;
        // Moves on by one byte after each hit, so overlapping brackets are not missed: in "a]]]>"
        // the "]" at index 1 fails, as "]" follows where ">" is needed, and the one at index 2
        // matches. Reading p[1] and p[2] stays inside the string, because a terminating zero in
        // p[1] ends the test.
        for (const char* p = value + std::strcspn(value, "]&"); *p != 0; p += 1 + std::strcspn(p + 1, "]&")) {
            if (*p == '&')
                hasReference = true;
            else if (p[1] == ']' && p[2] == '>')
                return fail(QStringLiteral("\"]]>\" im Text"), offsetInValue(offsetOf(value), qsizetype(p - value)));
        }
        // Decoding waits until the scan is over, as it replaces the string the scan runs through.
        // It also means that "]]&gt;" passes, which XML allows.
        return !hasReference || replaceReferences(text, offsetOf(value));
    }

    bool checkComment(pugi::xml_node comment)
    {
        const std::string_view value = comment.value();
        const qsizetype valueOffset = offsetOf(comment.value());
        const size_t doubleHyphen = value.find("--");
        if (doubleHyphen != std::string_view::npos)
            return fail(QStringLiteral("\"--\" in einem Kommentar"),
                        offsetInValue(valueOffset, qsizetype(doubleHyphen)));
        // The parser ends the value at the first "-->", so "<!-- a --->" leaves " a -", which
        // holds no "--" but is still forbidden.
        if (!value.empty() && value.back() == '-')
            return fail(QStringLiteral("ein Kommentar, der mit \"-\" endet"),
                        offsetInValue(valueOffset, qsizetype(value.size() - 1)));
        return true;
    }

    bool checkProcessingInstruction(pugi::xml_node instruction)
    {
        const QString target = fromUtf8(instruction.name());
        // XML reserves the target "xml" in any letter case, so it is refused although it is a
        // valid name.
        if (!isXmlName(target) || target.compare(u"xml", Qt::CaseInsensitive) == 0) {
            return fail(QStringLiteral("\"%1\" ist kein gültiges Ziel einer Verarbeitungsanweisung")
                            .arg(excerpt(instruction.name())),
                        offsetOfNode(instruction));
        }
        return true;
    }

    // Replaces the references in the value of `holder` (a text or an attribute) by the characters
    // they stand for. Only the five predefined entities and character references to characters XML
    // allows are read; entities a DTD declares are never expanded.
    template <typename Holder> bool replaceReferences(Holder holder, qsizetype valueOffset)
    {
        // `raw` is a view of the holder's current value, so the holder must not be changed before
        // the last piece has been copied.
        const std::string_view raw = holder.value();
        size_t ampersand = raw.find('&');
        if (ampersand == std::string_view::npos)
            return true;
        std::string decoded;
        // Decoding never makes the text longer: a reference takes at least four bytes, as in
        // "&lt;" or "&#9;", and a character at most four.
        decoded.reserve(raw.size());
        size_t copied = 0;
        while (ampersand != std::string_view::npos) {
            // For "a&lt;b", "a" is copied, the body "lt" between index 1 and 4 gives "<", and the
            // search resumes at index 5, leaving "b" for the final append. As the search runs on
            // in `raw`, decoded characters are not read again: "&amp;lt;" becomes "&lt;" and stays
            // so.
            decoded.append(raw.substr(copied, ampersand - copied));
            const size_t semicolon = raw.find(';', ampersand);
            const std::string_view body = semicolon == std::string_view::npos
                                              ? std::string_view()
                                              : raw.substr(ampersand + 1, semicolon - ampersand - 1);
            QString reason;
            const char32_t c = resolveReference(body, &reason);
            // An "&" without a ";" has an empty body, for which resolveReference gives a reason.
            // The code below therefore runs only with a real semicolon position.
            if (!reason.isEmpty())
                return fail(reason, offsetInValue(valueOffset, qsizetype(ampersand)));
            appendUtf8(decoded, c);
            copied = semicolon + 1;
            ampersand = raw.find('&', copied);
        }
        decoded.append(raw.substr(copied));
        holder.set_value(decoded.data(), decoded.size());
        return true;
    }

    // The character a reference "&body;" stands for; `reason` says why when it stands for none.
    static char32_t resolveReference(std::string_view body, QString* reason)
    {
        static const std::pair<std::string_view, char32_t> predefined[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
        for (const auto& [name, c] : predefined) {
            if (body == name)
                return c;
        }
        const QString shown = QStringLiteral("&%1;").arg(excerpt(body));
        if (!body.empty() && body[0] == '#') {
            // Only a small "x" marks hexadecimal. "&#X41;" is taken as decimal, and its "X" makes
            // it malformed.
            const bool hex = body.size() > 1 && body[1] == 'x';
            const std::string_view digits = body.substr(hex ? 2 : 1);
            const std::string_view allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
            if (digits.empty() || digits.find_first_not_of(allowed) != std::string_view::npos) {
                *reason = QStringLiteral("der Zeichenverweis \"%1\" ist fehlerhaft").arg(shown);
                return 0;
            }
            char32_t value = 0;
            for (const char digit : digits) {
                // Setting bit 0x20 turns a capital letter into a small one, so "F" and "f" both
                // give 5 + 10 = 15. Letters get this far only in hexadecimal numbers. "&#x41;"
                // gives 4 * 16 + 1 = 65, the letter "A".
                const int d = digit <= '9' ? digit - '0' : (digit | 0x20) - 'a' + 10;
                value = value * (hex ? 16 : 10) + char32_t(d);
                // Stopping here keeps a long row of digits from overflowing 32 bits and wrapping
                // round to an allowed character. The value left behind is above the highest code
                // point, so isXmlChar refuses it.
                if (value > 0x10FFFF)
                    break;
            }
            if (!isXmlChar(value))
                *reason =
                    QStringLiteral("der Zeichenverweis \"%1\" steht für kein in XML erlaubtes Zeichen").arg(shown);
            return value;
        }
        // Tells an unknown entity such as "&nbsp;" from a stray "&": in "a & b;" the body is " b",
        // which is no name, so the author is told to write "&amp;" instead.
        if (!body.empty() && isXmlName(fromUtf8(body.data(), qsizetype(body.size())))) {
            *reason = QStringLiteral("der Verweis \"%1\" wird nicht aufgelöst; erlaubt sind nur &lt; &gt; &amp; "
                                     "&apos; &quot; und Zeichenverweise")
                          .arg(shown);
            return 0;
        }
        *reason = QStringLiteral("ein \"&\", das keinen Verweis beginnt (ein \"&\" im Text wird &amp; geschrieben)");
        return 0;
    }

    // The text before parsing, used for line ends and positions; it is a view, so its bytes must
    // outlive the checker.
    QByteArrayView m_text;
    const char* m_buffer;
    // Empty until a check fails. As the checks stop there, it holds the first fault met.
    std::optional<LoadError> m_fault;
};

// Which of sixteen bytes the character check looks at: control characters and the lead byte 0xEF.
auto needALook(ByteScan::Sixteen sixteen)
{
    // Flags candidates only; the caller decides. Other bytes need no look: from 0x20 on, XML
    // allows the rest of ASCII, and the only refused characters beyond it in valid UTF-8 start
    // with 0xEF.
    return (sixteen < 0x20) | (sixteen == 0xEF);
}

} // namespace

// Expects valid UTF-8. `lines` is assigned only when the whole text passes and is left untouched
// when a fault is returned.
std::optional<LoadError> checkCharacters(QByteArrayView utf8, LineIndex& lines)
{
    // pugixml skips a byte-order mark at the start of its buffer; a second one would vanish unseen.
    if (utf8.startsWith("\xEF\xBB\xBF"))
        return LoadError::notWellFormed(QStringLiteral("ein zweites Byte-Order-Zeichen U+FEFF am Anfang"), {});
    // The position is worked out only once a fault is found, as that means going through the text
    // again from its start.
    const auto refused = [&utf8](char32_t c, qsizetype offset) {
        return LoadError::notWellFormed(
            QStringLiteral("das Zeichen %1 ist in XML nicht erlaubt").arg(MessageText::codePointLabel(c)),
            positionAtUtf8(utf8, offset));
    };
    std::vector<quint32> lineStarts;
    const auto* const text = reinterpret_cast<const uchar*>(utf8.data());
    const qsizetype size = utf8.size();
    for (qsizetype i = 0; i < size; ++i) {
        i = ByteScan::skipUnflagged(utf8.data(), i, size, needALook);
        if (i == size)
            break;
        const uchar c = text[i];
        if (c >= 0x20) {
            // Valid UTF-8 holds no surrogate and nothing above U+10FFFF, so of the characters from
            // U+0080 on, XML refuses only U+FFFE and U+FFFF: EF BF BE and EF BF BF.
            if (c == 0xEF && i + 2 < size && text[i + 1] == 0xBF && text[i + 2] >= 0xBE)
                return refused(0xFFFE + (text[i + 2] - 0xBE), i);
            // Going on by a single byte is enough: the two bytes that follow 0xEF lie between 0x80
            // and 0xBF and are never flagged.
            continue;
        }
        // A line starts after LF or after a CR that stands alone; the CR of a CR LF is passed over
        // so that the pair counts once. In "a", CR LF, "b" only the LF at index 2 adds a start, 3.
        // The first line, at offset 0, is not in the list.
        if (c == '\n' || (c == '\r' && (i + 1 == size || text[i + 1] != '\n')))
            lineStarts.push_back(quint32(i + 1));
        else if (c != '\t' && c != '\r')
            return refused(c, i);
    }
    lines = LineIndex(std::move(lineStarts));
    return std::nullopt;
}

// Meant for a result that reports a failure; `utf8` must be the text that was parsed, as the
// result's offset is applied to it. For "<a><b></b>", ten bytes long, a mismatch at offset 9
// counts as an early end and is placed after the last character, at column 11.
LoadError parseFailure(const pugi::xml_parse_result& result, QByteArrayView utf8)
{
    // pugixml reports an element left open at the end of the text as a mismatch at its last
    // character; the file simply ends too early.
    const bool endsEarly = result.status == pugi::status_end_element_mismatch && result.offset >= utf8.size() - 1;
    return LoadError::notWellFormed(endsEarly ? QStringLiteral("die Datei endet, bevor alle Elemente geschlossen sind")
                                              : parserReason(result.status),
                                    positionAtUtf8(utf8, endsEarly ? utf8.size() : qsizetype(result.offset)));
}

// To be called once, right after a successful parse. When it returns a fault, references before
// that place may already be decoded and the declaration is still in the tree, so the document is
// then neither as parsed nor finished.
LoadResult<DeclarationValues> checkParsedTree(pugi::xml_document& document, QByteArrayView text, const char* buffer)
{
    return ParsedTreeChecker(text, buffer).check(document);
}

} // namespace Xml
