#pragma once

#include "base/TextLines.h"

#include <QString>
#include <initializer_list>
#include <pugixml.hpp>

// The text form of a document: escaping, the nodes as markup, and the split into lines.
namespace Xml {

// The document as text lines: line 1 the XML declaration with the values given (version 1.0 when
// none, the encoding in lower case, the others only when given), then every node outside the
// document element on a line of its own. Text is escaped so that it reads back unchanged but for
// the blanks and tabs right before a line break, which are left out; line breaks inside text split
// lines. The nodes `leftOut`, outside the document element, are not written (null ones stand for
// none). `sizeHint` is the
// size in bytes the text is likely to have, room made for it up front.
TextLines::Utf8Lines textLines(const pugi::xml_document& document, std::initializer_list<pugi::xml_node> leftOut,
                               const QString& version, const QString& encoding, const QString& standalone,
                               qsizetype sizeHint);

} // namespace Xml
