#include "engine/JsonText.h"

#include "base/ByteScan.h"
#include "descriptor/DescriptorFields.h"

#include <QChar>
#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A UTF-16 unit that goes into a JSON string as the one ASCII byte it is: printable ASCII and
// DEL, but not the quote and the backslash.
constexpr bool isPlainAscii(char16_t c)
{
    return char16_t(c - 0x20) < 0x60 && c != u'"' && c != u'\\';
}

// Texts are copied a block of units at a time, up to the first unit that is not plain ASCII.
constexpr qsizetype block = 16;

// Writes the block of units at `from` to `out` as bytes, room for a whole block; gives how many
// units from the start of the block are plain ASCII, and so written as they should be.
qsizetype copyPlainBlock(const char16_t* from, char* out)
{
#if defined(__SSE2__)
    // Narrowed with unsigned saturation, a unit above 0xFF becomes 0xFF and one from 0x8000 on
    // becomes 0. Either fails the test on the bytes, which is one signed comparison (bytes from
    // 0x80 on count as negative) and two equalities.
    const __m128i bytes = _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)),
                                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 8)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    const __m128i notPlain = _mm_or_si128(
        _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))));
    const unsigned mask = unsigned(_mm_movemask_epi8(notPlain));
    return mask == 0 ? block : std::countr_zero(mask);
#else
    qsizetype plain = 0;
    for (; plain < block && isPlainAscii(from[plain]); ++plain)
        out[plain] = char(from[plain]);
    return plain;
#endif
}

char* writeEscape(char* out, char16_t code)
{
    static const char hexDigits[] = "0123456789abcdef";
    *out++ = '\\';
    *out++ = 'u';
    for (int shift = 12; shift >= 0; shift -= 4)
        *out++ = hexDigits[(code >> shift) & 0xF];
    return out;
}

// A code point from U+0080 on, which takes two to four bytes.
char* writeUtf8(char* out, char32_t code)
{
    if (code < 0x800) {
        *out++ = char(0xC0 | (code >> 6));
    } else if (code < 0x10000) {
        *out++ = char(0xE0 | (code >> 12));
        *out++ = char(0x80 | ((code >> 6) & 0x3F));
    } else {
        *out++ = char(0xF0 | (code >> 18));
        *out++ = char(0x80 | ((code >> 12) & 0x3F));
        *out++ = char(0x80 | ((code >> 6) & 0x3F));
    }
    *out++ = char(0x80 | (code & 0x3F));
    return out;
}

// The most bytes one character that is not plain ASCII takes: an escape \uXXXX.
constexpr qsizetype longestCharacter = 6;

// Writes an ASCII character that is not plain as QJsonDocument writes it: the short escapes, and
// \u for the other control characters.
char* writeAsciiEscape(char* out, char16_t c)
{
    const auto shortEscape = [out](char letter) {
        out[0] = '\\';
        out[1] = letter;
        return out + 2;
    };
    switch (c) {
    case u'"':
        return shortEscape('"');
    case u'\\':
        return shortEscape('\\');
    case u'\b':
        return shortEscape('b');
    case u'\f':
        return shortEscape('f');
    case u'\n':
        return shortEscape('n');
    case u'\r':
        return shortEscape('r');
    case u'\t':
        return shortEscape('t');
    default:
        return writeEscape(out, c);
    }
}

constexpr char16_t byteOrderMarkUnit = 0xFEFF;

using ByteOrderMark = JsonText::ByteOrderMark;

// Writes the character at `from`, which is not plain ASCII, as QJsonDocument writes it: the short
// escapes, \u for other control characters and for unpaired surrogates, everything else as UTF-8;
// U+FEFF as `byteOrderMark` says. Moves `from` past it, two units for a surrogate pair.
char* writeCharacter(char* out, const char16_t*& from, const char16_t* end, ByteOrderMark byteOrderMark)
{
    const char16_t c = *from++;
    if (c < 0x80)
        return writeAsciiEscape(out, c);
    if (QChar::isHighSurrogate(c) && from < end && QChar::isLowSurrogate(*from))
        return writeUtf8(out, QChar::surrogateToUcs4(c, *from++));
    if (QChar::isSurrogate(c) || (c == byteOrderMarkUnit && byteOrderMark == ByteOrderMark::Escaped))
        return writeEscape(out, c);
    return writeUtf8(out, c);
}

