#pragma once

#include <QByteArrayView>
#include <QString>

// What a picture file's header says: DDS (the 128-byte header) and PNG (the signature and the IHDR
// chunk). No picture is decoded.
namespace PictureHeader {

enum class Kind { Dds, Png, Other };
enum class Compression { Dxt1, Dxt3, Dxt5, Uncompressed, Other };

struct Picture {
    Kind kind = Kind::Other;
    quint32 width = 0;
    quint32 height = 0;
    Compression compression = Compression::Other; // DDS only
    QString fourCc;                               // DDS only: the compression's code, when it has one
    // The file ends before the data its header promises (DDS: the largest picture, without its
    // smaller copies; PNG: the end chunk), or before the header itself.
    bool truncated = false;
};

// How many of a file's first bytes read() needs to tell its kind and size.
constexpr qsizetype headerSize = 128;

// The picture `bytes` holds: the file's first bytes, or all of it. `fileSize` is the whole file's.
// A PNG counts as truncated only when `bytes` is the whole file and does not end in the end chunk.
Picture read(QByteArrayView bytes, qint64 fileSize);

bool isPowerOfTwo(quint32 value);

} // namespace PictureHeader
