#pragma once

#include <QString>
#include <memory>
#include <optional>

class DataFolder;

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
//
// An installed program's data folder belongs to root. Where the data folder exists but its
// Config.ini cannot be written, forDataFolder() keeps the user's settings in a file of the user's
// own, $XDG_CONFIG_HOME/furrowquill/Config.ini (else ~/.config/furrowquill/Config.ini), of the
// same format and written the same way; Data/Config.ini then gives the defaults, read under the
// user's file.
class SettingsStore {
public:
    explicit SettingsStore(QString filePath);
    ~SettingsStore();

    // The settings of the program whose data folder is `data`: its Config.ini, or where that
    // cannot be written though the folder exists, the user's file over it. Reads the environment
    // (XDG_CONFIG_HOME, HOME).
    static SettingsStore forDataFolder(const DataFolder& data);

    const QString& fileName() const { return m_filePath; }

    // The value of `key` in `section`, or `defaultValue` when the file, section or key is absent,
    // or the file cannot be read (a folder, a named pipe, a device, more than 16 MiB). With a
    // user's file, a key it lacks is read from the defaults.
    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue) const; // platform name, kept as the INI functions spell it

    // Sets `key` in `section`, adding the key at the end of its section or the section at the end of
    // the file, and leaving every other byte of the file as it was. The new file is written beside
    // the old and renamed over it, so a failed write leaves the old file whole. Throws Error
    // "In <path> kann nicht geschrieben werden" when the file cannot be read or written.
    void WriteString(const QString& section, const QString& key,
                     const QString& value); // platform name, kept as the INI functions spell it

    // Removes what an interrupted write left beside the settings file: its temporary files. Called
    // once at start.
    void removeLeftoversOfInterruptedWrites() const;

private:
    struct ParsedFile;

    SettingsStore(QString userFile, QString defaultsFile);

    // The value of `key` in `section` of this store's own file, or nothing.
    std::optional<QString> find(const QString& section, const QString& key) const;

    // The file as last read and parsed, read again first when it has changed; null when there is
    // no file. Throws Error when the file is refused.
    std::shared_ptr<const ParsedFile> parsedFile() const;

    QString m_filePath;
    mutable std::shared_ptr<const ParsedFile> m_parsed;
    // The defaults under the user's file, when the store writes one.
    std::shared_ptr<const SettingsStore> m_defaults;
};
