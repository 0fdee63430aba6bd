// A floor for the check of a mods folder on the program's own libraries: a Qt Core program that
// opens every archive of a folder with libzip and asks for each entry's name and size, nothing
// else: no check of the archive, no entry read. It works as the check does, on one thread a core,
// each taking the next archive. Prints how many entries it saw.
//
//     furrowquill-bench-ziplist FOLDER
#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// How many entries the archive at `path` has, by the name and size of each; 0 when libzip cannot
// open it.
long countEntries(const QByteArray& path)
{
    int error = 0;
    zip_t* archive = zip_open(path.constData(), ZIP_RDONLY, &error);
    if (!archive)
        return 0;
    long seen = 0;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, zip_uint64_t(index), 0, &stat) == 0 && stat.name != nullptr)
            ++seen;
    }
    zip_discard(archive);
    return seen;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: furrowquill-bench-ziplist FOLDER\n", stderr);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    std::vector<QByteArray> paths;
    for (const QString& name : folder.entryList({QStringLiteral("*.zip")}, QDir::Files))
        paths.push_back(QFile::encodeName(folder.filePath(name)));
    std::atomic<size_t> next = 0;
    std::atomic<long> entries = 0;
    const auto listNext = [&] {
        for (size_t index = next++; index < paths.size(); index = next++)
            entries += countEntries(paths[index]);
    };
    {
        std::vector<std::jthread> threads;
        for (int count = std::clamp(QThread::idealThreadCount(), 1, int(std::max<size_t>(paths.size(), 1))); count > 0;
             --count)
            threads.emplace_back(listNext);
    }
    std::printf("%zu archives, %ld entries\n", paths.size(), entries.load());
    return 0;
}
