#pragma once

#include "xml/XmlLoadError.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <pugixml.hpp>
#include <vector>

// What makes loading strict where pugixml is lenient: the checks on the text before it is parsed
// and on the tree after, the decoding of the references the parser leaves alone, and the reasons
// for the faults pugixml reports itself.
namespace Xml {

// Comments, processing instructions, the declaration and the DOCTYPE are kept so that they can be
// checked and written back; text outside the document element is kept (parse_fragment) so that it
// can be refused instead of silently dropped. Values stay as the file spells them: references are
// not decoded (no parse_escapes), line breaks and white space in attribute values not normalised
// (no parse_eol, no parse_wconv_attribute). The parser then changes the text only where it ends a
// name or value, by one NUL in place of one ASCII byte, so that every fault found in the tree can be
// placed in the file from the parsed text itself; checkParsedTree() does the rest of the parser's
// usual work once the tree passed.
inline constexpr unsigned int parseOptions = (pugi::parse_default | pugi::parse_declaration | pugi::parse_comments |
                                              pugi::parse_pi | pugi::parse_doctype | pugi::parse_fragment) &
                                             ~(pugi::parse_escapes | pugi::parse_eol | pugi::parse_wconv_attribute);

// Where a text holds the few bytes that make a value need more than a look at its end: the check of
// the tree asks these first, so that the values without any of them (almost all) are never read.
struct CharacterMarks {
    // Every "=": an attribute has one between its name and its value.
    std::vector<quint32> equalsSigns;
    // Every "&" and every "]]>": what a text may hold besides line breaks that its check reads it for.
    std::vector<quint32> textMarks;
};

// The error for the first byte of `utf8` that is not valid UTF-8, else for the first character that
// XML 1.0 does not allow anywhere, if any; `lines` receives where the lines of the text begin, and
// `marks` the places the check of the tree asks for. This runs on the whole text before parsing,
// because pugixml takes a NUL for the end of its buffer and would silently ignore whatever follows it.
std::optional<LoadError> checkCharacters(QByteArrayView utf8, LineIndex& lines, CharacterMarks& marks);

// The load error for a text pugixml could not parse in place, with the reason and position it
// reported; `document` holds what it parsed up to there.
LoadError parseFailure(const pugi::xml_parse_result& result, const pugi::xml_document& document, QByteArrayView text,
                       const LineIndex& lines);

struct DeclarationValues {
    QString version;
    QString encoding;
    QString standalone;
};

// Checks the document pugixml parsed in place from `text` (UTF-8, with the given lines and marks) up
// to the first fault. When there is none, gives every value its parsed form in place: line breaks in text,
// comments and CDATA become LF, white space in attribute values a blank, references in text and
// attribute values the characters they stand for; and returns the declaration's values, removing
// its node.
LoadResult<DeclarationValues> checkParsedTree(pugi::xml_document& document, char* text, qsizetype size,
                                              const LineIndex& lines, const CharacterMarks& marks);

} // namespace Xml
