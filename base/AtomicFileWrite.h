#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// The one way the program writes a user's file (the saved descriptor, the settings file): the
// bytes go to a new file beside the target, which is flushed to the disk and then renamed over
// the target, so that the target always holds either its old bytes or the new ones, whatever
// fails or whenever the program is killed.
namespace AtomicFileWrite {

// Writes `bytes` to the file at `path`. Every write, the flush and the rename are checked; when one
// fails (a full disk, the file-size limit, no permission), the new file is removed, the target
// keeps its old bytes and the reason is returned as a German sentence. Nothing is returned when the
// bytes are on the disk.
// - A target that is not a regular file (a folder, a named pipe, a device, a socket, a link to one,
//   a dangling link) is refused, not replaced, and so is an existing file that may not be written.
// - A symbolic link to a regular file is kept: the bytes go to the file it points to.
// - The new file takes the old one's permission bits and, where the process may set them, its
//   owner and group.
// Past the file-size limit the system would end the program with SIGXFSZ; the first call has the
// program ignore that signal, so the write fails with a reason instead.
std::optional<QString> writeFile(const QString& path, const QByteArray& bytes);

// Removes what interrupted writes to `path` left beside it: regular files named like the target
// followed by a dot and six random letters or digits (Qt's QSaveFile, which saved the program's
// files before, takes six letters; writeFile() letters and digits), last changed before the running
// program started, so that no other program's write in progress is touched. Six characters of one
// kind, or a capitalised word, are taken for a name the user gave ("modDesc.xml.backup") and kept.
// Done by writeFile() before it writes; the program calls it at start for its own files.
void removeStrayTemporaryFiles(const QString& path);

// Whether a file beside the target, named like it followed by a dot and `suffix` (six
// characters), is what an interrupted write left there; `file` is its full path.
using LeftoverTest = std::function<bool(const QByteArray& suffix, const QString& file)>;

// The same for writes of another kind, whose leftovers `isLeftover` tells: removes the regular
// files named like the target followed by a dot and six characters that it accepts, last changed
// before the running program started.
void removeLeftovers(const QString& path, const LeftoverTest& isLeftover);

} // namespace AtomicFileWrite
