#include "base/AtomicFileWrite.h"

#include "base/FileName.h"
#include "base/SystemError.h"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

namespace AtomicFileWrite {

namespace {

constexpr int suffixLength = 6;

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.first(slash);
}

QByteArray nameOf(const QByteArray& path)
{
    return path.sliced(path.lastIndexOf('/') + 1);
}

// Whether `suffix` looks like the random part of a temporary file name. A random name of six
// letters and digits mixes kinds of characters; a word does not, so "modDesc.xml.backup" or
// "modDesc.xml.Backup" are never taken for leftovers.
bool isRandomSuffix(const QByteArray& suffix)
{
    if (suffix.size() != suffixLength)
        return false;
    bool lower = false, upper = false, digit = false;
    for (const char c : suffix) {
        if (c >= 'a' && c <= 'z')
            lower = true;
        else if (c >= 'A' && c <= 'Z')
            upper = true;
        else if (c >= '0' && c <= '9')
            digit = true;
        else
            return false;
    }
    const bool capitalisedWord = !digit && suffix.at(0) >= 'A' && suffix.at(0) <= 'Z' &&
                                 std::all_of(suffix.begin() + 1, suffix.end(), [](char c) { return c >= 'a'; });
    return int(lower) + int(upper) + int(digit) >= 2 && !capitalisedWord;
}

bool isOurLeftover(const QByteArray& suffix, const QString&)
{
    return isRandomSuffix(suffix);
}

QByteArray randomSuffix()
{
    static const char characters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffix;
    do {
        suffix.clear();
        for (int i = 0; i < suffixLength; ++i)
            suffix += characters[QRandomGenerator::global()->bounded(int(sizeof characters - 1))];
    } while (!isRandomSuffix(suffix));
    return suffix;
}

qint64 nanoseconds(const timespec& time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// When the running process started, on the clock of file times; 0 when it cannot be told, so that
// nothing counts as older. The kernel gives the start in clock ticks since boot (field 22 of
// /proc/self/stat); a forked process has a start of its own.
qint64 processStartNs()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = line.sliced(close + 1).simplified().split(' ');
    constexpr int startField = 22 - 3; // the fields after the command name begin with field 3
    bool ok = false;
    const qint64 ticks = fields.value(startField).toLongLong(&ok);
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (!ok || ticksPerSecond <= 0)
        return 0;
    timespec now{}, sinceBoot{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot);
    const qint64 startSinceBoot = ticks * (1000000000 / ticksPerSecond);
    return nanoseconds(now) - (nanoseconds(sinceBoot) - startSinceBoot);
}

// What a write goes to: the target itself, or the regular file a symbolic link points to.
struct Target {
    QByteArray path;
    bool exists = false;
    struct stat info {};
};

std::variant<Target, QString> resolveTarget(const QByteArray& path)
{
    Target target;
    target.path = path;
    if (::lstat(path.constData(), &target.info) != 0) {
        if (errno == ENOENT)
            return target; // a new file; a missing folder shows when it is created
        return SystemError::reasonText(errno);
    }
    if (S_ISLNK(target.info.st_mode)) {
        if (::stat(path.constData(), &target.info) != 0) {
            if (errno == ENOENT)
                return QStringLiteral("Die symbolische Verknüpfung zeigt auf nichts.");
            return SystemError::reasonText(errno);
        }
        char resolved[PATH_MAX];
        if (!::realpath(path.constData(), resolved))
            return SystemError::reasonText(errno);
        target.path = resolved;
    }
    if (!S_ISREG(target.info.st_mode))
        return SystemError::notRegularFileText(target.info.st_mode);
    target.exists = true;
    return target;
}

// Past the file-size limit the kernel sends SIGXFSZ, whose default action ends the program;
// ignored, the write fails with EFBIG and the save reports it.
void ignoreFileSizeSignal()
{
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

class NewFile {
public:
    ~NewFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.isEmpty())
            ::unlink(m_path.constData());
    }

