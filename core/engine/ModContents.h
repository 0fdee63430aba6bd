#pragma once

#include "engine/ModArchive.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The files of one mod, a folder or a mod archive, as the check looks at them: their names
// (relative to the mod, "/" between folders), a lookup by name that tells an exact match from one
// in other letter case, and the first bytes of a file. An archive's directory is read once; a
// file's bytes only when asked for.
class ModContents {
public:
    enum class Presence { Exact, OtherCase, Missing };
    struct Match {
        Presence presence = Presence::Missing;
        QString name; // as the mod spells it; empty when missing
    };

    // Throws Error when the folder cannot be listed or holds more files than an archive may.
    static ModContents ofFolder(const QString& folder);
    // Throws Error when ModArchive refuses the archive.
    static ModContents ofArchive(const QString& archivePath);

    bool isArchive() const { return m_archive.has_value(); }
    // The folder or the archive.
    const QString& path() const { return m_path; }
    // The files, in the archive's order or sorted by name; an archive's folder entries left out.
    const QStringList& files() const { return m_files; }
    // Every entry of an archive, its folders among them; the files of a folder.
    QStringList entries() const { return m_archive ? m_archive->names() : m_files; }

    // `relativePath` ("\\" taken as "/", "./" parts dropped) among the files; a path that leaves
    // the mod ("..") is missing.
    Match find(const QString& relativePath) const;
    qint64 sizeOf(const QString& name) const;
    // The first `maxBytes` bytes of the file `name` as files() spells it. Throws Error when it
    // cannot be read.
    QByteArray read(const QString& name, qint64 maxBytes) const;

    // How messages name a file of the mod.
    QString displayName(const QString& name) const;

private:
    ModContents() = default;
    void index();

    QString m_path;
    std::optional<ModArchive::Reader> m_archive;
    QStringList m_files;
    QList<qint64> m_sizes;
    QHash<QString, qsizetype> m_exact;  // name → position in m_files
    QHash<QString, qsizetype> m_folded; // name in lower case → first such file
    QList<qsizetype> m_entryOfFile;     // an archive's entry index of each file
};
