#include "xml/XmlDocument.h"

#include "base/ByteScan.h"
#include "base/Error.h"
#include "base/FileRead.h"
#include "base/MessageText.h"
#include "xml/XmlCharacters.h"
#include "xml/XmlEncoding.h"
#include "xml/XmlLoadError.h"
#include "xml/XmlTextForm.h"
#include "xml/XmlTree.h"
#include "xml/XmlWellFormedness.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace {

[[noreturn]] void throwNotAnElement(const XmlNode& node)
{
    if (node.isNull())
        throw Error(QStringLiteral("Der Knoten fehlt; es gibt kein Element, das bearbeitet werden kann."));
    throw Error(QStringLiteral("Der Knoten \"%1\" ist kein Element.").arg(MessageText::excerpt(node.nodeName())));
}

// Why a node has no text to give. Kept out of utf8Text(), which takes the texts of many thousands
// of elements: building the message there would weigh on every call.
[[noreturn]] void throwNoSingleText(const XmlNode& node)
{
    if (node.isNull())
        throw Error(QStringLiteral("Das Element fehlt; es hat keinen Text."));
    throw XmlNodeError(
        QStringLiteral("Element \"%1\" enthält keinen einzelnen Textknoten").arg(MessageText::excerpt(node.nodeName())),
        node);
}

void checkName(const QString& name, const QString& what)
{
    if (!Xml::isXmlName(name))
        throw Error(QStringLiteral("\"%1\" ist kein gültiger Name für %2.").arg(MessageText::excerpt(name), what));
}

using Xml::indentOf;

void appendText(pugi::xml_node parent, std::string_view text)
{
    parent.append_child(pugi::node_pcdata).set_value(text.data(), text.size());
}

// The indentation put in by AddChild and by the layout of copies is made of one line break and
// `tabs` tabs; the usual depths are cut from one string instead of being built for each node.
void setLineBreakAndTabs(pugi::xml_node text, int tabs)
{
    constexpr int tabsAtHand = 64;
    static const std::string atHand = "\r\n" + std::string(size_t(tabsAtHand), '\t');
    if (tabs <= tabsAtHand) {
        text.set_value(atHand.data(), 2 + size_t(tabs));
        return;
    }
    const std::string deeper = "\r\n" + std::string(size_t(tabs), '\t');
    text.set_value(deeper.data(), deeper.size());
}

void appendLineBreakAndTabs(pugi::xml_node parent, int tabs)
{
    setLineBreakAndTabs(parent.append_child(pugi::node_pcdata), tabs);
}

// Whether an element's text can be taken: it has no children, or one text or character-data node.
// `text` is set to that node, or to a null node for no children, whose value is the empty text.
bool holdsSingleText(pugi::xml_node element, pugi::xml_node& text)
{
    text = element.first_child();
    switch (text.type()) {
    case pugi::node_null:
        return true;
    case pugi::node_pcdata:
    case pugi::node_cdata:
        return !text.next_sibling();
    default:
        return false;
    }
}

// The line breaks and tabs AddChild puts between the children, given to an element that holds
// only markup and stands `indent` elements deep: white space that loading drops again, so the tree
// stays the same.
void layOutChildren(pugi::xml_node element, int indent)
{
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
        setLineBreakAndTabs(element.insert_child_before(pugi::node_pcdata, child), indent + 1);
    appendLineBreakAndTabs(element, indent);
}

pugi::xml_node firstElementFrom(pugi::xml_node node)
{
    while (node && node.type() != pugi::node_element)
        node = node.next_sibling();
    return node;
}

