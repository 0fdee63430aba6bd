// Splits arbitrary text as comma text. Joining the items again, each in double quotes with its
// quotes doubled, must split back into the same items.

#include "FuzzSupport.h"
#include "base/CommaText.h"

namespace {

QString quotedJoin(const QStringList& items)
{
    QStringList quoted;
    for (QString item : items)
        quoted << u'"' + item.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return quoted.join(u',');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzSupport::bytesOf(data, size));
    const QStringList items = CommaText::split(text);
    for (const QString& item : items) {
        if (item.contains(QChar(0)))
            FuzzSupport::failExpectation("an item holds a NUL character", text.toUtf8(), item.toUtf8());
    }
    const QStringList again = CommaText::split(quotedJoin(items));
    if (again != items)
        FuzzSupport::failExpectation("quoted items do not split back", items.join(u'|').toUtf8(),
                                     again.join(u'|').toUtf8());
    return 0;
}
