/*
 * Converts between bytes and QString for UTF-8, UTF-16 and three single-byte encodings. Decoding a
 * data file tries the marks first, then UTF-8 validity, and falls back to Windows-1252; the result
 * carries the encoding and mark found, which are what encode() needs to write the text back in the
 * same form. The single-byte encodings share two templates, one that encodes and one that checks,
 * both driven by a function giving the byte of a code unit or -1. As the same function serves
 * both, canEncode() is false just where encode() would put a '?'.
 */
#include "base/TextEncoding.h"

#include "base/ByteScan.h"

#include <array>
#include <cstring>

namespace TextEncoding {

namespace {

// Windows-1252 for the bytes 0x80 to 0x9F; every other byte is the Latin-1 character of the same
// number. The five bytes the code page leaves undefined keep their own number.
constexpr std::array<char16_t, 32> windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, //
};

constexpr char unencodable = '?';

bool isDefinedBy1252Table(char16_t unit)
{
    // Guards the table index: only these 32 values, less 0x80, lie within windows1252High.
    return unit >= 0x80 && unit <= 0x9F;
}

// The Windows-1252 byte of one UTF-16 code unit, or -1 when the code page has none.
int windows1252Byte(char16_t unit)
{
    // U+0080 to U+009F are left to the table search, which finds only the five that stand for
    // themselves; U+0080 has no byte, since 0x80 is the euro sign.
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return unit;
    // The position in the table gives the byte: U+2013 stands at index 22, so its byte is 0x80 +
    // 22 = 0x96.
    for (std::size_t i = 0; i < windows1252High.size(); ++i) {
        if (windows1252High[i] == unit)
            return int(0x80 + i);
    }
    return -1;
}

int latin1Byte(char16_t unit)
{
    // Latin-1 numbers its characters as Unicode does: U+00E4 becomes 0xE4, while U+20AC gives -1.
    return unit <= 0xFF ? unit : -1;
}

int asciiByte(char16_t unit)
{
    return unit <= 0x7F ? unit : -1;
}

// Encodes character by character through `byteOf`; a surrogate pair is one character and so
// becomes one '?', not two.
template <typename ByteOf> QByteArray encodeSingleByte(const QString& text, ByteOf byteOf)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Only the index moves on; c keeps the high half, for which no byte function has a byte,
        // so the pair ends as one '?'. A lone surrogate gives one '?' as well.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        const int byte = byteOf(c.unicode());
        bytes.append(byte < 0 ? unencodable : char(byte));
    }
    return bytes;
}

template <typename ByteOf> bool canEncodeSingleByte(const QString& text, ByteOf byteOf)
{
    // Pairs need no special care here: either half alone already makes the answer false. An empty
    // text can be encoded.
    for (const QChar c : text) {
        if (byteOf(c.unicode()) < 0)
            return false;
    }
    return true;
}

// Each code unit as it is, so that a lone surrogate read from a file is written back unchanged.
QByteArray encodeUtf16(const QString& text, bool bigEndian)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        const char low = char(c.unicode() & 0xFF);
        const char high = char(c.unicode() >> 8);
        // U+20AC is written as 20 AC in big-endian order and as AC 20 in little-endian order.
        if (bigEndian) {
            bytes.append(high);
            bytes.append(low);
        } else {
            bytes.append(low);
            bytes.append(high);
        }
    }
    return bytes;
}

} // namespace

QByteArray byteOrderMark(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return QByteArray("\xEF\xBB\xBF", 3);
    case Encoding::Utf16LE:
        return QByteArray("\xFF\xFE", 2);
    case Encoding::Utf16BE:
        return QByteArray("\xFE\xFF", 2);
    case Encoding::Windows1252:
    case Encoding::Latin1:
    case Encoding::Ascii:
        break;
    }
    return {};
}

