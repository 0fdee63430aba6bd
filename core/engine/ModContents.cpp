/*
 * Lists a mod's files, from a folder or from an archive's directory, into parallel lists of names
 * and sizes, and answers lookups on them. Both factories fill the lists first and call index()
 * last, because find, sizeOf and read go through the hashes it builds. Those hashes hold positions
 * in the lists, so the lists must not be reordered afterwards.
 */
#include "engine/ModContents.h"

#include "base/Error.h"
#include "base/MessageText.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <numeric>

namespace {

// As many files as ModArchive takes entries.
constexpr qsizetype maximumFiles = 100000;

} // namespace

ModContents ModContents::ofFolder(const QString& folder)
{
    ModContents mod;
    mod.m_path = folder;
    // Links to folders are not followed, and pipes and devices (no QDir::System) never opened.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    const QDir root(QFileInfo(folder).absoluteFilePath());
    while (it.hasNext()) {
        const QFileInfo file = it.nextFileInfo();
        // Tested before the file is added: exactly 100000 files pass, one more throws.
        if (mod.m_files.size() == maximumFiles)
            throw Error(QStringLiteral("Der Ordner \"%1\" enthält mehr als %2 Dateien.")
                            .arg(MessageText::fileName(folder))
                            .arg(maximumFiles));
        mod.m_files << root.relativeFilePath(file.absoluteFilePath());
        mod.m_sizes << file.size();
    }
    // The directory's order is the file system's; sorted, the findings come in one order.
    QList<qsizetype> order(mod.m_files.size());
    // Positions are sorted instead of the names, so that each size moves with its name: "b", "a"
    // with sizes 5, 7 gives the order 1, 0 and so "a" 7, "b" 5.
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&mod](qsizetype a, qsizetype b) { return mod.m_files[a] < mod.m_files[b]; });
    QStringList files;
    QList<qint64> sizes;
    for (qsizetype i : order) {
        files << mod.m_files[i];
        sizes << mod.m_sizes[i];
    }
    mod.m_files = files;
    mod.m_sizes = sizes;
    mod.index();
    return mod;
}

ModContents ModContents::ofArchive(const QString& archivePath)
{
    ModContents mod;
    mod.m_path = archivePath;
    mod.m_archive.emplace(archivePath);
    const QStringList& names = mod.m_archive->names();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names.at(i).endsWith(u'/'))
            continue;
        mod.m_files << names.at(i);
        mod.m_sizes << mod.m_archive->sizes().at(i);
        // Skipped folder entries make the two counts drift apart: of "a/", "a/x" the file 0 is
        // entry 1, and read() needs the entry's number.
        mod.m_entryOfFile << i;
    }
    mod.index();
    return mod;
}

void ModContents::index()
{
    for (qsizetype i = 0; i < m_files.size(); ++i) {
        m_exact.insert(m_files.at(i), i);
        const QString folded = m_files.at(i).toLower();
        if (!m_folded.contains(folded))
            m_folded.insert(folded, i);
    }
}

ModContents::Match ModContents::find(const QString& relativePath) const
{
    // "maps\.\Wood.dds" becomes "maps/Wood.dds", and a leading slash is dropped. Any ".." ends the
    // search, even in "a/../b", which would stay inside the mod.
    QStringList parts;
    for (const QString& part : QString(relativePath).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return {};
        if (part != QLatin1String("."))
            parts << part;
    }
    const QString name = parts.join(u'/');
    if (name.isEmpty())
        return {};
    // The exact name goes first, so that of two files differing only in case the one asked for is
    // found.
    if (m_exact.contains(name))
        return {Presence::Exact, name};
    const auto folded = m_folded.constFind(name.toLower());
    if (folded == m_folded.constEnd())
        return {};
    return {Presence::OtherCase, m_files.at(*folded)};
}

qint64 ModContents::sizeOf(const QString& name) const
{
    const auto found = m_exact.constFind(name);
    // An unknown name gives 0, just as an empty file does.
    return found == m_exact.constEnd() ? 0 : m_sizes.at(*found);
}

QByteArray ModContents::read(const QString& name, qint64 maxBytes) const
{
    const auto found = m_exact.constFind(name);
    // An unknown name gives no bytes and no Error.
    if (found == m_exact.constEnd())
        return {};
    if (m_archive)
        return m_archive->read(m_entryOfFile.at(*found), maxBytes);
    QFile file(m_path + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2")
                        .arg(MessageText::fileName(file.fileName()), file.errorString()));
    return file.read(maxBytes);
}

QString ModContents::displayName(const QString& name) const
{
    return m_archive ? ModArchive::displayName(m_path, name) : m_path + u'/' + name;
}
