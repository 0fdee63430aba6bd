#pragma once

#include <QString>
#include <QStringView>

// Text taken from a file as a message may quote it: a message box or a terminal shows a name or a
// value from a hostile file neither at full length nor with its control characters raw.
namespace MessageText {

// The code point as messages show it, such as "U+001F".
QString codePointLabel(char32_t c);

// The longest piece of file content a message quotes, in characters.
inline constexpr qsizetype excerptLength = 80;

// `text` as a message quotes it: its first excerptLength characters followed by "…" when it is
// longer, with each control character and each unpaired surrogate shown as its code point, such as
// "U+001B".
QString excerpt(QStringView text);

// A file name as a message shows it: whole, with each control character shown as its code point,
// so that a name made to move a terminal's cursor or clear its screen shows as text. The characters
// that stand for bytes of a name that are no UTF-8 (base/FileName) stay as they are.
QString fileName(QStringView name);

} // namespace MessageText
