#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <variant>

// The one way the program writes a user's file (the saved descriptor, a mod archive, the settings
// file): the bytes go to a new file beside the target, which is flushed to the disk, given the old
// file's permissions, owner and group, and then renamed over the target, so that the target always
// holds either its old bytes or the new ones, whatever fails or whenever the program is killed.
//
// The new file is hidden and carries our mark, ".modDesc.xml.furrowquill-k3J9x0PqZ2aB.tmp" for
// "modDesc.xml", and is locked (flock) for as long as it is written. A file is taken for the
// leftover of an interrupted write only when it carries the mark and no process holds its lock:
// whatever the user names a file, and however old it is, it is never removed.
namespace AtomicFileWrite {

// What a write replaces: the file at a path, or for a symbolic link the regular file it points
// to, so that the link stays a link.
struct Target {
    QByteArray path; // as the system knows it
    bool exists = false;
    struct stat info {};
};

// The target of a write to `path`. A target that is not a regular file (a folder, a named pipe, a
// device, a socket, a link to one, a dangling link) is refused with the reason as a German sentence.
std::variant<Target, QString> targetOf(const QString& path);

// The new file of one write to a target, removed unless commit() puts it in the target's place.
class NewFile {
public:
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Creates the new file beside `target`, after removing the leftovers of interrupted writes to
    // it. An existing target that may not be written is refused: renaming over a write-protected
    // file would succeed. Gives the reason as a German sentence when the file cannot be created.
    static std::variant<std::unique_ptr<NewFile>, QString> create(const Target& target);

    int fd() const { return m_fd; }

    // Writes all of `bytes` at the current position; false with errno set when a write fails.
    bool writeAll(const QByteArray& bytes);

    // Flushes the new file to the disk, gives it the old file's owner, group and permission bits,
    // renames it over the target and flushes the folder. The reason as a German sentence when a
    // step fails; the target then keeps its old bytes.
    std::optional<QString> commit();

private:
    NewFile(Target target, QByteArray path, int fd, int lockFd);

    Target m_target;
    QByteArray m_path;
    int m_fd;
    int m_lockFd; // holds the lock until the file has taken the target's place
};

// Writes `bytes` to the file at `path` through a NewFile. Nothing is returned when the bytes are on
// the disk, else the reason as a German sentence; the target then keeps its old bytes.
// Past the file-size limit the system would end the program with SIGXFSZ; the first call has the
// program ignore that signal, so the write fails with a reason instead.
std::optional<QString> writeFile(const QString& path, const QByteArray& bytes);

// Removes the leftovers of interrupted writes to `path`: the files beside its target that carry
// our mark for its name and that no process holds locked. Done before every write; the program
// calls it at start for its own files.
void removeLeftovers(const QString& path);

// Whether `name` (a file name without folder) is a name NewFile gives its files for the target
// named `targetName`.
bool isTemporaryName(const QByteArray& name, const QByteArray& targetName);

} // namespace AtomicFileWrite
