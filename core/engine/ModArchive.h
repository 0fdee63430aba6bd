#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// A mod as the game loads it: a zip archive with the descriptor modDesc.xml at its root. A small
// layer over libzip that reads the descriptor out of an archive and writes a new one into it,
// keeping every other entry's compressed bytes as they are.
//
// An archive is refused, with Error naming it and nothing written, when it is larger than 2 GiB,
// holds more than 100,000 entries, has an entry with an absolute path or "..", an encrypted entry,
// two entries of one name, two descriptors whose names differ only in letter case, a central
// directory that disagrees with the entries' local headers, or a second end record hidden in its
// comment; and when its descriptor is a link or a folder, or unpacks to more than the load limit
// (unpacking stops there, however well the entry is packed). So whatever Save writes into an
// archive, Open reads again.
namespace ModArchive {

// To be called first thing in main, before any thread starts: libzip turns each entry's time into
// the system's time as it reads an archive's directory and headers (mktime), and the C library
// looks at /etc/localtime again on every such call while TZ is not set: some twenty times a mod,
// and under a lock that the threads checking a mods folder wait for. Sets TZ, when it is not set,
// to that same file, which names the zone the system gives and is then read once.
void readTimeZoneOnce();

// The descriptor's name at the archive's root.
inline const QString descriptorName = QStringLiteral("modDesc.xml");

// Whether `path` names an archive rather than a descriptor file: it ends in ".zip", in any case.
bool isArchivePath(const QString& path);

struct DescriptorEntry {
    QString entryName; // as the archive spells it
    QByteArray bytes;
};

// The descriptor at the archive's root: the entry named exactly "modDesc.xml", else the first one
// whose name differs from it only in letter case. Throws Error when the archive is refused, cannot
// be read or holds no descriptor.
DescriptorEntry readDescriptor(const QString& archivePath);

// The names of all entries, in the archive's order (the check looks files up among them).
QStringList entryNames(const QString& archivePath);

// An archive held open for reading, refused as readDescriptor() refuses it: its directory is read
// once, and an entry's bytes only when asked for, up to a bound, so that checking a mod reads no
// more of it than it must.
class Reader {
public:
    // Throws Error when the archive is refused or cannot be read.
    explicit Reader(const QString& archivePath);
    ~Reader();
    Reader(Reader&&) noexcept;
    Reader& operator=(Reader&&) noexcept;

    // The names of all entries, in the archive's order, and their unpacked sizes.
    const QStringList& names() const { return m_names; }
    const QList<qint64>& sizes() const { return m_sizes; }
    // The first `maxBytes` bytes of the entry at `index` (all of a shorter one). Throws Error when
    // its data is damaged: of an entry read whole, a wrong checksum or a length other than the
    // directory's; of a part, data that cannot be unpacked.
    QByteArray read(qsizetype index, qint64 maxBytes) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
    QStringList m_names;
    QList<qint64> m_sizes;
};

// Writes `bytes` as the descriptor into the archive: over the entry readDescriptor() finds, else as
// a new entry "modDesc.xml"; a missing archive is created. The other entries are copied byte for
// byte; a new descriptor entry is a regular file of mode 0644. The new archive is written as
// AtomicFileWrite writes a file (beside the old one, flushed, with the old one's permissions, owner
// and group, renamed over it), so a failed or killed save leaves the old archive whole. Throws
// Error when the archive is refused or cannot be written.
void replaceDescriptorEntry(const QString& archivePath, const QByteArray& bytes);

// The same, writing in the same new archive also `others`, each over the entry of exactly its name
// or as a new one (the mod's text files beside its descriptor).
void replaceDescriptorEntry(const QString& archivePath, const QByteArray& bytes, const QList<DescriptorEntry>& others);

// How messages and the preview name the descriptor inside an archive: "…/FS15_Name.zip › modDesc.xml".
QString displayName(const QString& archivePath, const QString& entryName);

// The archive's path in a displayName(); any other text as it is.
QString containingFile(const QString& name);

} // namespace ModArchive
