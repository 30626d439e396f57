#include "core/files/safereplace.h"

#include "core/files/folderlock.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace velarin {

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