// Lays out `top` and every element below it as a copy is laid out (Xml::isLaidOutInACopy()), in
// one walk over the elements without recursion. The nodes laying out adds are text, which the walk
// passes over.
void layOutCopy(pugi::xml_node top)
{
    if (top.type() != pugi::node_element)
        return;
    pugi::xml_node element = top;
    int indent = indentOf(top);
    while (true) {
        if (Xml::isLaidOutInACopy(element, indent))
            layOutChildren(element, indent);
        pugi::xml_node next =
            indent < Xml::maxLaidOutIndent ? firstElementFrom(element.first_child()) : pugi::xml_node();
        if (next) {
            element = next;
            ++indent;
            continue;
        }
        while (element != top && !(next = firstElementFrom(element.next_sibling()))) {
            element = element.parent();
            --indent;
        }
        if (element == top)
            return;
        element = next;
    }
}

// Appends the node that place() puts at the end of `parent`'s children, with the layout AddChild
// gives a new element; text goes in without layout, as white space beside it would become part of
// it.
template <typename Place> pugi::xml_node appendLaidOut(pugi::xml_node parent, bool isText, Place place)
{
    if (isText)
        return place();
    const int indent = indentOf(parent);
    if (!parent.first_child())
        appendLineBreakAndTabs(parent, indent);
    appendText(parent, "\t");
    const pugi::xml_node placed = place();
    appendLineBreakAndTabs(parent, indent);
    return placed;
}

// Removes `node` with everything below it, once another node has taken its place.
void removeReplaced(pugi::xml_node node)
{
    Xml::removeAllChildren(node);
    node.parent().remove_child(node);
}

using EightUnits = unsigned short __attribute__((vector_size(16)));
using EightBytes = unsigned char __attribute__((vector_size(8)));

// Sixteen characters as bytes: an ASCII one as itself, any other as a byte that is not ASCII, or
// as NUL (the packing saturates units taken as signed, so that those from U+8000 on become 0).
ByteScan::Sixteen narrowed(const char16_t* units)
{
    ByteScan::Sixteen bytes;
#if defined(__SSE2__)
    __m128i low;
    __m128i high;
    std::memcpy(&low, units, 16);
    std::memcpy(&high, units + 8, 16);
    const __m128i packed = _mm_packus_epi16(low, high);
    std::memcpy(&bytes, &packed, 16);
#else
    for (int half = 0; half < 2; ++half) {
        EightUnits eight;
        std::memcpy(&eight, units + 8 * half, 16);
        const EightBytes marked = __builtin_convertvector(eight | ((eight >= 0x80) & 0x80), EightBytes);
        std::memcpy(reinterpret_cast<char*>(&bytes) + 8 * half, &marked, 8);
    }
#endif
    return bytes;
}

// Which of sixteen characters, as narrowed() gives them, are not plain ASCII, as bits (bit i for
// character i): those from U+0080 on and the control characters but tab, line feed and carriage
// return.
unsigned notPlainAscii(ByteScan::Sixteen sixteen)
{
    const auto controlOrNotAscii = (ByteScan::SignedSixteen)sixteen < 0x20;
    return ByteScan::mask(controlOrNotAscii & (sixteen != '\t') & (sixteen != '\n') & (sixteen != '\r'));
}

bool noneSet(EightUnits lanes)
{
    quint64 halves[2];
    std::memcpy(halves, &lanes, 16);
    return (halves[0] | halves[1]) == 0;
}

// Writes one plain character (none below U+0020 but tab, line feed and carriage return, no
// surrogate, nothing above U+FFFD) in UTF-8 at `end`; false for any other. Inlined into each loop
// that writes characters one at a time, which would otherwise keep `end` in memory.
[[gnu::always_inline]] inline bool appendPlainCharacter(char16_t unit, char*& end)
{
    if (unit < 0x80) {
        if (unit < 0x20 && unit != '\t' && unit != '\n' && unit != '\r')
            return false;
        *end++ = char(unit);
    } else if (unit < 0x800) {
        *end++ = char(0xC0 | (unit >> 6));
        *end++ = char(0x80 | (unit & 0x3F));
    } else {
        if ((unit & 0xF800) == 0xD800 || unit >= 0xFFFE)
            return false;
        *end++ = char(0xE0 | (unit >> 12));
        *end++ = char(0x80 | ((unit >> 6) & 0x3F));
        *end++ = char(0x80 | (unit & 0x3F));
    }
    return true;
}

