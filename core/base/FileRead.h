#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The one way the program reads a whole file: the settings file, the brand list, the template and
// the descriptors. Only a regular file (or a link to one) of at most maxFileSize bytes is read;
// a folder, a named pipe, a device or a socket is refused before it is opened, since opening a pipe
// blocks and a device like /dev/zero never ends. Every refusal is the Error
// "Datei <path> kann nicht geöffnet werden. <reason>", the reason in German.
namespace FileRead {

// The largest file the program reads: 16 MiB.
inline constexpr qint64 maxFileSize = 16 * 1024 * 1024;

// What identifies one state of a file on disk: a file replaced by rename has another inode, one
// changed in place another size or time.
struct FileStamp {
    qint64 device = 0;
    qint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

struct FileContents {
    QByteArray bytes;
    FileStamp stamp;
};

// The bytes of the file at `path`. Throws Error when the file is missing or refused.
QByteArray readFile(const QString& path);

// The bytes of the file at `path` and the stamp of the state they were read from, or nothing when
// there is no file at `path` (nor a folder it would be in). Throws Error when the file is refused.
std::optional<FileContents> readFileIfPresent(const QString& path);

// The stamp of what is at `path` now, or nothing when it cannot be looked at.
std::optional<FileStamp> currentStamp(const QString& path);

} // namespace FileRead
