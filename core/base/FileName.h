#pragma once

#include <QByteArray>
#include <QString>

// File names between the system's bytes and the program's text, without loss. Linux names are
// bytes; most are UTF-8, but a name from an old archive may hold bytes that are no UTF-8 (0xFF,
// a Latin-1 "ü"). Qt turns those into U+FFFD, and the file can then not be opened; here each such
// byte becomes one of the characters U+DC80 to U+DCFF, which no valid UTF-8 yields, and turns back
// into its byte on the way to the system.
namespace FileName {

// The text of the name `bytes` as the system gives it.
QString decode(const QByteArray& bytes);

// The bytes the system knows the name `name` by: decode() undone for the names it gave.
QByteArray encode(const QString& name);

} // namespace FileName