// Writes the characters from `units` to `stop`, a multiple of eight of them, in UTF-8 at `end`,
// eight at a time: when all eight are plain ASCII, narrowed at once, else one by one. The end of
// what was written, or null when some character is not plain.
char* appendEights(const char16_t* units, const char16_t* stop, char* end)
{
    for (; units < stop; units += 8) {
        EightUnits eight;
        std::memcpy(&eight, units, 16);
        const EightUnits control = (eight < 0x20) & (eight != '\t') & (eight != '\n') & (eight != '\r');
        if (noneSet(control | (eight >= 0x80))) {
            const EightBytes bytes = __builtin_convertvector(eight, EightBytes);
            std::memcpy(end, &bytes, 8);
            end += 8;
            continue;
        }
#pragma GCC unroll 8
        for (int lane = 0; lane < 8; ++lane) {
            if (!appendPlainCharacter(units[lane], end))
                return nullptr;
        }
    }
    return end;
}

// Writes the characters from `units` to `stop` in UTF-8 at `end`, one by one. The end of what was
// written, or null when some character is not plain.
char* appendOneByOne(const char16_t* units, const char16_t* stop, char* end)
{
    for (; units < stop; ++units) {
        if (!appendPlainCharacter(*units, end))
            return nullptr;
    }
    return end;
}

// The UTF-8 of a text whose characters are all plain, checked and encoded in one pass: a long
// text is read from memory once. Sixteen characters are looked at at once. Those up to the first
// one that is not plain ASCII are narrowed and written at once; when the others among the sixteen
// are one run, its characters are written one by one and the next sixteen begin after it, so that
// a German text, with a letter that is not ASCII every few words, goes mostly the fast way. When
// there are more, the text is likely to go on so, as one in another script does: the next
// characters are written eight at a time, as fast as that is for them. Nothing when some
// character is not plain, and so may be one XML cannot carry.
std::optional<QByteArray> utf8OfPlainText(QStringView text)
{
    const char16_t* units = text.utf16();
    const qsizetype count = text.size();
    // Room for a byte and a half a character, about what German and English take, grown when the
    // next step might not fit: up to sixty-four characters of three bytes each. Room for three
    // bytes for each character would be so large that the memory would be the system's fresh
    // pages at every save.
    constexpr qsizetype denseStretch = 64;
    constexpr qsizetype roomForAStep = 16 + 3 * denseStretch;
    QByteArray utf8(count + count / 2 + roomForAStep, Qt::Uninitialized);
    char* end = utf8.data();
    const char* stepsEnd = utf8.constData() + utf8.size() - roomForAStep;
    const auto makeRoom = [&] {
        if (end > stepsEnd) {
            const qsizetype written = end - utf8.constData();
            utf8.resize(2 * utf8.size());
            end = utf8.data() + written;
            stepsEnd = utf8.constData() + utf8.size() - roomForAStep;
        }
    };
    qsizetype i = 0;
    while (i + 16 <= count) {
        makeRoom();
        const ByteScan::Sixteen sixteen = narrowed(units + i);
        std::memcpy(end, &sixteen, 16);
        const unsigned others = notPlainAscii(sixteen);
        if (others == 0) {
            end += 16;
            i += 16;
            continue;
        }
        const int ascii = std::countr_zero(others);
        const unsigned fromFirst = others >> ascii;
        const int run = std::countr_one(fromFirst);
        if ((fromFirst >> run) == 0 && ascii + run < 16) {
            end = appendOneByOne(units + i + ascii, units + i + ascii + run, end + ascii);
            i += ascii + run;
        } else {
            const qsizetype eights = std::min(denseStretch, count - i) / 8 * 8;
            end = appendEights(units + i, units + i + eights, end);
            i += eights;
        }
        if (!end)
            return std::nullopt;
    }
    // Fewer than sixteen are left.
    makeRoom();
    end = appendOneByOne(units + i, units + count, end);
    if (!end)
        return std::nullopt;
    utf8.truncate(end - utf8.constData());
    return utf8;
}

