#pragma once

#include <QString>

// The system's error codes (errno) as German sentences, for the program's German messages: the
// system's own texts (strerror, QFile::errorString) are English.
namespace SystemError {

// A German sentence for the error code `code`, ending in a full stop; an unknown code is named by
// its number.
QString reasonText(int code);

// Why a file of the kind `mode` (st_mode) is not taken for a regular file: a folder, or anything else
// that is no regular file (a named pipe, a device, a socket).
QString notRegularFileText(unsigned mode);

} // namespace SystemError
