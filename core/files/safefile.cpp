#include "core/files/safefile.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "core/files/privatefolder.h"

namespace velarin {

namespace {

// The kernel's own limit on links followed in one path.
constexpr int MaxLinkHops = 40;
constexpr std::size_t ReadChunk = 16384;

struct TPathParts {
    std::string Directory;
    std::string Name;
};

TPathParts SplitPath(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

TResolvedPath Unresolved(int error, const char* step) { return {error, step, {}, {}, false}; }

} // namespace

// Reading stops as soon as the sink has what it wants, so a huge file costs no
// more than its first few bytes.
int FeedFile(int fd, const TChunkSink& sink)
{
    char buffer[ReadChunk];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            if (!sink(std::string_view(buffer, static_cast<std::size_t>(n))))
                return 0;
        } else if (n == 0) {
            return 0;
        } else if (errno != EINTR) {
            return errno;
        }
    }
}

// Only a regular file is opened: it is looked at first, so a pipe, a device or
// a socket is never opened at all (opening one can block, take a terminal or
// wake a writer); the flags guard the moment between the look and the open,
// and the file opened must be the one looked at.
int OpenRegularAt(int dirfd, const char* name, struct stat& looked, bool& notRegular)
{
    notRegular = false;
    if (::fstatat(dirfd, name, &looked, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    if (!S_ISREG(looked.st_mode)) {
        notRegular = true;
        errno = S_ISDIR(looked.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    const int fd = ::openat(dirfd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_dev != looked.st_dev || st.st_ino != looked.st_ino) {
        ::close(fd);
        errno = EBUSY;   // replaced in between: someone else is at work on it
        return -1;
    }
    return fd;
}

std::string DatedName(const std::string& name, const char* what, std::time_t when, int attempt)
{
    std::tm local {};
    ::localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string dated = name + "." + what + "-" + stamp;
    if (attempt > 0)
        dated += "-" + std::to_string(attempt + 1);
    return dated;
}

bool MayFollowLink(const struct stat& folder, const struct stat& link)
{
    constexpr mode_t Shared = S_ISVTX | S_IWOTH;
    if ((folder.st_mode & Shared) != Shared)
        return true;
    return link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

int CheckLinkAt(int dirfd, const char* name)
{
    struct stat link {}, folder {};
    if (::fstatat(dirfd, name, &link, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(link.st_mode))
        return 0;
    if (::fstat(dirfd, &folder) != 0)
        return errno;
    return MayFollowLink(folder, link) ? 0 : EACCES;
}

// Where the file really is: the folder (opened) and the name in it after
// every symbolic link on the last component is followed. A link whose target
// does not exist yet resolves to that target, which a save then creates.
TResolvedPath ResolveFilePath(const std::string& path, TFd& dir)
{
    std::string current = path;
    for (int hops = 0;; ++hops) {
        TPathParts parts = SplitPath(current);
        if (parts.Name.empty())
            return Unresolved(EISDIR, "read");
        dir.Reset(::open(parts.Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!dir.Valid())
            return Unresolved(errno, "open directory");
        char link[PATH_MAX];
        const ssize_t n = ::readlinkat(dir.Get(), parts.Name.c_str(), link, sizeof link);
        if (n < 0) {
            if (errno != EINVAL && errno != ENOENT)
                return Unresolved(errno, "resolve");
            return {0, {}, std::move(parts.Directory), std::move(parts.Name), false};
        }
        if (static_cast<std::size_t>(n) == sizeof link)
            return Unresolved(ENAMETOOLONG, "resolve");
        if (const int error = CheckLinkAt(dir.Get(), parts.Name.c_str())) {
            TResolvedPath refused = Unresolved(error, "resolve");
            refused.UnsafeLink = error == EACCES;
            return refused;
        }
        if (hops == MaxLinkHops)
            return Unresolved(ELOOP, "resolve");
        std::string next(link, static_cast<std::size_t>(n));
        // A relative target is relative to the folder of the link.
        current = next.front() == '/' ? std::move(next) : parts.Directory + "/" + next;
    }
}

TResolvedPath ResolveFilePath(const std::string& path)
{
    TFd dir;
    return ResolveFilePath(path, dir);
}

TReadStatus ReadRegularFile(const std::string& path, const TChunkSink& sink)
{
    TReadStatus status;
    TFd dir;
    const TResolvedPath target = ResolveFilePath(path, dir);
    if (target.Error != 0) {
        // A missing folder is no file; a refused link is one not read.
        status.Exists = target.Error != ENOENT;
        status.Error = target.Error == ENOENT ? 0 : target.Error;
        return status;
    }
    bool notRegular = false;
    struct stat looked {};
    TFd fd(OpenRegularAt(dir.Get(), target.Name.c_str(), looked, notRegular));
    if (!fd.Valid()) {
        status.Exists = errno != ENOENT;
        status.NotRegular = notRegular;
        status.Error = errno == ENOENT ? 0 : errno;
        return status;
    }
    status.Exists = true;
    status.Error = FeedFile(fd.Get(), sink);
    return status;
}

namespace {

std::function<void(bool)> RenameHookForTests;   // SetRenameHookForTests

constexpr std::size_t CopyChunk = 16384;

int WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

TSaveStatus Failed(int error, const char* step)
{
    return {false, error, step, TSaveFailure::SystemError, {}, {}};
}

// The new contents go to a temporary file beside the old one, are synced, and
// only then renamed over it, so a kill at any moment leaves either the old file
// or the new one. A kill before the rename leaves the temporary file behind;
// under the lock its name is fixed and the next save clears it, so at most one
// such file ever lingers. Any failure removes it. A named file works on every
// file system (an unnamed O_TMPFILE one needs its support and /proc to be
// linked), and a save is not frequent enough for the shorter window of an
// unnamed one to matter.
class TReplacement {
public:
    TReplacement(int dirfd, std::string name, bool locked) : Dir(dirfd), Name(std::move(name)), Locked(locked) {}
    ~TReplacement()
    {
        if (!TempName.empty())
            ::unlinkat(Dir, TempName.c_str(), 0);
    }
    TReplacement(const TReplacement&) = delete;
    TReplacement& operator=(const TReplacement&) = delete;

    TSaveStatus Write(std::string_view contents, const struct stat* old, const TSaveOptions& options)
    {
        if (const int error = Create())
            return Failed(error, "create");
        if (TSaveStatus s = Fill(contents, old, options.Sync); !s.Ok)
            return s;
        return Rename();
    }

private:
    TSaveStatus Fill(std::string_view contents, const struct stat* old, bool sync)
    {
        if (old) {
            // The replacement keeps the old file's owner and mode, as rewriting it in
            // place did; what cannot be copied is no reason to lose the run.
            if (old->st_uid != ::geteuid() || old->st_gid != ::getegid())
                (void)!::fchown(Fd.Get(), old->st_uid, old->st_gid);
            ::fchmod(Fd.Get(), old->st_mode & 07777);
        }
        if (const int error = WriteAll(Fd.Get(), contents))
            return Failed(error, "write");
        if (sync && ::fsync(Fd.Get()) != 0)
            return Failed(errno, "sync");
        return {};
    }

    TSaveStatus Rename()
    {
        if (::close(Fd.Release()) != 0)
            return Failed(errno, "write");   // delayed write errors surface here
        if (RenameHookForTests)
            RenameHookForTests(false);
        if (::renameat(Dir, TempName.c_str(), Dir, Name.c_str()) != 0)
            return Failed(errno, "rename");
        TempName.clear();
        if (RenameHookForTests)
            RenameHookForTests(true);
        return {};
    }

    std::string MakeTempName(unsigned attempt) const
    {
        if (Locked && attempt == 0)
            return "." + Name + ".tmp";   // no other saver can be using it now
        return "." + Name + "." + std::to_string(::getpid()) + "." + std::to_string(attempt) + ".tmp";
    }

    int Create()
    {
        // What a killed save left; no other saver can be using it now.
        if (Locked)
            ::unlinkat(Dir, MakeTempName(0).c_str(), 0);
        for (unsigned attempt = 0; attempt < 100; ++attempt) {
            std::string candidate = MakeTempName(attempt);
            const int fd = ::openat(Dir, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                Fd.Reset(fd);
                TempName = std::move(candidate);
                return 0;
            }
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    }

    int Dir;
    std::string Name;
    bool Locked;
    std::string TempName;
    TFd Fd;
};

// The old file under a dated name beside it, before a save replaces it: a hard
// link to the very file read costs nothing and keeps its owner and mode; where
// the file system has no hard links, a copy with the same owner and mode.
// Returns the name, or empty with errno set.
std::string KeepOld(int dirfd, const std::string& name, int fd, const struct stat& old)
{
    const std::time_t now = std::time(nullptr);
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = DatedName(name, "bad", now, attempt);
        if (::linkat(AT_FDCWD, self.c_str(), dirfd, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return candidate;
        if (errno == EEXIST)
            continue;   // an earlier one from the same second is kept too
        // No hard links here (or no /proc): copy, never over an existing name.
        TFd copy(::openat(dirfd, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!copy.Valid()) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        int error = 0;
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
            (void)!::fchown(copy.Get(), old.st_uid, old.st_gid);
        ::fchmod(copy.Get(), old.st_mode & 07777);
        char buffer[CopyChunk];
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                error = n < 0 ? errno : 0;
                break;
            }
            if ((error = WriteAll(copy.Get(), std::string_view(buffer, static_cast<std::size_t>(n)))) != 0)
                break;
            at += n;
        }
        if (error == 0 && ::fsync(copy.Get()) != 0)
            error = errno;
        if (error == 0 && ::close(copy.Release()) != 0)
            error = errno;
        if (error == 0)
            return candidate;
        ::unlinkat(dirfd, candidate.c_str(), 0);
        errno = error;
        return {};
    }
    errno = EEXIST;
    return {};
}

int FolderSyncErrorForTests = 0;

// A folder that cannot be synced at all (EINVAL: the file system has no such
// thing) keeps the rename anyway; any other failure means it may be lost.
int SyncFolder(int dirfd)
{
    int error = FolderSyncErrorForTests;
    if (error == 0 && ::fsync(dirfd) != 0)
        error = errno;
    return error == EINVAL || error == EROFS ? 0 : error;
}

} // namespace

void SetFolderSyncErrorForTests(int error) { FolderSyncErrorForTests = error; }
void SetRenameHookForTests(std::function<void(bool renamed)> hook) { RenameHookForTests = std::move(hook); }

TSaveStatus ReplaceRegularFile(const std::string& path, const TChunkSink& sink,
                               const std::function<std::string()>& contents, const TSaveOptions& options,
                               const std::function<bool()>& keepOld)
{
    TFd folder;
    const TResolvedPath target = ResolveFilePath(path, folder);
    if (target.UnsafeLink)
        return {false, target.Error, target.Step, TSaveFailure::UnsafeLink, {}, {}};
    if (target.Error != 0)
        return Failed(target.Error, target.Step.c_str());
    const int dir = folder.Get();
    const char* name = target.Name.c_str();

    // The lock lives in a folder of this user's own, one per folder saved to:
    // no second file is left beside the results, and no other user can block a
    // save. It is the save's own (no purpose word), taken alone.
    const TFolderLock lock(dir, {}, TFolderLock::TMode::Alone, options.LockWaitMs);
    if (lock.TimedOut())
        return {false, EWOULDBLOCK, "lock", TSaveFailure::InUse, {}, {}};
    const bool locked = lock.Held();

    struct stat old {};
    bool notRegular = false;
    TFd fd(OpenRegularAt(dir, name, old, notRegular));
    const bool exists = fd.Valid();
    if (!exists && errno != ENOENT) {
        // A link that appeared since it was resolved is no regular file either.
        if (notRegular)
            return {false, errno == EISDIR ? EISDIR : 0, "read", TSaveFailure::NotRegularFile, {}, {}};
        return Failed(errno, "read");
    }
    std::string keptAs;
    if (exists) {
        // Never replace totals that could not be seen.
        if (const int error = FeedFile(fd.Get(), sink))
            return Failed(error, "read");
        // Replacing goes by the folder's permission; the file's own must still
        // hold, as it would for a rewrite in place: a file the user may not
        // write (write-protected, or someone else's) is left as it is.
        if (::faccessat(dir, name, W_OK, AT_EACCESS) != 0)
            return Failed(errno, "write");
        if (keepOld && keepOld()) {
            const std::string keptName = KeepOld(dir, target.Name, fd.Get(), old);
            if (keptName.empty())
                return Failed(errno, "keep");   // the old contents are not lost on any account
            keptAs = (target.Directory == "/" ? "" : target.Directory) + "/" + keptName;
        }
    }

    TReplacement replacement(dir, target.Name, locked);
    TSaveStatus status = replacement.Write(contents(), exists ? &old : nullptr, options);
    if (status.Ok && options.Sync)
        if (const int error = SyncFolder(dir)) {
            // The new file is in place and will be read by the next save: a
            // failed save here would have the same run merged twice.
            status.Error = error;
            status.Step = "sync folder";
            status.UnsyncedFolder = target.Directory;
        }
    status.KeptAs = std::move(keptAs);   // kept whatever became of the save
    return status;
}

} // namespace velarin
