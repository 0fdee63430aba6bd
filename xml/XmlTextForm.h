#pragma once

#include <QString>
#include <QStringList>
#include <pugixml.hpp>

// The text form of a document: escaping, the nodes as markup, and the split into lines.
namespace Xml {

// The document as text lines: line 1 the XML declaration with the values given (version 1.0 when
// none, the encoding in lower case, the others only when given), then every node outside the
// document element on a line of its own. Text is escaped so that it reads back unchanged but for
// the blanks and tabs right before a line break, which are left out; line breaks inside text split
// lines.
QStringList textLines(const pugi::xml_document& document, const QString& version, const QString& encoding,
                      const QString& standalone);

} // namespace Xml
