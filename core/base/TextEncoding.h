#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The encodings of the files the program reads and writes (the data files and the descriptor), and
// the conversions between bytes and text. Windows-1252 is done here by table because the settings files of our users
// were written on Windows and Qt Core carries no converter for it without ICU.
namespace TextEncoding {

enum class Encoding { Utf8, Utf16LE, Utf16BE, Windows1252, Latin1, Ascii };

// The byte-order mark that begins a file in `encoding`; empty for the single-byte encodings.
QByteArray byteOrderMark(Encoding encoding);

struct DecodedText {
    QString text;
    Encoding encoding = Encoding::Utf8;
    bool hasByteOrderMark = false;
};

// Reads a data file's bytes: a byte-order mark decides (UTF-8, UTF-16 LE, UTF-16 BE); without
// one the bytes are UTF-8 when they are valid UTF-8, and Windows-1252 when they are not.
DecodedText decodeDataFile(const QByteArray& bytes);

// The bytes of `text` in `encoding`, with the byte-order mark first when asked for (the single-byte
// encodings have none). Characters that Windows-1252, Latin-1 or ASCII cannot hold become one '?' each;
// check with canEncode() first.
QByteArray encode(const QString& text, Encoding encoding, bool withByteOrderMark);

// Whether every character of `text` has a byte in `encoding` (always true for UTF-8 and UTF-16).
bool canEncode(const QString& text, Encoding encoding);

// Windows-1252 to text. The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) map to the control characters of the same number, so every byte survives a decode and an
// encode() unchanged.
QString decodeWindows1252(const QByteArray& bytes);

// The offset of the first byte that does not belong to a valid UTF-8 sequence (overlong forms,
// surrogates and values above U+10FFFF are invalid), or -1 when all of `bytes` is valid UTF-8.
qsizetype firstInvalidUtf8(QByteArrayView bytes);

// The length of the valid UTF-8 sequence that begins at `pos` (1 for ASCII), or 0 when none does.
// Inline: the checks of a text call it for every character beyond ASCII.
inline qsizetype utf8SequenceLength(QByteArrayView bytes, qsizetype pos)
{
    // The ranges of the second byte rule out overlong forms, surrogates and values above U+10FFFF.
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = at(pos);
    if (lead < 0x80)
        return 1;

    qsizetype length = 0;
    unsigned char secondMin = 0x80;
    unsigned char secondMax = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            secondMin = 0xA0;
        else if (lead == 0xED)
            secondMax = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            secondMin = 0x90;
        else if (lead == 0xF4)
            secondMax = 0x8F;
    } else {
        return 0;
    }

    if (pos + length > bytes.size())
        return 0;
    if (at(pos + 1) < secondMin || at(pos + 1) > secondMax)
        return 0;
    for (qsizetype i = 2; i < length; ++i) {
        if ((at(pos + i) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

// Decodes UTF-16 without byte-order mark, keeping unpaired surrogates as they are; a last odd byte
// becomes U+FFFD. Returns through `firstInvalid` the index (in code units of the result) of the
// first unpaired surrogate, else of that U+FFFD, or -1 when the text is valid.
QString decodeUtf16(const QByteArray& bytes, bool bigEndian, qsizetype* firstInvalid = nullptr);

} // namespace TextEncoding
