#pragma once

#include "base/TextEncoding.h"
#include "xml/XmlLoadError.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Telling the encoding of a descriptor file from its bytes, and decoding it strictly.
namespace Xml {

struct DetectedEncoding {
    TextEncoding::Encoding encoding = TextEncoding::Encoding::Utf8;
    qsizetype byteOrderMarkSize = 0;
    // Decided by the bytes (a byte-order mark or UTF-16's pattern), not by the declaration.
    bool fromBytes = false;
    // The declaration's encoding as read before decoding, for files decided by their declaration.
    std::optional<QString> declaredName;
};

// The file's encoding: a byte-order mark decides, else UTF-16's pattern of "<?", else the encoding
// the XML declaration names, else UTF-8. An error for UTF-32, for an encoding that is not
// supported, and for UTF-16 declared in a file that does not begin as UTF-16.
LoadResult<DetectedEncoding> detectEncoding(const QByteArray& bytes);

// The text of the bytes in UTF-8 (bytes in UTF-8 or US-ASCII as they are), or the load error at the
// first byte sequence their encoding does not allow.
LoadResult<QByteArray> decodeStrictly(const QByteArray& bytes, TextEncoding::Encoding encoding);

// Whether `name` is one of the encoding names a descriptor may declare (case does not matter).
bool isSupportedEncodingName(const QString& name);

} // namespace Xml