    // Creates a file named like `target` and a random suffix; `mode` before the umask.
    bool create(const QByteArray& target, mode_t mode)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray path = target + '.' + randomSuffix();
            m_fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
            if (m_fd >= 0) {
                m_path = path;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    int fd() const { return m_fd; }
    const QByteArray& path() const { return m_path; }

    bool writeAll(const QByteArray& bytes)
    {
        qsizetype written = 0;
        while (written < bytes.size()) {
            const ssize_t done = ::write(m_fd, bytes.constData() + written, size_t(bytes.size() - written));
            if (done < 0 && errno == EINTR)
                continue;
            if (done <= 0) {
                if (done == 0)
                    errno = EIO;
                return false;
            }
            written += done;
        }
        return true;
    }

    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

    // Once renamed, the file is the target and is no longer removed.
    void keep() { m_path.clear(); }

private:
    int m_fd = -1;
    QByteArray m_path;
};

// The old file's owner, group and permission bits; the owner and group only where the process
// may give them (root may; an ordinary user may give a group of its own).
void takeMetadata(int fd, const struct stat& old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)::fchown(fd, uid_t(-1), old.st_gid);
    (void)::fchmod(fd, old.st_mode & 07777);
}

// Makes the rename itself last; the new bytes are already on the disk, so a failure here is no
// reason to report the save as failed.
void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

void removeStrays(const QByteArray& target, const LeftoverTest& isLeftover)
{
    const qint64 startNs = processStartNs();
    if (startNs == 0)
        return;
    const QByteArray folder = folderOf(target);
    const QByteArray prefix = nameOf(target) + '.';
    DIR* entries = ::opendir(folder.constData());
    if (!entries)
        return;
    while (const dirent* entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(prefix) || name.size() != prefix.size() + suffixLength)
            continue;
        const QByteArray path = folder + '/' + name;
        struct stat info;
        if (::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && nanoseconds(info.st_mtim) < startNs &&
            isLeftover(name.sliced(prefix.size()), FileName::decode(path)))
            ::unlink(path.constData());
    }
    ::closedir(entries);
}

} // namespace

std::optional<QString> writeFile(const QString& path, const QByteArray& bytes)
{
    ignoreFileSizeSignal();
    const std::variant<Target, QString> resolved = resolveTarget(FileName::encode(path));
    if (const QString* reason = std::get_if<QString>(&resolved))
        return *reason;
    const Target& target = std::get<Target>(resolved);
    // Renaming over a write-protected file would succeed; the protection is honoured instead.
    if (target.exists && ::faccessat(AT_FDCWD, target.path.constData(), W_OK, AT_EACCESS) != 0)
        return SystemError::reasonText(errno);
    removeStrays(target.path, isOurLeftover);

    NewFile file;
    // A new target gets what a newly created file gets (0666 less the umask); a replaced one its
    // old metadata, and stays private to its owner until then.
    if (!file.create(target.path, target.exists ? 0600 : 0666))
        return SystemError::reasonText(errno);
    if (target.exists)
        takeMetadata(file.fd(), target.info);
    if (!file.writeAll(bytes) || ::fsync(file.fd()) != 0 || !file.close())
        return SystemError::reasonText(errno);
    if (::rename(file.path().constData(), target.path.constData()) != 0)
        return SystemError::reasonText(errno);
    file.keep();
    syncFolder(folderOf(target.path));
    return std::nullopt;
}

void removeStrayTemporaryFiles(const QString& path)
{
    removeLeftovers(path, isOurLeftover);
}

void removeLeftovers(const QString& path, const LeftoverTest& isLeftover)
{
    const std::variant<Target, QString> resolved = resolveTarget(FileName::encode(path));
    if (const Target* target = std::get_if<Target>(&resolved))
        removeStrays(target->path, isLeftover);
}

} // namespace AtomicFileWrite
