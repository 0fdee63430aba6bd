#pragma once

#include <QString>
#include <memory>

// The settings file Data/Config.ini, read and written as the Windows profile functions do:
// - a line "[name]" opens a section, a line "key=value" gives a value; lines starting with ';'
//   are comments; section and key names match without regard to case; the first section and the
//   first key of a name win;
// - blanks around a value are dropped, and one pair of matching enclosing quotes (" or ') is
//   removed; at most 2,047 characters of a value are returned;
// - UTF-16 with its byte-order mark stays UTF-16; other files are UTF-8 (a UTF-8 byte-order mark
//   kept) when valid UTF-8 and Windows-1252 otherwise; a missing file is created as UTF-8 without
//   mark, and a Windows-1252 file becomes UTF-8 when it has to take a character outside the code
//   page, or when its bytes would otherwise read back as UTF-8 and so change the meaning of
//   other lines;
// - a value with blanks at an end, or wholly enclosed in a pair of quotes, is written in double
//   quotes so that it reads back as written; CR and LF in a value are written as blanks.
// The file is read through the guarded file read and parsed once; it is read again only when it
// has changed on disk (another inode, size or time) or after a write. Every write reaches the disk
// before it returns, under an advisory lock on the settings file's folder, so that two programs
// writing at once lose no update.
class SettingsStore {
public:
    explicit SettingsStore(QString filePath);
    ~SettingsStore();

    const QString& FileName() const { return m_filePath; }

    // The value of `key` in `section`, or `defaultValue` when the file, section or key is absent,
    // or the file cannot be read (a folder, a named pipe, a device, more than 16 MiB).
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;

    // Sets `key` in `section`, adding the key at the end of its section or the section at the end of
    // the file, and leaving every other byte of the file as it was. The new file is written beside
    // the old and renamed over it, so a failed write leaves the old file whole. Throws Error
    // "In <path> kann nicht geschrieben werden" when the file cannot be read or written.
    void WriteString(const QString& section, const QString& key, const QString& value);

    // Removes what an interrupted write left beside the settings file: its temporary files. Called
    // once at start.
    void removeLeftoversOfInterruptedWrites() const;

private:
    struct ParsedFile;

    // The file as last read and parsed, read again first when it has changed; null when there is
    // no file. Throws Error when the file is refused.
    std::shared_ptr<const ParsedFile> parsedFile() const;

    QString m_filePath;
    mutable std::shared_ptr<const ParsedFile> m_parsed;
};
