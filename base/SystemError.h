#pragma once

#include <QString>

// The system's error codes (errno) as German sentences, for the program's German messages: the
// system's own texts (strerror, QFile::errorString) are English.
namespace SystemError {

// A German sentence for the error code `code`, ending in a full stop; an unknown code is named by
// its number.
QString reasonText(int code);

} // namespace SystemError