DecodedText decodeDataFile(const QByteArray& bytes)
{
    const QByteArray utf8Mark = byteOrderMark(Encoding::Utf8);
    const QByteArray utf16LEMark = byteOrderMark(Encoding::Utf16LE);
    const QByteArray utf16BEMark = byteOrderMark(Encoding::Utf16BE);
    // The marks must be tested before validity: the UTF-8 mark is itself valid UTF-8, so a marked
    // file would otherwise be reported as having none.
    if (bytes.startsWith(utf8Mark))
        return {QString::fromUtf8(bytes.mid(utf8Mark.size())), Encoding::Utf8, true};
    if (bytes.startsWith(utf16LEMark))
        return {decodeUtf16(bytes.mid(utf16LEMark.size()), false), Encoding::Utf16LE, true};
    if (bytes.startsWith(utf16BEMark))
        return {decodeUtf16(bytes.mid(utf16BEMark.size()), true), Encoding::Utf16BE, true};
    // Empty and pure ASCII files count as UTF-8. A lone 0xE4 before a space is no UTF-8 sequence,
    // so such a file goes on to Windows-1252, where the byte is "ä".
    if (firstInvalidUtf8(bytes) < 0)
        return {QString::fromUtf8(bytes), Encoding::Utf8, false};
    return {decodeWindows1252(bytes), Encoding::Windows1252, false};
}

QByteArray encode(const QString& text, Encoding encoding, bool withByteOrderMark)
{
    switch (encoding) {
    case Encoding::Utf8:
        return (withByteOrderMark ? byteOrderMark(encoding) : QByteArray()) + text.toUtf8();
    case Encoding::Utf16LE:
    case Encoding::Utf16BE:
        return (withByteOrderMark ? byteOrderMark(encoding) : QByteArray()) +
               encodeUtf16(text, encoding == Encoding::Utf16BE);
    case Encoding::Windows1252:
        return encodeSingleByte(text, windows1252Byte);
    case Encoding::Latin1:
        return encodeSingleByte(text, latin1Byte);
    case Encoding::Ascii:
        return encodeSingleByte(text, asciiByte);
    }
    return {};
}

bool canEncode(const QString& text, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
    case Encoding::Utf16LE:
    case Encoding::Utf16BE:
        return true;
    case Encoding::Windows1252:
        return canEncodeSingleByte(text, windows1252Byte);
    case Encoding::Latin1:
        return canEncodeSingleByte(text, latin1Byte);
    case Encoding::Ascii:
        return canEncodeSingleByte(text, asciiByte);
    }
    return false;
}

QString decodeWindows1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        // Through unsigned char first: where char is signed, 0xE4 would otherwise widen to 0xFFE4.
        const auto unit = char16_t(static_cast<unsigned char>(byte));
        text.append(QChar(isDefinedBy1252Table(unit) ? windows1252High[unit - 0x80] : unit));
    }
    return text;
}

qsizetype firstInvalidUtf8(QByteArrayView bytes)
{
    const char* const data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype pos = 0;
    while (pos < size) {
        // Runs of ASCII, most of a descriptor, are passed over sixteen bytes at a time.
        pos = ByteScan::skipUnflagged(data, pos, size, [](ByteScan::Sixteen sixteen) { return sixteen >= 0x80; });
        if (pos == size)
            break;
        // The skip may stop at an ASCII byte, which is then stepped over singly before the next
        // skip.
        if (uchar(data[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const qsizetype length = utf8SequenceLength(bytes, pos);
        // A sequence cut off by the end counts as invalid from its lead byte: for 61 C3 the result
        // is 1.
        if (length == 0)
            return pos;
        pos += length;
    }
    return -1;
}

QString decodeUtf16(const QByteArray& bytes, bool bigEndian, qsizetype* firstInvalid)
{
    QString text;
    // The extra unit is room for the replacement character: five bytes make two code units and one
    // U+FFFD.
    text.reserve(bytes.size() / 2 + 1);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = char16_t(static_cast<unsigned char>(bytes.at(i)));
        const auto second = char16_t(static_cast<unsigned char>(bytes.at(i + 1)));
        text.append(QChar(bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first)));
    }
    // A last odd byte cannot be a code unit; it stands as one replacement character.
    const bool oddByteLeft = bytes.size() % 2 != 0;
    if (oddByteLeft)
        text.append(QChar(QChar::ReplacementCharacter));

    if (firstInvalid) {
        *firstInvalid = -1;
        // Looks for surrogates only, so a U+FFFD that was properly encoded in the bytes is not
        // reported.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                ++i;
            } else if (c.isSurrogate()) {
                *firstInvalid = i;
                break;
            }
        }
        // An unpaired surrogate lies before the replacement character and so takes precedence. For
        // 41 00 42 00 43 in little-endian order the index is 2.
        if (*firstInvalid < 0 && oddByteLeft)
            *firstInvalid = text.size() - 1;
    }
    return text;
}

} // namespace TextEncoding
