#pragma once

#include <QString>
#include <QStringView>

// The character and name classes of XML 1.0, on code points and on UTF-16 text.
namespace Xml {

// Whether XML 1.0 allows the code point anywhere in a document (Char in the XML grammar).
bool isXmlChar(char32_t c);

// Whether the code point is XML white space: blank, tab, line feed or carriage return.
bool isXmlSpace(char32_t c);

// The index of the first character XML 1.0 cannot carry (unpaired surrogates included), or -1;
// `found` receives that character.
qsizetype firstNonXmlChar(QStringView text, char32_t* found);

// Whether the text is an XML name (Name in the XML grammar); the empty text is none.
bool isXmlName(QStringView name);
bool isXmlName(const char* utf8Name);

// The text of a name or value as pugixml holds it, in UTF-8. Unlike QString::fromUtf8(), it keeps a
// leading U+FEFF: inside a document that is a character like any other, not a byte-order mark.
QString fromUtf8(const char* utf8);
QString fromUtf8(const char* utf8, qsizetype size);

} // namespace Xml
