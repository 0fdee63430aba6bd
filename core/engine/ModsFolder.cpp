#include "engine/ModsFolder.h"

#include "base/MessageText.h"
#include "engine/ModArchive.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace ModsFolder {

namespace {

bool holdsDescriptor(const QString& folder)
{
    return QFileInfo(folder + QStringLiteral("/modDesc.xml")).isFile();
}

// How deep mods folders are looked into: the game reads one level; authors keep copies a level or
// two below.
constexpr int maximumDepth = 4;

void walk(const QString& folder, int depth, QSet<QString>& seen, Found& found)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || seen.contains(canonical))
        return;
    seen.insert(canonical);
    if (holdsDescriptor(folder)) {
        found.mods << folder;
        return;
    }
    if (depth == maximumDepth)
        return;
    const QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (entry.isDir())
            walk(entry.filePath(), depth + 1, seen, found);
        else if (ModArchive::isArchivePath(entry.fileName()) && !seen.contains(entry.canonicalFilePath())) {
            seen.insert(entry.canonicalFilePath());
            found.mods << entry.filePath();
        }
    }
}

} // namespace

Found findMods(const QStringList& paths)
{
    Found found;
    QSet<QString> seen;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir())
            walk(path, 0, seen, found);
        else if (info.isFile() && ModArchive::isArchivePath(path)) {
            if (!seen.contains(info.canonicalFilePath())) {
                seen.insert(info.canonicalFilePath());
                found.mods << path;
            }
        } else if (info.isFile() && info.fileName().compare(QLatin1String("modDesc.xml"), Qt::CaseInsensitive) == 0)
            walk(info.path(), 0, seen, found);
        else
            found.unusable << QStringLiteral("%1 is no mod folder, mods folder, mod archive or modDesc.xml.")
                                  .arg(MessageText::fileName(path));
    }
    return found;
}

QList<ModCheck::ModReport> checkAll(const QStringList& mods, const ModCheck::Context& context, const Progress& progress)
{
    QList<ModCheck::ModReport> reports;
    for (const QString& mod : mods) {
        reports << ModCheck::checkMod(mod, context);
        if (progress && !progress(reports.size()))
            break;
    }
    ModCheck::findDuplicates(reports);
    return reports;
}

} // namespace ModsFolder
