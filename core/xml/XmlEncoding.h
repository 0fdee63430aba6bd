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

// The text of the bytes in UTF-8, or the load error at the first byte sequence their encoding does
// not allow. Bytes in UTF-8 or US-ASCII are the text as they are (isUtf8AsItIs()); UTF-8 is not
// checked here but by checkCharacters(), in the one pass that looks at every character anyway.
LoadResult<QByteArray> decodeStrictly(const QByteArray& bytes, TextEncoding::Encoding encoding);

// Whether bytes in `encoding` are their UTF-8 text as they are, so that they can be parsed where
// they were read: UTF-8 and US-ASCII.
bool isUtf8AsItIs(TextEncoding::Encoding encoding);

// The load error for the byte at `offset` of `utf8`, the first that is not valid UTF-8.
LoadError invalidUtf8(QByteArrayView utf8, qsizetype offset);

// Whether `name` is one of the encoding names a descriptor may declare (case does not matter).
bool isSupportedEncodingName(const QString& name);

} // namespace Xml
