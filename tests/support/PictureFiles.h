#pragma once

#include <QByteArray>

// Picture files as the mod check reads them: a DDS file's header with its data, a PNG file's
// signature, header and end chunk. Nothing else of a picture is there.

inline QByteArray littleEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xff);
    return bytes;
}

// A DDS file: its 128-byte header and `dataSize` bytes of data (DXT1 of 256 × 256: 32,768).
inline QByteArray dds(quint32 width, quint32 height, const QByteArray& fourCc = "DXT1", qint64 dataSize = -1)
{
    QByteArray header = "DDS " + littleEndian(124) + littleEndian(0x1007) + littleEndian(height) + littleEndian(width);
    header += QByteArray(76 - header.size(), '\0');
    header += littleEndian(32) + littleEndian(0x4) + fourCc;
    header += QByteArray(128 - header.size(), '\0');
    const qint64 blocks = ((width + 3) / 4) * ((height + 3) / 4);
    return header + QByteArray(dataSize >= 0 ? dataSize : blocks * 8, '\0');
}

inline QByteArray png(quint32 width, quint32 height)
{
    QByteArray ihdr("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (quint32 value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr += char((value >> shift) & 0xff);
    }
    return ihdr + QByteArray(9, '\0') + QByteArray("\0\0\0\0IEND\xae\x42\x60\x82", 12);
}