// The same for the UTF-8 that XmlText holds, which has no surrogates: its bytes from 0x80 on are
// the UTF-8 QJsonDocument writes, and are copied, but for U+FEFF.
constexpr bool isPlainAscii(char c)
{
    return isPlainAscii(char16_t(static_cast<unsigned char>(c)));
}

qsizetype copyPlainBlock(const char* from, char* out)
{
    std::memcpy(out, from, block);
    const auto notPlain = [](ByteScan::Sixteen sixteen) {
        return (sixteen < 0x20) | (sixteen == '"') | (sixteen == '\\') | (sixteen == 0xEF);
    };
    return ByteScan::firstSet(notPlain(ByteScan::load(from)));
}

constexpr std::string_view byteOrderMarkUtf8 = "\xEF\xBB\xBF";

char* writeCharacter(char* out, const char*& from, const char* end, ByteOrderMark byteOrderMark)
{
    const auto c = static_cast<unsigned char>(*from);
    if (c == 0xEF && byteOrderMark == ByteOrderMark::Escaped &&
        std::string_view(from, size_t(std::min<qsizetype>(end - from, 3))) == byteOrderMarkUtf8) {
        from += byteOrderMarkUtf8.size();
        return writeEscape(out, byteOrderMarkUnit);
    }
    ++from;
    if (c >= 0x80) {
        *out++ = char(c);
        return out;
    }
    return writeAsciiEscape(out, c);
}

constexpr qsizetype chunk = 4096;
// Sixteen chunks at their longest: pieces of a few hundred kilobytes for the writer.
constexpr qsizetype capacity = 16 * longestCharacter * chunk;

} // namespace

JsonText::JsonText(const Writer& writer) : write(writer), buffer(std::make_unique_for_overwrite<char[]>(capacity)) {}

JsonText::~JsonText() = default;

void JsonText::append(std::string_view literal)
{
    char* out = room(qsizetype(literal.size()));
    std::memcpy(out, literal.data(), literal.size());
    used += qsizetype(literal.size());
}

void JsonText::appendString(QStringView text, ByteOrderMark byteOrderMark)
{
    appendEscaped(text.utf16(), text.utf16() + text.size(), byteOrderMark);
}

void JsonText::appendUtf8String(QByteArrayView utf8, ByteOrderMark byteOrderMark)
{
    appendEscaped(utf8.data(), utf8.data() + utf8.size(), byteOrderMark);
}

void JsonText::appendString(const EditField& field, ByteOrderMark byteOrderMark)
{
    if (const XmlText* asRead = field.heldXmlText())
        appendUtf8String(asRead->utf8(), byteOrderMark);
    else
        appendString(field.text(), byteOrderMark);
}

void JsonText::flush()
{
    if (used > 0)
        write(QByteArrayView(buffer.get(), used));
    used = 0;
}

// The units from `from` to `end`, UTF-16 or UTF-8, escaped between quotes.
template <typename Unit>
void JsonText::appendEscaped(const Unit* from, const Unit* const end, ByteOrderMark byteOrderMark)
{
    append("\"");
    while (from < end) {
        const Unit* const chunkEnd = from + std::min<qsizetype>(chunk, end - from);
        char* out = room(longestCharacter * (chunkEnd - from));
        while (from < chunkEnd) {
            if (chunkEnd - from >= block) {
                const qsizetype plain = copyPlainBlock(from, out);
                from += plain;
                out += plain;
                if (plain == block)
                    continue;
            } else if (isPlainAscii(*from)) {
                *out++ = char(*from++);
                continue;
            }
            out = writeCharacter(out, from, end, byteOrderMark);
        }
        used = out - buffer.get();
    }
    append("\"");
}

// At least `size` bytes of room in the buffer after what is written, `size` being at most a chunk
// at its longest; a pointer to the first of them.
char* JsonText::room(qsizetype size)
{
    if (used + size > capacity)
        flush();
    return buffer.get() + used;
}
