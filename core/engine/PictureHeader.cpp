/*
 * Tells a picture's kind by its signature and takes size, compression and completeness from the
 * header alone. read() picks the DDS or the PNG reader, and both fill a Picture through the endian
 * helpers, little-endian for DDS and big-endian for PNG. The readers check the length before they
 * take a field, because the helpers check nothing.
 */
#include "engine/PictureHeader.h"

namespace PictureHeader {

namespace {

constexpr char pngSignature[] = "\x89PNG\r\n\x1a\n";
// A PNG's last chunk: length 0, "IEND", its CRC.
constexpr char pngEnd[] = "\0\0\0\0IEND\xae\x42\x60\x82";

// Each byte goes through uchar first: a plain char may be negative, and its sign bits would then
// spill over the other bytes.
quint32 littleEndian32(QByteArrayView bytes, qsizetype at)
{
    return quint32(uchar(bytes[at])) | quint32(uchar(bytes[at + 1])) << 8 | quint32(uchar(bytes[at + 2])) << 16 |
           quint32(uchar(bytes[at + 3])) << 24;
}

quint32 bigEndian32(QByteArrayView bytes, qsizetype at)
{
    return quint32(uchar(bytes[at])) << 24 | quint32(uchar(bytes[at + 1])) << 16 | quint32(uchar(bytes[at + 2])) << 8 |
           quint32(uchar(bytes[at + 3]));
}

// The DDS header's fields, at their offsets from the file's start ("DDS " and then the header).
constexpr qsizetype heightAt = 12, widthAt = 16, pixelFlagsAt = 80, fourCcAt = 84, bitCountAt = 88;
constexpr quint32 flagFourCc = 0x4, flagRgb = 0x40, flagLuminance = 0x20000;

// DXT data lies in blocks of 4 by 4 pixels, so a side is rounded up: 5 pixels take 2 blocks.
qint64 blocks(quint32 pixels)
{
    return (qint64(pixels) + 3) / 4;
}

Picture readDds(QByteArrayView bytes, qint64 fileSize)
{
    Picture picture;
    picture.kind = Kind::Dds;
    if (bytes.size() < headerSize) {
        picture.truncated = true;
        return picture;
    }
    picture.height = littleEndian32(bytes, heightAt);
    picture.width = littleEndian32(bytes, widthAt);
    const quint32 flags = littleEndian32(bytes, pixelFlagsAt);
    qint64 dataSize = 0;
    if (flags & flagFourCc) {
        picture.fourCc = QString::fromLatin1(bytes.sliced(fourCcAt, 4).toByteArray());
        const qint64 blockBytes = picture.fourCc == QLatin1String("DXT1") ? 8 : 16;
        picture.compression = picture.fourCc == QLatin1String("DXT1")   ? Compression::Dxt1
                              : picture.fourCc == QLatin1String("DXT3") ? Compression::Dxt3
                              : picture.fourCc == QLatin1String("DXT5") ? Compression::Dxt5
                                                                        : Compression::Other;
        // 1024 by 512 in DXT1 gives 256 * 128 * 8 = 262144 bytes. An unknown code leaves dataSize
        // at 0, so only a file shorter than the header then counts as truncated.
        if (picture.compression != Compression::Other)
            dataSize = blocks(picture.width) * blocks(picture.height) * blockBytes;
    } else if (flags & (flagRgb | flagLuminance)) {
        picture.compression = Compression::Uncompressed;
        dataSize = qint64(picture.width) * picture.height * (littleEndian32(bytes, bitCountAt) / 8);
    }
    picture.truncated = fileSize < headerSize + dataSize;
    return picture;
}

Picture readPng(QByteArrayView bytes, qint64 fileSize)
{
    Picture picture;
    picture.kind = Kind::Png;
    // Signature, then the IHDR chunk: length, "IHDR", width, height.
    if (bytes.size() < 24 || bytes.sliced(12, 4) != "IHDR") {
        picture.truncated = true;
        return picture;
    }
    picture.width = bigEndian32(bytes, 16);
    picture.height = bigEndian32(bytes, 20);
    // The length is given because the chunk starts with zero bytes, at which a view made from the
    // bare text would end.
    const QByteArrayView end(pngEnd, sizeof pngEnd - 1);
    picture.truncated = bytes.size() == fileSize && !bytes.endsWith(end);
    return picture;
}

} // namespace

Picture read(QByteArrayView bytes, qint64 fileSize)
{
    if (bytes.startsWith("DDS "))
        return readDds(bytes, fileSize);
    if (bytes.startsWith(QByteArrayView(pngSignature, sizeof pngSignature - 1)))
        return readPng(bytes, fileSize);
    return {};
}

bool isPowerOfTwo(quint32 value)
{
    // A power of two has a single bit set, which value - 1 clears: 512 & 511 is 0, but 768 & 767
    // is 512.
    return value != 0 && (value & (value - 1)) == 0;
}

} // namespace PictureHeader
