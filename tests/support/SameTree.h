#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <initializer_list>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

// Two descriptors compared as trees, as a save that changed nothing must keep them: the same
// elements, attributes, comments and texts, up to the order of the form's own elements (author,
// version, title, description, iconFilename, multiplayer, storeItems at the top; the children of
// title, description, name, storeItem and specs; comments beside the top elements) and the text form
// (declaration, indentation, line ends, blanks before a line break, CDATA against escaped text).
namespace SameTree {

inline std::string trimmedText(const std::string& text)
{
    // Blanks and tabs before each line break go, and white space at both ends.
    std::string lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.pop_back();
        lines += line;
        if (end < text.size())
            lines += '\n';
        start = end + 1;
    }
    const size_t first = lines.find_first_not_of(" \t\r\n");
    const size_t last = lines.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : lines.substr(first, last - first + 1);
}

// The text before an element's first child that is no text, as one string.
inline std::string leadingText(pugi::xml_node element)
{
    std::string text;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_pcdata && child.type() != pugi::node_cdata)
            break;
        text += child.value();
    }
    return trimmedText(text);
}

inline bool isOneOf(const char* name, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [name](const char* n) { return std::string(n) == name; });
}

inline std::string canonical(pugi::xml_node node, bool top = false)
{
    if (node.type() == pugi::node_comment)
        return "<!--" + trimmedText(node.value()) + "-->";
    std::set<std::string> attributes;
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        attributes.insert(std::string(a.name()) + "=\"" + a.value() + "\"");
    std::string out = std::string("<") + node.name();
    for (const std::string& a : attributes)
        out += " " + a;
    out += ">" + leadingText(node);
    std::vector<std::string> ordered, sorted, comments;
    const bool unordered = isOneOf(node.name(), {"title", "description", "name", "storeItem", "specs"});
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element && child.type() != pugi::node_comment)
            continue;
        const std::string form = canonical(child);
        const bool formElement =
            child.type() == pugi::node_element && isOneOf(child.name(), {"author", "version", "title", "description",
                                                                         "iconFilename", "multiplayer", "storeItems"});
        if (top && child.type() == pugi::node_comment)
            comments.push_back(form);
        else if ((top && formElement) || (!top && unordered))
            sorted.push_back(form);
        else
            ordered.push_back(form);
    }
    std::sort(sorted.begin(), sorted.end());
    std::sort(comments.begin(), comments.end());
    for (const auto* group : {&sorted, &ordered, &comments}) {
        out += "[";
        for (const std::string& child : *group)
            out += child;
        out += "]";
    }
    return out + "</" + node.name() + ">";
}

// The canonical form of a descriptor's tree; a message when it does not parse.
inline QString canonicalTree(const QByteArray& xml)
{
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default | pugi::parse_comments);
    if (!parsed)
        return QStringLiteral("(does not parse: %1)").arg(QString::fromUtf8(parsed.description()));
    return QString::fromStdString(canonical(document.document_element(), true));
}

} // namespace SameTree
