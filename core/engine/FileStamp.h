#pragma once

#include <QByteArray>
#include <QString>

// What a file looked like at one moment: its size, its times of last change, its file number and,
// for a file of a descriptor's size, a hash of its content, so that a later look tells whether
// anything wrote to it since, even within the same second or with the same size.
class FileStamp {
public:
    // No file: differs from the stamp of every file, and of() a missing file gives this.
    FileStamp() = default;

    // The stamp of the file at `path` now; an empty stamp when it is no readable regular file.
    static FileStamp of(const QString& path);
    // The same of its size, times and file number alone, without reading it: for a file that is
    // read again only when it changed.
    static FileStamp ofStatus(const QString& path);

    bool isEmpty() const { return m_size < 0; }

    friend bool operator==(const FileStamp&, const FileStamp&) = default;

private:
    qint64 m_size = -1;
    qint64 m_modifiedNs = 0;
    // The status time and the file's number change with every write and every replacement, also
    // where a writer sets the time of last change back.
    qint64 m_changedNs = 0;
    quint64 m_fileNumber = 0;
    // Empty for a file too large to read whole each time it is opened or saved (a large mod
    // archive): size and time alone then tell a change.
    QByteArray m_contentHash;
};
