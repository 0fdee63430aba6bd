// Reads arbitrary bytes as the brand list. Written back one entry a line in UTF-16 with its
// byte-order mark, which holds every text the reader can give, the entries must read back the same.

#include "FuzzSupport.h"
#include "base/Error.h"
#include "base/TextEncoding.h"
#include "engine/BrandList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = FuzzSupport::scratchFile("Brands.txt");
    const QByteArray bytes = FuzzSupport::bytesOf(data, size);
    FuzzSupport::writeFile(path, bytes);
    QStringList entries;
    try {
        entries = readBrandList(path);
    } catch (const Error& error) {
        FuzzSupport::failExpectation("a readable brand list is refused", bytes, error.what());
    }

    QString text;
    for (const QString& entry : entries)
        text += entry + u'\n';
    FuzzSupport::writeFile(path, TextEncoding::encode(text, TextEncoding::Encoding::Utf16LE, true));
    const QStringList again = readBrandList(path);
    if (again != entries)
        FuzzSupport::failExpectation("the entries written do not read back", entries.join(u'|').toUtf8(),
                                     again.join(u'|').toUtf8());
    return 0;
}