void checkCopySource(const XmlNode& source)
{
    if (source.isNull())
        throw Error(QStringLiteral("Der Knoten fehlt; es gibt nichts, das kopiert werden kann."));
}

} // namespace

QString XmlNode::nodeName() const
{
    switch (m_node.type()) {
    case pugi::node_element:
    case pugi::node_pi:
    case pugi::node_declaration:
        return Xml::fromUtf8(m_node.name());
    case pugi::node_pcdata:
        return QStringLiteral("#text");
    case pugi::node_cdata:
        return QStringLiteral("#cdata-section");
    case pugi::node_comment:
        return QStringLiteral("#comment");
    case pugi::node_doctype:
        return QStringLiteral("#doctype");
    case pugi::node_document:
        return QStringLiteral("#document");
    default:
        return {};
    }
}

XmlNodeList XmlNode::ChildNodes() const
{
    return XmlNodeList(m_node);
}

XmlNode XmlNode::childNamed(const char* name) const
{
    // A null node has no children: the loop ends at once.
    for (pugi::xml_node child = m_node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && std::strcmp(child.name(), name) == 0)
            return XmlNode(child);
    }
    return {};
}

XmlNode XmlNode::parentNode() const
{
    return XmlNode(m_node.parent());
}

XmlNode XmlNode::AddChild(const QString& name)
{
    if (!isElement())
        throwNotAnElement(*this);
    checkName(name, QStringLiteral("ein XML-Element"));
    const int indent = indentOf(m_node);
    if (!m_node.first_child())
        appendLineBreakAndTabs(m_node, indent);
    appendText(m_node, "\t");
    const pugi::xml_node child = m_node.append_child(name.toUtf8().constData());
    appendLineBreakAndTabs(m_node, indent);
    return XmlNode(child);
}

XmlNode XmlNode::appendCopy(const XmlNode& source)
{
    if (!isElement())
        throwNotAnElement(*this);
    checkCopySource(source);
    const pugi::xml_node copy =
        appendLaidOut(m_node, source.isText(), [&] { return m_node.append_copy(source.m_node); });
    layOutCopy(copy);
    return XmlNode(copy);
}

XmlNode XmlNode::replaceWithCopy(const XmlNode& source)
{
    checkCopySource(source);
    if (!m_node.parent())
        throwNotAnElement(*this);
    const pugi::xml_node copy = m_node.parent().insert_copy_before(source.m_node, m_node);
    removeReplaced(std::exchange(m_node, {}));
    layOutCopy(copy);
    return XmlNode(copy);
}

bool XmlNode::holdsText() const
{
    pugi::xml_node text;
    return holdsSingleText(m_node, text);
}

std::optional<QString> XmlNode::joinedText() const
{
    QByteArray joined;
    const std::optional<QByteArrayView> text = utf8JoinedText(joined);
    return text ? std::optional<QString>(Xml::fromUtf8(text->data(), text->size())) : std::nullopt;
}

const char* XmlNode::utf8OnlyText() const
{
    if (!isElement())
        return nullptr;
    const pugi::xml_node first = m_node.first_child();
    const pugi::xml_node_type firstType = first.type();
    const bool onlyText = (firstType == pugi::node_pcdata || firstType == pugi::node_cdata) && !first.next_sibling();
    return onlyText ? first.value() : nullptr;
}

std::optional<QByteArrayView> XmlNode::utf8JoinedText(QByteArray& joined) const
{
    if (!isElement())
        return std::nullopt;
    // Nearly always there is one text, taken where it is.
    if (const char* only = utf8OnlyText())
        return QByteArrayView(only);
    joined.clear();
    for (pugi::xml_node child = m_node.first_child(); child; child = child.next_sibling()) {
        switch (child.type()) {
        case pugi::node_pcdata:
        case pugi::node_cdata:
            joined += child.value();
            break;
        case pugi::node_comment:
            break;
        default:
            return std::nullopt;
        }
    }
    return QByteArrayView(joined);
}

