#include "xml/XmlTextForm.h"

#include "base/TextLines.h"
#include "xml/XmlCharacters.h"

#include <algorithm>
#include <string_view>

namespace Xml {

namespace {

bool isWhiteSpaceOnly(std::string_view text)
{
    return !text.empty() && text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// White space beside other nodes of its element is the line breaks and indentation that AddChild
// puts in; it is written as it is. A loaded file holds no such text, as loading drops it.
bool isLayoutText(pugi::xml_node text)
{
    return isWhiteSpaceOnly(text.value()) && (text.previous_sibling() || text.next_sibling());
}

void appendCharacterReference(QString& out, QChar c)
{
    out += QStringLiteral("&#%1;").arg(c.unicode());
}

// Text is escaped so that it reads back as it was, with one exception. Blanks and tabs right before
// a line break are left out, as the saved file trims them from the ends of its lines: the game does
// not see them, and an author reading the file sees plain text. A text that is only white space
// would be dropped by loading, so it is written as character references, and so is CR, which
// loading would turn into LF. `endsBeforeLineBreak` is set when a line break follows the text.
void appendEscapedText(QString& out, const QString& text, bool endsBeforeLineBreak)
{
    const bool whiteSpaceOnly =
        !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return isXmlSpace(c.unicode()); });
    if (whiteSpaceOnly) {
        for (const QChar c : text)
            appendCharacterReference(out, c);
        return;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u' ' || c == u'\t') {
            qsizetype runEnd = i;
            while (runEnd < text.size() && (text[runEnd] == u' ' || text[runEnd] == u'\t'))
                ++runEnd;
            const bool beforeLineBreak = runEnd == text.size() ? endsBeforeLineBreak : text[runEnd] == u'\n';
            if (!beforeLineBreak)
                out += QStringView(text).sliced(i, runEnd - i);
            i = runEnd - 1;
        } else if (c == u'&') {
            out += u"&amp;";
        } else if (c == u'<') {
            out += u"&lt;";
        } else if (c == u'>') {
            out += u"&gt;";
        } else if (c == u'\r') {
            appendCharacterReference(out, c);
        } else {
            out += c;
        }
    }
}

void appendEscapedAttribute(QString& out, const QString& value)
{
    for (const QChar c : value) {
        if (c == u'&')
            out += u"&amp;";
        else if (c == u'<')
            out += u"&lt;";
        else if (c == u'"')
            out += u"&quot;";
        else if (c == u'\t' || c == u'\n' || c == u'\r')
            appendCharacterReference(out, c);
        else
            out += c;
    }
}

void appendStartTag(QString& out, pugi::xml_node element)
{
    out += u'<';
    out += fromUtf8(element.name());
    for (pugi::xml_attribute attribute : element.attributes()) {
        out += u' ';
        out += fromUtf8(attribute.name());
        out += u"=\"";
        appendEscapedAttribute(out, fromUtf8(attribute.value()));
        out += u'"';
    }
    out += element.first_child() ? QStringLiteral(">") : QStringLiteral("/>");
}

bool startsWithLineBreak(pugi::xml_node node)
{
    return node.type() == pugi::node_pcdata && (node.value()[0] == '\r' || node.value()[0] == '\n');
}

// Everything of a node but an element's children and end tag.
void appendNodeStart(QString& out, pugi::xml_node node)
{
    const QString value = fromUtf8(node.value());
    switch (node.type()) {
    case pugi::node_element:
        appendStartTag(out, node);
        break;
    case pugi::node_pcdata:
        if (isLayoutText(node))
            out += value;
        else
            appendEscapedText(out, value, startsWithLineBreak(node.next_sibling()));
        break;
    case pugi::node_cdata:
        out += QLatin1String("<![CDATA[");
        out += value;
        out += QLatin1String("]]>");
        break;
    case pugi::node_comment:
        out += QLatin1String("<!--");
        out += value;
        out += QLatin1String("-->");
        break;
    case pugi::node_pi:
        out += QLatin1String("<?");
        out += fromUtf8(node.name());
        if (!value.isEmpty()) {
            out += u' ';
            out += value;
        }
        out += QLatin1String("?>");
        break;
    case pugi::node_doctype:
        out += QLatin1String("<!DOCTYPE ");
        out += value;
        out += u'>';
        break;
    default:
        break;
    }
}

// The node with everything below it, walked without recursion.
void appendNode(QString& out, pugi::xml_node top)
{
    pugi::xml_node node = top;
    while (true) {
        appendNodeStart(out, node);
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != top && !node.next_sibling()) {
            node = node.parent();
            out += QLatin1String("</");
            out += fromUtf8(node.name());
            out += u'>';
        }
        if (node == top)
            return;
        node = node.next_sibling();
    }
}

} // namespace

QStringList textLines(const pugi::xml_document& document, const QString& version, const QString& encoding,
                      const QString& standalone)
{
    QString text = QStringLiteral("<?xml version=\"");
    appendEscapedAttribute(text, version.isEmpty() ? QStringLiteral("1.0") : version);
    text += u'"';
    if (!encoding.isEmpty()) {
        text += u" encoding=\"";
        appendEscapedAttribute(text, encoding.toLower());
        text += u'"';
    }
    if (!standalone.isEmpty()) {
        text += u" standalone=\"";
        appendEscapedAttribute(text, standalone);
        text += u'"';
    }
    text += u"?>";
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
        text += u'\n';
        appendNode(text, node);
    }
    // The text ends in the last node's closing '>', never in a line break, so no empty last line
    // is lost.
    return TextLines::splitLines(text);
}

} // namespace Xml
