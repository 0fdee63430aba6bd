#pragma once

#include "xml/XmlLoadError.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <pugixml.hpp>

// What makes loading strict where pugixml is lenient: the checks on the text before it is parsed
// and on the tree after, the decoding of the references the parser leaves alone, and the reasons
// for the faults pugixml reports itself.
namespace Xml {

// Comments, processing instructions, the declaration and the DOCTYPE are kept so that they can be
// checked and written back; text outside the document element is kept (parse_fragment) so that it
// can be refused instead of silently dropped; references stay raw (no parse_escapes) so that each
// one is checked and decoded here.
inline constexpr unsigned int parseOptions = (pugi::parse_default | pugi::parse_declaration | pugi::parse_comments |
                                              pugi::parse_pi | pugi::parse_doctype | pugi::parse_fragment) &
                                             ~pugi::parse_escapes;

// The error for the first character that XML 1.0 does not allow anywhere in `utf8`, valid UTF-8, if
// any; `lines` receives where the lines of the text begin. This runs on the whole text before
// parsing, because pugixml takes a NUL for the end of its buffer and would silently ignore whatever
// follows it.
std::optional<LoadError> checkCharacters(QByteArrayView utf8, LineIndex& lines);

// The load error for a text pugixml could not parse, with the reason and position it reported.
LoadError parseFailure(const pugi::xml_parse_result& result, QByteArrayView utf8);

struct DeclarationValues {
    QString version;
    QString encoding;
    QString standalone;
};

// Checks the document pugixml parsed in place from `buffer`, which held `text` (UTF-8), up to the
// first fault; decodes the references in text and attribute values, and returns the declaration's
// values, removing its node.
LoadResult<DeclarationValues> checkParsedTree(pugi::xml_document& document, QByteArrayView text, const char* buffer);

} // namespace Xml
