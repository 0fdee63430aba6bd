#pragma once

#include <QStringList>

// Comma text, the form in which the settings file lists categories and functions and in which
// the reader splits a fill-type text:
// - characters with codes 1 to 32 before an item are skipped;
// - an item that begins with a double quote runs to the next lone double quote, two double quotes
//   in a row standing for one; without a closing quote it runs to the end of the text;
// - any other item runs up to the next comma or character with code 32 or lower;
// - after an item, codes 1 to 32 are skipped; a comma that is the last character of the text adds
//   one empty item; the comma and the blanks after it are skipped and the next item begins;
// - an empty text is an empty list; two commas with nothing between give an empty item.
// A NUL character ends the text.
namespace CommaText {

QStringList split(const QString& text);

} // namespace CommaText
