#include "base/AtomicFileWrite.h"

#include "base/FileName.h"
#include "base/SystemError.h"

#include <QList>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

namespace AtomicFileWrite {

namespace {

const QByteArray markBefore = ".furrowquill-";
const QByteArray markAfter = ".tmp";
constexpr int randomLength = 12;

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

bool isLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

QByteArray temporaryName(const QByteArray& targetName)
{
    static const char characters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray random(randomLength, Qt::Uninitialized);
    for (char& c : random)
        c = characters[QRandomGenerator::global()->bounded(int(sizeof characters - 1))];
    return '.' + targetName + markBefore + random + markAfter;
}

QString reasonNow()
{
    return SystemError::reasonText(errno);
}

// Past the file-size limit the kernel sends SIGXFSZ, whose default action ends the program;
// ignored, the write fails with EFBIG and the save reports it.
void ignoreFileSizeSignal()
{
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `fd`, just opened from `path`, is still the file there: a file removed or replaced in
// between is not.
bool isStillAt(int fd, const QByteArray& path)
{
    struct stat opened, there;
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &there) == 0 && sameFile(opened, there);
}

// Removes the file at `path` when no process holds its lock: the lock is taken first, so that a
// write that has just created it keeps it. A process that ended, however it ended, holds no lock.
void removeIfUnlocked(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && isStillAt(fd, path))
        ::unlink(path.constData());
    ::close(fd);
}

void removeLeftoversBeside(const QByteArray& target)
{
    const QByteArray folder = folderOf(target);
    const QByteArray targetName = nameOf(target);
    DIR* entries = ::opendir(folder.constData());
    if (!entries)
        return;
    QList<QByteArray> leftovers;
    while (const dirent* entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (isTemporaryName(name, targetName))
            leftovers << folder + '/' + name;
    }
    ::closedir(entries);
    for (const QByteArray& path : leftovers)
        removeIfUnlocked(path);
}

// Gives the new file the old one's owner and group, then its permission bits (a change of owner
// clears the set-user-ID bit). An ordinary user may not give a file away (EPERM) but may give it a
// group of its own, and some file systems know no owners; any other failure fails the write.
std::optional<QString> takeMetadata(int fd, const struct stat& old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        if (errno != EPERM || (::fchown(fd, uid_t(-1), old.st_gid) != 0 && errno != EPERM))
            return QStringLiteral("Besitzer und Gruppe der alten Datei lassen sich nicht übernehmen. ") + reasonNow();
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0)
        return QStringLiteral("Die Zugriffsrechte der alten Datei lassen sich nicht übernehmen. ") + reasonNow();
    return std::nullopt;
}

// Makes the rename itself last. The new bytes are on the disk and in the target's place already,
// so a failure here is no reason to report the write as failed.
void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool isTemporaryName(const QByteArray& name, const QByteArray& targetName)
{
    const QByteArray prefix = '.' + targetName + markBefore;
    if (name.size() != prefix.size() + randomLength + markAfter.size() || !name.startsWith(prefix) ||
        !name.endsWith(markAfter))
        return false;
    const QByteArray random = name.sliced(prefix.size(), randomLength);
    return std::all_of(random.begin(), random.end(), isLetterOrDigit);
}

std::variant<Target, QString> targetOf(const QString& path)
{
    Target target;
    target.path = FileName::encode(path);
    if (::lstat(target.path.constData(), &target.info) != 0) {
        if (errno == ENOENT)
            return target; // a new file; a missing folder shows when it is created
        return reasonNow();
    }
    if (S_ISLNK(target.info.st_mode)) {
        if (::stat(target.path.constData(), &target.info) != 0) {
            if (errno == ENOENT)
                return QStringLiteral("Die symbolische Verknüpfung zeigt auf nichts.");
            return reasonNow();
        }
        char resolved[PATH_MAX];
        if (!::realpath(target.path.constData(), resolved))
            return reasonNow();
        target.path = resolved;
    }
    if (!S_ISREG(target.info.st_mode))
        return SystemError::notRegularFileText(target.info.st_mode);
    target.exists = true;
    return target;
}

NewFile::NewFile(Target target, QByteArray path, int fd, int lockFd)
    : m_target(std::move(target)), m_path(std::move(path)), m_fd(fd), m_lockFd(lockFd)
{
}

NewFile::~NewFile()
{
    // Removed while still locked, so that no cleanup takes it for a leftover in between.
    if (!m_path.isEmpty())
        ::unlink(m_path.constData());
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

std::variant<std::unique_ptr<NewFile>, QString> NewFile::create(const Target& target)
{
    ignoreFileSizeSignal();
    if (target.exists && ::faccessat(AT_FDCWD, target.path.constData(), W_OK, AT_EACCESS) != 0)
        return reasonNow();
    removeLeftoversBeside(target.path);
    // A new target gets what a newly created file gets (0666 less the umask); a replaced one its
    // old metadata, and stays private to its owner until then.
    const mode_t mode = target.exists ? 0600 : 0666;
    const QByteArray folder = folderOf(target.path) + '/';
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray path = folder + temporaryName(nameOf(target.path));
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return reasonNow();
        }
        // Another process's cleanup may have taken the file between its creation and the lock;
        // then it is gone, or about to go, and another name is tried.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !isStillAt(fd, path)) {
            ::close(fd);
            continue;
        }
        // The lock belongs to the open file, shared by both descriptors: the one written through is
        // closed, and its close checked, before the rename; the other keeps the lock until after it.
        const int lockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (lockFd < 0) {
            const QString reason = reasonNow();
            ::unlink(path.constData());
            ::close(fd);
            return reason;
        }
        return std::unique_ptr<NewFile>(new NewFile(target, path, fd, lockFd));
    }
    return SystemError::reasonText(EEXIST);
}

bool NewFile::writeAll(const QByteArray& bytes)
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

std::optional<QString> NewFile::commit()
{
    if (::fsync(m_fd) != 0)
        return reasonNow();
    if (m_target.exists) {
        if (std::optional<QString> reason = takeMetadata(m_fd, m_target.info))
            return reason;
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return reasonNow();
    if (::rename(m_path.constData(), m_target.path.constData()) != 0)
        return reasonNow();
    m_path.clear(); // the target now; no longer removed
    syncFolder(folderOf(m_target.path));
    return std::nullopt;
}

std::optional<QString> writeFile(const QString& path, const QByteArray& bytes)
{
    std::variant<Target, QString> target = targetOf(path);
    if (const QString* reason = std::get_if<QString>(&target))
        return *reason;
    std::variant<std::unique_ptr<NewFile>, QString> created = NewFile::create(std::get<Target>(target));
    if (const QString* reason = std::get_if<QString>(&created))
        return *reason;
    NewFile& file = *std::get<std::unique_ptr<NewFile>>(created);
    if (!file.writeAll(bytes))
        return reasonNow();
    return file.commit();
}

void removeLeftovers(const QString& path)
{
    const std::variant<Target, QString> target = targetOf(path);
    if (const Target* found = std::get_if<Target>(&target))
        removeLeftoversBeside(found->path);
}

} // namespace AtomicFileWrite
