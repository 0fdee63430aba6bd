/* A fault injector for the save tests, loaded into a program with LD_PRELOAD. It fails one call
 * of one kind on files under one folder, as a full disk, a failing disk or a file system without
 * owners would, and leaves every other call alone:
 *
 *   FAULT_FOLDER   the folder whose files (and the folder itself) are watched; required
 *   FAULT_CALL     write, fsync, close, rename, chmod or chown (each with its f-, l- and -at forms)
 *   FAULT_NTH      which watched call of that kind fails, counting from 1; 0 or unset: none
 *   FAULT_ERRNO    the error it fails with, as a number; EIO when unset
 *   FAULT_REPORT   a file that receives, at exit, how many watched calls of that kind were made
 *
 * A failed call does nothing, except close, which closes the descriptor as Linux does, whatever
 * it reports. Under AddressSanitizer the program needs ASAN_OPTIONS=verify_asan_link_order=0,
 * since this library comes before the sanitizer's runtime; it is itself built without sanitizers.
 */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

static const char* watchedFolder(void)
{
    static const char* folder = NULL;
    if (!folder) {
        const char* value = getenv("FAULT_FOLDER");
        folder = value && *value ? value : "";
    }
    return folder;
}

static const char* faultCall(void)
{
    const char* value = getenv("FAULT_CALL");
    return value ? value : "";
}

static long faultNth(void)
{
    const char* value = getenv("FAULT_NTH");
    return value ? atol(value) : 0;
}

static int faultErrno(void)
{
    const char* value = getenv("FAULT_ERRNO");
    return value && *value ? atoi(value) : EIO;
}

static long watchedCalls = 0;

/* Whether `path` is the watched folder or lies in it. A relative path is taken from the working
 * directory. */
static int isWatchedPath(const char* path)
{
    const char* folder = watchedFolder();
    const size_t length = strlen(folder);
    if (!path || length == 0)
        return 0;
    char absolute[PATH_MAX];
    if (path[0] != '/') {
        if (!getcwd(absolute, sizeof absolute))
            return 0;
        if (strlen(absolute) + 1 + strlen(path) >= sizeof absolute)
            return 0;
        strcat(absolute, "/");
        strcat(absolute, path);
        path = absolute;
    }
    return strncmp(path, folder, length) == 0 && (path[length] == '\0' || path[length] == '/');
}

static int isWatchedDescriptor(int fd)
{
    char link[64];
    char path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return 0;
    path[length] = '\0';
    return isWatchedPath(path);
}

/* Counts a watched call of the kind `call` and tells whether it is the one to fail; errno is then
 * set to the fault's error. */
static int failsNow(const char* call, int watched)
{
    if (!watched || strcmp(call, faultCall()) != 0)
        return 0;
    const long count = __atomic_add_fetch(&watchedCalls, 1, __ATOMIC_SEQ_CST);
    if (count != faultNth())
        return 0;
    errno = faultErrno();
    return 1;
}

static void reportCalls(void) __attribute__((destructor));
static void reportCalls(void)
{
    const char* report = getenv("FAULT_REPORT");
    if (!report || !*report)
        return;
    FILE* file = fopen(report, "w");
    if (file) {
        fprintf(file, "%ld\n", __atomic_load_n(&watchedCalls, __ATOMIC_SEQ_CST));
        fclose(file);
    }
}

/* The function this library stands in front of: the next one of that name. */
#define REAL(name)                                                                                                     \
    static __typeof__(&(name)) real = NULL;                                                                            \
    if (!real)                                                                                                         \
        real = (__typeof__(&(name)))dlsym(RTLD_NEXT, #name);

ssize_t write(int fd, const void* data, size_t size)
{
    REAL(write);
    if (failsNow("write", isWatchedDescriptor(fd)))
        return -1;
    return real(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset)
{
    REAL(pwrite);
    if (failsNow("write", isWatchedDescriptor(fd)))
        return -1;
    return real(fd, data, size, offset);
}

int fsync(int fd)
{
    REAL(fsync);
    if (failsNow("fsync", isWatchedDescriptor(fd)))
        return -1;
    return real(fd);
}

int fdatasync(int fd)
{
    REAL(fdatasync);
    if (failsNow("fsync", isWatchedDescriptor(fd)))
        return -1;
    return real(fd);
}

int close(int fd)
{
    REAL(close);
    if (failsNow("close", isWatchedDescriptor(fd))) {
        const int error = errno;
        real(fd);
        errno = error;
        return -1;
    }
    return real(fd);
}

int rename(const char* from, const char* to)
{
    REAL(rename);
    if (failsNow("rename", isWatchedPath(from) || isWatchedPath(to)))
        return -1;
    return real(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    REAL(renameat);
    const int watched = fromFolder == AT_FDCWD ? isWatchedPath(from) || isWatchedPath(to)
                                               : isWatchedDescriptor(fromFolder) || isWatchedDescriptor(toFolder);
    if (failsNow("rename", watched))
        return -1;
    return real(fromFolder, from, toFolder, to);
}

int fchmod(int fd, mode_t mode)
{
    REAL(fchmod);
    if (failsNow("chmod", isWatchedDescriptor(fd)))
        return -1;
    return real(fd, mode);
}

int chmod(const char* path, mode_t mode)
{
    REAL(chmod);
    if (failsNow("chmod", isWatchedPath(path)))
        return -1;
    return real(path, mode);
}

int fchown(int fd, uid_t owner, gid_t group)
{
    REAL(fchown);
    if (failsNow("chown", isWatchedDescriptor(fd)))
        return -1;
    return real(fd, owner, group);
}

int chown(const char* path, uid_t owner, gid_t group)
{
    REAL(chown);
    if (failsNow("chown", isWatchedPath(path)))
        return -1;
    return real(path, owner, group);
}

int lchown(const char* path, uid_t owner, gid_t group)
{
    REAL(lchown);
    if (failsNow("chown", isWatchedPath(path)))
        return -1;
    return real(path, owner, group);
}
