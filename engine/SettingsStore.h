#pragma once

#include <QString>

// The settings file Data/Config.ini, read and written as the Windows profile functions do:
// - a line "[name]" opens a section, a line "key=value" gives a value; lines starting with ';'
//   are comments; section and key names match without regard to case; the first section and the
//   first key of a name win;
// - blanks around a value are dropped, and one pair of matching enclosing quotes (" or ') is
//   removed; at most 2,047 characters of a value are returned;
// - UTF-16 with its byte-order mark stays UTF-16; other files are UTF-8 (a UTF-8 byte-order mark
//   kept) when valid UTF-8 and Windows-1252 otherwise; a missing file is created as UTF-8 without
//   mark, and a Windows-1252 file that has to take a character outside the code page becomes UTF-8;
// - a value with blanks at an end, or wholly enclosed in a pair of quotes, is written in double
//   quotes so that it reads back as written; CR and LF in a value are written as blanks.
// The store keeps nothing in memory: every read goes to the file, and every write reaches the disk
// before it returns.
class SettingsStore {
public:
    explicit SettingsStore(QString filePath);

    const QString& FileName() const { return m_filePath; }

    // The value of `key` in `section`, or `defaultValue` when the file, section or key is absent.
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;

    // Sets `key` in `section`, adding the key at the end of its section or the section at the end of
    // the file, and leaving every other byte of the file as it was. The new file is written beside
    // the old and renamed over it, so a failed write leaves the old file whole. Throws Error
    // "In <path> kann nicht geschrieben werden" when the file cannot be written.
    void WriteString(const QString& section, const QString& key, const QString& value);

private:
    QString m_filePath;
};
