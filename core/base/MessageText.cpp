/*
 * Copies text into a message, putting a label such as "U+001B" for each control character; the
 * excerpt also labels lone surrogates and stops at a length limit.
 */
#include "base/MessageText.h"

namespace MessageText {

namespace {

bool isControl(char16_t unit)
{
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F);
}

bool isShownAsCodePoint(char16_t unit)
{
    return isControl(unit) || QChar::isSurrogate(unit);
}

} // namespace

QString codePointLabel(char32_t c)
{
    // Four digits are the minimum: 0x1B gives "U+001B", 0x1F600 gives "U+1F600".
    return QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
}

QString excerpt(QStringView text)
{
    QString shown;
    qsizetype characters = 0;
    qsizetype i = 0;
    // A surrogate pair or a label counts as one character, so 80 control characters give 480
    // units.
    for (; i < text.size() && characters < excerptLength; ++characters) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            shown += c;
            shown += text[i + 1];
            i += 2;
            continue;
        }
        // Pairs were taken above, so a surrogate here is unpaired.
        if (isShownAsCodePoint(c.unicode()))
            shown += codePointLabel(c.unicode());
        else
            shown += c;
        ++i;
    }
    // A text of exactly 80 characters leaves i at its size and gets no "…".
    if (i < text.size())
        shown += u'…';
    return shown;
}

QString fileName(QStringView name)
{
    QString shown;
    shown.reserve(name.size());
    for (const QChar c : name) {
        if (isControl(c.unicode()))
            shown += codePointLabel(c.unicode());
        else
            shown += c;
    }
    return shown;
}

} // namespace MessageText
