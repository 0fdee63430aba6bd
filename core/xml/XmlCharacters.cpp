#include "xml/XmlCharacters.h"

#include <array>

#include <QStringDecoder>
#include <cstring>

namespace Xml {

namespace {

constexpr bool isNameStartChar(char32_t c)
{
    return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

constexpr bool isNameChar(char32_t c)
{
    return isNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

// For each ASCII character: 1 when it may start a name, 2 when it may only follow in one, else 0.
constexpr std::array<uchar, 128> asciiNameClass = [] {
    std::array<uchar, 128> classes{};
    for (char32_t c = 0; c < 128; ++c)
        classes[c] = isNameStartChar(c) ? 1 : isNameChar(c) ? 2 : 0;
    return classes;
}();

// The code point that starts at `index`; an unpaired surrogate is returned as itself.
char32_t codePointAt(QStringView text, qsizetype index)
{
    const QChar c = text[index];
    if (c.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[index + 1]);
    return c.unicode();
}

qsizetype codeUnitsOf(char32_t c)
{
    return c >= 0x10000 ? 2 : 1;
}

// Whether the four code units at `units` all lie from 0x20 to 0x7FFF, by bit tricks on the four at
// once (it may answer no for some that do, never yes for one that does not).
bool areFourPlain(const char16_t* units)
{
    quint64 four = 0;
    std::memcpy(&four, units, 8);
    return (((four - 0x0020002000200020u) | four) & 0x8000800080008000u) == 0;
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

qsizetype firstNonXmlChar(QStringView text, char32_t* found)
{
    const char16_t* const units = text.utf16();
    for (qsizetype i = 0; i < text.size();) {
        // Almost every character of a text lies between the control characters and the surrogates.
        if (i + 4 <= text.size() && areFourPlain(units + i)) {
            i += 4;
            continue;
        }
        if (char16_t(units[i] - 0x20) < 0xD800 - 0x20) {
            ++i;
            continue;
        }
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
        if (i == 0 ? !isNameStartChar(c) : !isNameChar(c))
            return false;
        i += codeUnitsOf(c);
    }
    return true;
}

bool isXmlName(const char* utf8Name)
{
    // Read straight from the UTF-8: the parser's names are checked by the thousand.
    const auto* p = reinterpret_cast<const uchar*>(utf8Name);
    if (*p == 0)
        return false;
    for (bool first = true; *p != 0; first = false) {
        char32_t c = *p;
        if (c < 0x80) {
            const uchar nameClass = asciiNameClass[c];
            if (nameClass == 0 || (first && nameClass == 2))
                return false;
            ++p;
            continue;
        }
        const qsizetype length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        if (length == 0)
            return false;
        c &= 0x3F >> (length - 1);
        for (qsizetype i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            c = c << 6 | (p[i] & 0x3F);
        }
        if (first ? !isNameStartChar(c) : !isNameChar(c))
            return false;
        p += length;
    }
    return true;
}

QString fromUtf8(const char* utf8)
{
    return fromUtf8(utf8, qsizetype(std::strlen(utf8)));
}

QString fromUtf8(const char* utf8, qsizetype size)
{
    const QByteArrayView bytes(utf8, size);
    if (size < 3 || std::memcmp(utf8, "\xEF\xBB\xBF", 3) != 0)
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder(bytes);
}

} // namespace Xml
