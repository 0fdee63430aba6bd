/*
 * Finds out which encoding an XML file's bytes are in and turns them into UTF-8, or returns an
 * error that says why it cannot. Detection trusts the leading bytes first and turns to the name in
 * the declaration only when they settle nothing. The encoding it finds is what the decoding step
 * takes as its argument. The functions share no state, and failures come back as a LoadError in
 * the result.
 */
#include "xml/XmlEncoding.h"

#include "base/MessageText.h"
#include "base/TextEncoding.h"
#include "xml/XmlCharacters.h"
#include "xml/XmlLoadError.h"

#include <QByteArrayView>
#include <initializer_list>

namespace Xml {

using TextEncoding::Encoding;

namespace {

// The encoding a declaration names, for the names a file without byte-order mark or UTF-16
// pattern may carry. UTF-16 is not among them: only the bytes can tell which UTF-16 it is.
std::optional<Encoding> encodingNamed(const QString& name)
{
    const QString upper = name.toUpper();
    if (upper == u"UTF-8" || upper == u"UTF8")
        return Encoding::Utf8;
    if (upper == u"ISO-8859-1" || upper == u"ISO_8859-1" || upper == u"LATIN1" || upper == u"L1")
        return Encoding::Latin1;
    if (upper == u"WINDOWS-1252" || upper == u"CP1252")
        return Encoding::Windows1252;
    if (upper == u"US-ASCII" || upper == u"ASCII")
        return Encoding::Ascii;
    return std::nullopt;
}

// Matches the bare name in any letter case; "UTF-16LE" and "UTF-16BE" do not match and so count as
// unsupported names.
bool isUtf16Name(const QString& name)
{
    return name.toUpper() == u"UTF-16";
}

// The value of the encoding pseudo-attribute of an XML declaration at the very start of the bytes,
// read with ASCII rules; nothing when there is no declaration or it names no encoding. A broken
// declaration gives nothing here and is reported by the parser.
std::optional<QString> declaredEncodingName(QByteArrayView bytes)
{
    // Six bytes are "<?xml" and one white space, so bytes[5] exists when it is read. The white
    // space rules out other targets that begin alike, such as "<?xml-stylesheet".
    if (bytes.size() < 6 || !bytes.startsWith("<?xml") || !isXmlSpace(uchar(bytes[5])))
        return std::nullopt;
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0)
        return std::nullopt;
    // For <?xml version="1.0"?> the end is at 19, so the slice is the 14 bytes from the blank to
    // the closing quote.
    const QByteArrayView declaration = bytes.sliced(5, end - 5);
    qsizetype i = 0;
    auto skipSpace = [&] {
        while (i < declaration.size() && isXmlSpace(uchar(declaration[i])))
            ++i;
    };
    // Each round reads one name="value" pair and moves past its closing quote, so the loop ends: a
    // version before the encoding is skipped, and after the last pair the name is empty, which
    // returns nothing.
    while (true) {
        skipSpace();
        const qsizetype nameStart = i;
        while (i < declaration.size() && !isXmlSpace(uchar(declaration[i])) && declaration[i] != '=')
            ++i;
        const QByteArrayView name = declaration.sliced(nameStart, i - nameStart);
        skipSpace();
        if (name.isEmpty() || i >= declaration.size() || declaration[i] != '=')
            return std::nullopt;
        ++i;
        skipSpace();
        if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\''))
            return std::nullopt;
        const char quote = declaration[i++];
        const qsizetype valueEnd = declaration.indexOf(quote, i);
        if (valueEnd < 0)
            return std::nullopt;
        if (name == "encoding")
            return QString::fromLatin1(declaration.sliced(i, valueEnd - i));
        i = valueEnd + 1;
    }
}

bool startsWithBytes(const QByteArray& bytes, std::initializer_list<uchar> prefix)
{
    if (bytes.size() < qsizetype(prefix.size()))
        return false;
    qsizetype i = 0;
    for (const uchar b : prefix) {
        if (uchar(bytes[i++]) != b)
            return false;
    }
    return true;
}

QString byteLabel(char byte)
{
    // The cast keeps bytes from 0x80 up from becoming negative where char is signed. Byte 10 gives
    // "0x0A".
    return QStringLiteral("0x") + QString::number(uchar(byte), 16).toUpper().rightJustified(2, u'0');
}

} // namespace