QString XmlNode::text() const
{
    const QByteArrayView text = utf8Text();
    return Xml::fromUtf8(text.data(), text.size());
}

QByteArrayView XmlNode::utf8Text() const
{
    // Each node is asked once for its type and its neighbours.
    switch (m_node.type()) {
    case pugi::node_null:
        throwNoSingleText(*this);
    case pugi::node_element:
        break;
    default:
        return QByteArrayView(m_node.value());
    }
    pugi::xml_node text;
    if (holdsSingleText(m_node, text))
        return QByteArrayView(text.value());
    throwNoSingleText(*this);
}

void XmlNode::setText(const XmlText& text)
{
    if (!isElement())
        throwNotAnElement(*this);
    Xml::removeAllChildren(m_node);
    appendText(m_node, std::string_view(text.utf8().data(), size_t(text.utf8().size())));
}

void XmlNode::setText(const QString& text)
{
    if (!isElement())
        throwNotAnElement(*this);
    // Almost every text is plain; one that is not is looked at character by character.
    std::optional<QByteArray> utf8 = utf8OfPlainText(text);
    char32_t found = 0;
    if (!utf8 && Xml::firstNonXmlChar(text, &found) >= 0) {
        throw Error(QStringLiteral("Das Element \"%1\" kann das Zeichen %2 nicht enthalten.")
                        .arg(MessageText::excerpt(nodeName()), MessageText::codePointLabel(found)));
    }
    Xml::removeAllChildren(m_node);
    if (!utf8)
        utf8 = text.toUtf8();
    appendText(m_node, std::string_view(utf8->constData(), size_t(utf8->size())));
}

std::optional<QString> XmlNode::attribute(const QString& name) const
{
    return attribute(name.toUtf8().constData());
}

std::optional<QString> XmlNode::attribute(const char* utf8Name) const
{
    const pugi::xml_attribute found = m_node.attribute(utf8Name);
    if (!found)
        return std::nullopt;
    return Xml::fromUtf8(found.value());
}

std::optional<QByteArrayView> XmlNode::utf8Attribute(const char* utf8Name) const
{
    // Names are short: compared where they stand, byte by byte, without a call for each.
    const auto named = [utf8Name](const char* name) {
        const char* wanted = utf8Name;
        while (*name != 0 && *name == *wanted) {
            ++name;
            ++wanted;
        }
        return *name == *wanted;
    };
    for (pugi::xml_attribute attribute = m_node.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        if (named(attribute.name()))
            return QByteArrayView(attribute.value());
    }
    return std::nullopt;
}

QList<std::pair<QString, QString>> XmlNode::attributes() const
{
    QList<std::pair<QString, QString>> attributes;
    for (const pugi::xml_attribute attribute : m_node.attributes())
        attributes.append({Xml::fromUtf8(attribute.name()), Xml::fromUtf8(attribute.value())});
    return attributes;
}

void XmlNode::setAttribute(const QString& name, const QString& value)
{
    checkAttribute(name, value);
    const QByteArray utf8Name = name.toUtf8();
    const QByteArray utf8Value = value.toUtf8();
    const pugi::xml_attribute existing = m_node.attribute(utf8Name.constData());
    // pugixml writes a value no longer than the old one over it, in the loaded bytes that texts
    // read from the document share: the attribute is replaced in its place instead.
    pugi::xml_attribute attribute = existing ? m_node.insert_attribute_after(utf8Name.constData(), existing)
                                             : m_node.append_attribute(utf8Name.constData());
    if (existing)
        m_node.remove_attribute(existing);
    attribute.set_value(utf8Value.constData(), size_t(utf8Value.size()));
}

void XmlNode::appendAttribute(const QString& name, const QString& value)
{
    checkAttribute(name, value);
    const QByteArray utf8Value = value.toUtf8();
    m_node.append_attribute(name.toUtf8().constData()).set_value(utf8Value.constData(), size_t(utf8Value.size()));
}

