#include "engine/ModsFolder.h"

#include "base/MessageText.h"
#include "engine/ModArchive.h"
#include "engine/Preferences.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ModsFolder {

namespace {

bool holdsDescriptor(const QString& folder)
{
    return QFileInfo(folder + QStringLiteral("/modDesc.xml")).isFile();
}

// How deep mods folders are looked into: the game reads one level; authors keep copies a level or
// two below.
constexpr int maximumDepth = 4;

// The path of `name` in `folder`, the root folder too.
QString pathIn(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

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
        if (entry.isDir()) {
            walk(entry.filePath(), depth + 1, seen, found);
            continue;
        }
        if (!ModArchive::isArchivePath(entry.fileName()))
            continue;
        // An entry that is no link is where the folder is: its path is found without asking the
        // system for each folder on the way.
        const QString path = entry.isSymLink() ? entry.canonicalFilePath() : pathIn(canonical, entry.fileName());
        if (!seen.contains(path)) {
            seen.insert(path);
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
    // The mods are checked on one thread a core, each taking the next mod not yet taken; this
    // thread takes their reports in the mods' order and reports the progress, so that the reports
    // and the calls of `progress` are those of checking one mod after the other. The settings are
    // read here alone: they are no object to read from several threads.
    const QString lastAuthor = Preferences::lastAuthor(context.settings);
    std::vector<std::optional<ModCheck::ModReport>> checked(size_t(mods.size()));
    std::mutex mutex;
    std::condition_variable oneChecked;
    std::atomic<qsizetype> next = 0;
    std::atomic<bool> stopped = false;
    const auto checkNext = [&] {
        for (qsizetype index = next++; index < mods.size() && !stopped; index = next++) {
            ModCheck::ModReport report = ModCheck::checkMod(mods.at(index), context, lastAuthor);
            const std::lock_guard lock(mutex);
            checked[size_t(index)] = std::move(report);
            oneChecked.notify_one();
        }
    };
    QList<ModCheck::ModReport> reports;
    {
        // Declared last, so that they are joined before what they use goes.
        std::vector<std::jthread> threads;
        for (qsizetype count = std::min<qsizetype>(QThread::idealThreadCount(), mods.size()); count > 0; --count)
            threads.emplace_back(checkNext);
        // Left before the threads are joined, also when `progress` throws: they take no new mod.
        const struct StopWhenLeft {
            std::atomic<bool>& stopped;
            ~StopWhenLeft() { stopped = true; }
        } stopWhenLeft{stopped};
        for (std::optional<ModCheck::ModReport>& report : checked) {
            std::unique_lock lock(mutex);
            oneChecked.wait(lock, [&report] { return report.has_value(); });
            reports << std::move(*report);
            lock.unlock();
            if (progress && !progress(reports.size()))
                break;
        }
    }
    ModCheck::findDuplicates(reports);
    return reports;
}

} // namespace ModsFolder