LoadResult<DetectedEncoding> detectEncoding(const QByteArray& bytes)
{
    // Must come before the UTF-16 marks: the little-endian UTF-32 mark FF FE 00 00 begins with FF
    // FE, the UTF-16 one.
    if (startsWithBytes(bytes, {0x00, 0x00, 0xFE, 0xFF}) || startsWithBytes(bytes, {0xFF, 0xFE, 0x00, 0x00}))
        return LoadError::unsupportedEncoding(QStringLiteral("UTF-32"));
    for (const Encoding encoding : {Encoding::Utf8, Encoding::Utf16LE, Encoding::Utf16BE}) {
        const QByteArray mark = TextEncoding::byteOrderMark(encoding);
        if (bytes.startsWith(mark))
            return DetectedEncoding{encoding, mark.size(), true, std::nullopt};
    }
    // "<?" in UTF-16 without a mark, in either byte order; the mark length is therefore 0.
    if (startsWithBytes(bytes, {0x3C, 0x00, 0x3F, 0x00}))
        return DetectedEncoding{Encoding::Utf16LE, 0, true, std::nullopt};
    if (startsWithBytes(bytes, {0x00, 0x3C, 0x00, 0x3F}))
        return DetectedEncoding{Encoding::Utf16BE, 0, true, std::nullopt};

    const std::optional<QString> name = declaredEncodingName(bytes);
    if (!name)
        return DetectedEncoding{};
    if (const std::optional<Encoding> declared = encodingNamed(*name))
        return DetectedEncoding{*declared, 0, false, name};
    // Reached only when the declaration could be read one byte per character, so the bytes cannot
    // be the UTF-16 they claim to be.
    if (isUtf16Name(*name))
        return LoadError{LoadError::Kind::Utf16InSingleBytes, *name, {}};
    return LoadError::unsupportedEncoding(*name);
}

// UTF-8 input is returned unchecked; a caller that finds a bad byte in it can build the error with
// invalidUtf8().
LoadResult<QByteArray> decodeStrictly(const QByteArray& bytes, TextEncoding::Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return bytes;
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        qsizetype invalid = -1;
        const QString text = TextEncoding::decodeUtf16(bytes, encoding == Encoding::Utf16BE, &invalid);
        if (invalid >= 0) {
            // `invalid` indexes the decoded text, not the bytes. A replacement character there
            // means the input stopped inside a character; otherwise it is a lone surrogate, named
            // by its code.
            const QString reason = text[invalid] == QChar(QChar::ReplacementCharacter)
                                       ? QStringLiteral("die Datei endet mitten in einem UTF-16-Zeichen")
                                       : QStringLiteral("das einzelne UTF-16-Ersatzzeichen %1")
                                             .arg(MessageText::codePointLabel(text[invalid].unicode()));
            return LoadError::notWellFormed(reason, positionAt(text, invalid));
        }
        return text.toUtf8();
    }
    case Encoding::Latin1:
        // Cannot fail, as every byte is the code point of the same value: 0xE4 becomes U+00E4, two
        // bytes in UTF-8.
        return QString::fromLatin1(bytes).toUtf8();
    case Encoding::Windows1252:
        return TextEncoding::decodeWindows1252(bytes).toUtf8();
    case Encoding::Ascii:
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if (uchar(bytes[i]) > 0x7F) {
                // Everything before i is ASCII, so i counts characters as well as bytes and the
                // position is exact.
                return LoadError::notInItsEncoding(
                    QStringLiteral("das Byte %1 gehört nicht zur Kodierung US-ASCII").arg(byteLabel(bytes[i])),
                    positionAt(QString::fromLatin1(bytes.constData(), i), i));
            }
        }
        return bytes;
    }
    return QByteArray();
}

bool isUtf8AsItIs(TextEncoding::Encoding encoding)
{
    // ASCII bytes mean the same in UTF-8. These are the two encodings for which decodeStrictly()
    // returns its input unchanged.
    return encoding == Encoding::Utf8 || encoding == Encoding::Ascii;
}

LoadError invalidUtf8(QByteArrayView utf8, qsizetype offset)
{
    return LoadError::notInItsEncoding(
        QStringLiteral("das Byte %1 ist in der Kodierung UTF-8 ungültig").arg(byteLabel(utf8[offset])),
        positionAtUtf8(utf8, offset));
}

bool isSupportedEncodingName(const QString& name)
{
    // UTF-16 is asked for separately because encodingNamed() leaves it out.
    return encodingNamed(name).has_value() || isUtf16Name(name);
}

} // namespace Xml