void XmlNode::checkAttribute(const QString& name, const QString& value) const
{
    if (!isElement())
        throwNotAnElement(*this);
    checkName(name, QStringLiteral("ein XML-Attribut"));
    char32_t found = 0;
    if (Xml::firstNonXmlChar(value, &found) >= 0) {
        throw Error(
            QStringLiteral("Das Attribut \"%1\" des Elements \"%2\" kann das Zeichen %3 nicht enthalten.")
                .arg(MessageText::excerpt(name), MessageText::excerpt(nodeName()), MessageText::codePointLabel(found)));
    }
}

int XmlNodeList::count() const
{
    int count = 0;
    for (pugi::xml_node child = m_parent.first_child(); child; child = child.next_sibling())
        ++count;
    return count;
}

XmlNode XmlNodeList::item(int index) const
{
    if (index < 0)
        return {};
    pugi::xml_node child = m_parent.first_child();
    for (int i = 0; child && i < index; ++i)
        child = child.next_sibling();
    return XmlNode(child);
}

void XmlNodeList::clear()
{
    Xml::removeAllChildren(m_parent);
}

XmlNode XmlNodeList::FindNode(const QString& name) const
{
    const QByteArray utf8Name = name.toUtf8();
    for (pugi::xml_node child = m_parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && utf8Name == child.name())
            return XmlNode(child);
    }
    return {};
}

int XmlNodeList::IndexOf(const QString& name) const
{
    const QByteArray utf8Name = name.toUtf8();
    int index = 0;
    for (pugi::xml_node child = m_parent.first_child(); child; child = child.next_sibling(), ++index) {
        if (child.type() == pugi::node_element && utf8Name == child.name())
            return index;
    }
    return -1;
}

XmlDocument::XmlDocument() = default;

void XmlDocument::LoadFromFile(const QString& path)
{
    clear();
    loadFromBytes(FileRead::readFile(path), path);
}

void XmlDocument::loadFromBytes(QByteArray bytes, const QString& sourceName)
{
    clear();
    if (const std::optional<Xml::LoadError> error = load(std::move(bytes))) {
        clear();
        throw Error(error->message(sourceName));
    }
    m_fileName = sourceName;
    m_loaded = true;
}

std::optional<Xml::LoadError> XmlDocument::load(QByteArray bytes)
{
    Xml::LoadResult<Xml::DetectedEncoding> detected = Xml::detectEncoding(bytes);
    if (!detected)
        return detected.error();
    const qsizetype markSize = detected->byteOrderMarkSize;
    {
        // The bytes after the byte-order mark, not copied.
        const QByteArray content = QByteArray::fromRawData(bytes.constData() + markSize, bytes.size() - markSize);
        Xml::LoadResult<QByteArray> text = Xml::decodeStrictly(content, detected->encoding);
        if (!text)
            return text.error();
        if (Xml::isUtf8AsItIs(detected->encoding)) {
            m_buffer = std::move(bytes);
            m_textStart = markSize;
        } else {
            m_buffer = std::move(*text);
        }
    }
    // pugixml is given UTF-8 and told so, so it never guesses; it is given the closing NUL too, the
    // one byte its in-place parser overwrites, so that no character of the text is lost to it. An
    // empty array may share a read-only empty string: it gets a NUL of its own.
    if (m_buffer.isEmpty())
        m_buffer.reserve(1);
    char* const text = m_buffer.data() + m_textStart;
    const qsizetype size = m_buffer.size() - m_textStart;
    const QByteArrayView utf8(text, size);
    Xml::CharacterMarks marks;
    if (std::optional<Xml::LoadError> error = Xml::checkCharacters(utf8, m_lines, marks))
        return error;
    const pugi::xml_parse_result result =
        m_document.load_buffer_inplace(text, size_t(size) + 1, Xml::parseOptions, pugi::encoding_utf8);
    if (!result)
        return Xml::parseFailure(result, m_document, utf8, m_lines);

    Xml::LoadResult<Xml::DeclarationValues> declaration = Xml::checkParsedTree(m_document, text, size, m_lines, marks);
    if (!declaration)
        return declaration.error();
    if (detected->fromBytes) {
        if (!declaration->encoding.isEmpty() && !Xml::isSupportedEncodingName(declaration->encoding))
            return Xml::LoadError::unsupportedEncoding(declaration->encoding);
    } else if (declaration->encoding != detected->declaredName.value_or(QString())) {
        return Xml::LoadError::notWellFormed(
            QStringLiteral("die Kodierungsangabe der XML-Deklaration ist nicht lesbar"), {});
    }
    m_version = declaration->version;
    m_encoding = declaration->encoding;
    m_standalone = declaration->standalone;
    return std::nullopt;
}

