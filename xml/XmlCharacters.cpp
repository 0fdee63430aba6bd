/*
 * Decides which characters and names XML allows, and turns UTF-8 into QString. The string checks
 * step through UTF-16 by code point: codePointAt joins a surrogate pair, the range tests judge the
 * result, and codeUnitsOf tells how far to move on. The char pointer overloads convert first and
 * then use the same path.
 */
#include "xml/XmlCharacters.h"

#include <QStringDecoder>
#include <cstring>

namespace Xml {

namespace {

bool isNameStartChar(char32_t c)
{
    return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c)
{
    return isNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

// The code point that starts at `index`; an unpaired surrogate is returned as itself.
char32_t codePointAt(QStringView text, qsizetype index)
{
    const QChar c = text[index];
    if (c.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[index + 1]);
    // A lone surrogate lies between 0xD800 and 0xDFFF, a gap in the ranges of both isXmlChar and
    // isNameStartChar, so it is refused without a test of its own.
    return c.unicode();
}

qsizetype codeUnitsOf(char32_t c)
{
    return c >= 0x10000 ? 2 : 1;
}

} // namespace

bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

bool isXmlSpace(char32_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Returns an index in UTF-16 code units, not characters; `found` is written only when there is a
// fault.
qsizetype firstNonXmlChar(QStringView text, char32_t* found)
{
    for (qsizetype i = 0; i < text.size();) {
        const char32_t c = codePointAt(text, i);
        if (!isXmlChar(c)) {
            *found = c;
            return i;
        }
        i += codeUnitsOf(c);
    }
    return -1;
}

bool isXmlName(QStringView name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size();) {
        const char32_t c = codePointAt(name, i);
        // Digits, "-" and "." may follow but not lead: "a1" is a name, "1a" is not.
        if (i == 0 ? !isNameStartChar(c) : !isNameChar(c))
            return false;
        i += codeUnitsOf(c);
    }
    return true;
}

bool isXmlName(const char* utf8Name)
{
    return isXmlName(fromUtf8(utf8Name));
}

QString fromUtf8(const char* utf8)
{
    return fromUtf8(utf8, qsizetype(std::strlen(utf8)));
}

QString fromUtf8(const char* utf8, qsizetype size)
{
    const QByteArrayView bytes(utf8, size);
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    // QString::fromUtf8 drops a leading byte-order mark; this flag keeps it as U+FEFF, so that it
    // stays visible to the checks and to counted positions.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder(bytes);
}

} // namespace Xml
