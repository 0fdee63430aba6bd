#include "base/FileName.h"

#include "base/TextEncoding.h"

#include <QStringDecoder>

namespace FileName {

namespace {

constexpr char16_t firstByteCharacter = 0xDC80;
constexpr char16_t lastByteCharacter = 0xDCFF;

bool standsForAByte(char16_t unit)
{
    return unit >= firstByteCharacter && unit <= lastByteCharacter;
}

QString decodeValidUtf8(const QByteArray& bytes)
{
    // A name may begin with U+FEFF; QString::fromUtf8 would drop it as a byte-order mark.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

} // namespace

QString decode(const QByteArray& bytes)
{
    QString name;
    QByteArray rest = bytes;
    for (;;) {
        const qsizetype invalid = TextEncoding::firstInvalidUtf8(rest);
        if (invalid < 0)
            return name + decodeValidUtf8(rest);
        name += decodeValidUtf8(rest.first(invalid));
        name += QChar(char16_t(0xDC00 + uchar(rest.at(invalid))));
        rest = rest.sliced(invalid + 1);
    }
}

QByteArray encode(const QString& name)
{
    QByteArray bytes;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name.at(i).unicode();
        // Only a low surrogate on its own stands for a byte; after a high one it is half a character.
        const bool paired = i > 0 && name.at(i - 1).isHighSurrogate();
        if (!standsForAByte(unit) || paired)
            continue;
        bytes += QStringView(name).sliced(runStart, i - runStart).toUtf8();
        bytes += char(unit - 0xDC00);
        runStart = i + 1;
    }
    bytes += QStringView(name).sliced(runStart).toUtf8();
    return bytes;
}

} // namespace FileName