void XmlDocument::clear()
{
    m_document.reset();
    m_loadedElement = {};
    m_standIns.clear();
    m_buffer.clear();
    m_textStart = 0;
    m_lines = {};
    m_loaded = false;
    m_fileName.clear();
    m_version.clear();
    m_encoding.clear();
    m_standalone.clear();
}

XmlNode XmlDocument::DocumentElement() const
{
    if (!m_loaded)
        return {};
    return XmlNode(m_document.document_element());
}

void XmlDocument::setLoadedDocumentElementAside()
{
    if (!m_loaded || m_loadedElement)
        return;
    // Nothing is copied: the new element goes right before the loaded one, which makes it the
    // document element.
    m_loadedElement = m_document.document_element();
    pugi::xml_node rebuilt = m_document.insert_child_before(pugi::node_element, m_loadedElement);
    rebuilt.set_name(m_loadedElement.name());
    for (pugi::xml_attribute attribute = m_loadedElement.first_attribute(); attribute;
         attribute = attribute.next_attribute())
        rebuilt.append_copy(attribute);
}

XmlNode XmlDocument::beginRebuild()
{
    setLoadedDocumentElementAside();
    m_standIns.clear();
    const pugi::xml_node root = m_document.document_element();
    Xml::removeAllChildren(root);
    return XmlNode(root);
}

XmlNode XmlDocument::appendKept(XmlNode parent, const XmlNode& source)
{
    if (!parent.isElement())
        throwNotAnElement(parent);
    checkCopySource(source);
    if (!source.isElement())
        return parent.appendCopy(source);
    const pugi::xml_node standIn =
        appendLaidOut(parent.m_node, false, [&] { return parent.m_node.append_child(pugi::node_element); });
    return standFor(standIn, source);
}

XmlNode XmlDocument::replaceWithKept(XmlNode& node, const XmlNode& source)
{
    checkCopySource(source);
    if (!node.m_node.parent())
        throwNotAnElement(node);
    if (!source.isElement())
        return node.replaceWithCopy(source);
    const pugi::xml_node standIn = node.m_node.parent().insert_child_before(pugi::node_element, node.m_node);
    removeReplaced(std::exchange(node.m_node, {}));
    return standFor(standIn, source);
}

XmlNode XmlDocument::standFor(pugi::xml_node standIn, const XmlNode& source)
{
    standIn.set_name(source.m_node.name());
    m_standIns[standIn.hash_value()] = source.m_node;
    return XmlNode(standIn);
}

XmlText XmlDocument::textOf(const XmlNode& element) const
{
    // Below this size a copy costs less than the file it would keep in memory.
    constexpr qsizetype sharedFrom = 64 * 1024;
    const QByteArrayView text = element.utf8Text();
    const std::less_equal<const char*> notAfter;
    const bool inBuffer = notAfter(m_buffer.constData(), text.data()) &&
                          notAfter(text.data() + text.size(), m_buffer.constData() + m_buffer.size());
    if (text.size() >= sharedFrom && inBuffer)
        return XmlText(m_buffer, text, placeInLoadedTree(element.m_node));
    QByteArray copy(text.data(), text.size());
    const QByteArrayView copied(copy.constData(), copy.size());
    return XmlText(std::move(copy), copied);
}

