#pragma once

#include "base/TextLines.h"

#include <QString>
#include <initializer_list>
#include <pugixml.hpp>
#include <string_view>
#include <unordered_map>

// The text form of a document: escaping, the nodes as markup, the layout, and the split into lines.
namespace Xml {

// The layout that AddChild gives new elements and copies get inside: an element `indent` elements
// deep (0 for the document element; indentOf()) that holds only markup, no text, has before each
// child a line break and indent + 1 tabs, and after the last one a line break and indent tabs, so
// that the text reads as indented lines and loads back as the same tree. Inside copies, elements
// deeper than maxLaidOutIndent get none: the indentation grows with the depth, and a hostile file's
// deep tree would otherwise grow into lines of millions of tabs.
constexpr int maxLaidOutIndent = 32;
int indentOf(pugi::xml_node element);
bool holdsOnlyMarkup(pugi::xml_node element);
bool isLaidOutInACopy(pugi::xml_node element, int indent);

// A line break and `tabs` tabs, for `tabs` up to maxLaidOutIndent + 1.
std::string_view lineBreakAndTabs(int tabs);

// Elements of a document that stand in for others, by pugi::xml_node::hash_value(): the text of
// each is that of the element it stands for, laid out at the stand-in's depth as a copy is.
using StandIns = std::unordered_map<size_t, pugi::xml_node>;

// The document as text lines: line 1 the XML declaration with the values given (version 1.0 when
// none, the encoding in lower case, the others only when given), then every node outside the
// document element on a line of its own. Text is escaped so that it reads back unchanged but for
// the blanks and tabs right before a line break, which are left out; line breaks inside text split
// lines. The nodes `leftOut`, outside the document element, are not written (null ones stand for
// none); `standIns` are written as the elements they stand for. `sizeHint` is the size in bytes
// the text is likely to have, room made for it up front. The lines are of the form TrimmedCrLf when
// every line of the text ends in CR LF and none in a blank or control character, as noted while
// writing; of the form Unknown otherwise.
TextLines::Utf8Lines textLines(const pugi::xml_document& document, std::initializer_list<pugi::xml_node> leftOut,
                               const StandIns& standIns, const QString& version, const QString& encoding,
                               const QString& standalone, qsizetype sizeHint);

} // namespace Xml