std::vector<int> XmlDocument::placeInLoadedTree(pugi::xml_node element) const
{
    std::vector<int> place;
    const pugi::xml_node top = loadedDocumentElement().m_node;
    for (pugi::xml_node node = element; node != top; node = node.parent()) {
        if (!node.parent())
            return {};
        int position = 0;
        for (pugi::xml_node before = node.previous_sibling(); before; before = before.previous_sibling())
            ++position;
        place.push_back(position);
    }
    std::reverse(place.begin(), place.end());
    return place;
}

pugi::xml_node XmlDocument::loadedTextNode(const XmlText& text) const
{
    if (text.m_place.empty())
        return {};
    pugi::xml_node element = loadedDocumentElement().m_node;
    for (const int position : text.m_place) {
        element = element.first_child();
        for (int i = 0; i < position && element; ++i)
            element = element.next_sibling();
        if (!element)
            return {};
    }
    // The loaded bytes never change, so a text node whose value begins where the text does and
    // ends where it ends holds that text.
    const pugi::xml_node child = element.first_child();
    const QByteArrayView utf8 = text.utf8();
    if (child.type() != pugi::node_pcdata || child.next_sibling() || child.value() != utf8.data() ||
        child.value()[utf8.size()] != 0)
        return {};
    return child;
}

void XmlDocument::setText(XmlNode& element, const XmlText& text)
{
    const pugi::xml_node loaded = loadedTextNode(text);
    if (!loaded || !element.isElement()) {
        element.setText(text);
        return;
    }
    // pugixml shares the strings of a copy made within one document where they lie in the loaded
    // bytes.
    Xml::removeAllChildren(element.m_node);
    element.m_node.append_copy(loaded);
}

XmlNode XmlDocument::loadedDocumentElement() const
{
    if (!m_loaded)
        return {};
    return XmlNode(m_loadedElement ? m_loadedElement : m_document.document_element());
}

qsizetype XmlDocument::lineOf(XmlNode node) const
{
    const pugi::xml_node handle = node.m_node;
    const bool named = handle.type() == pugi::node_element || handle.type() == pugi::node_pi;
    const char* markup = named ? handle.name() : handle.value();
    const qsizetype offset = markup - (m_buffer.constData() + m_textStart);
    if (!m_loaded || offset < 0 || offset > m_buffer.size() - m_textStart)
        return 0;
    return m_lines.lineAt(offset);
}

qsizetype XmlDocument::columnOf(XmlNode node) const
{
    if (lineOf(node) == 0)
        return 0;
    const pugi::xml_node handle = node.m_node;
    const bool named = handle.type() == pugi::node_element || handle.type() == pugi::node_pi;
    const char* markup = named ? handle.name() : handle.value();
    const qsizetype offset = markup - (m_buffer.constData() + m_textStart);
    // The name of an element follows its "<"; that of a processing instruction its "<?".
    const qsizetype start = std::max<qsizetype>(0, offset - (handle.type() == pugi::node_pi ? 2 : 1));
    const QByteArrayView text(m_buffer.constData() + m_textStart, m_buffer.size() - m_textStart);
    return m_lines.positionOf(text, named ? start : offset).column;
}

void XmlDocument::setDeclaration(const QString& version, const QString& encoding, const QString& standalone)
{
    m_version = version;
    m_encoding = encoding;
    m_standalone = standalone;
}

TextLines::Utf8Lines XmlDocument::XML() const
{
    if (!m_loaded)
        return {};
    // The text is about the size of the file it was loaded from, plus what the form adds and the CRs
    // of line breaks the file had as LF alone.
    return Xml::textLines(m_document, {m_loadedElement}, m_standIns, m_version, m_encoding, m_standalone,
                          m_buffer.size() + m_buffer.size() / 8 + 4096);
}
