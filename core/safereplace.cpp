#include "safereplace.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace velarin {

namespace {

// The kernel's own limit on links followed in one path.
constexpr int MaxLinkHops = 40;
constexpr std::size_t ReadChunk = 16384;
constexpr long LockPollNs = 10'000'000;

class TFd {
public:
    explicit TFd(int fd = -1) : Fd(fd) {}
    ~TFd() { Reset(); }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return Fd; }
    bool Valid() const { return Fd >= 0; }
    int Release()
    {
        const int fd = Fd;
        Fd = -1;
        return fd;
    }
    void Reset(int fd = -1)
    {
        if (Fd >= 0)
            ::close(Fd);
        Fd = fd;
    }

private:
    int Fd;
};

// Reading stops as soon as the sink has what it wants, so a huge file costs no
// more than its first few bytes.
int FeedAll(int fd, const TChunkSink& sink)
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

// Only a regular file is read: O_NONBLOCK keeps the open itself from waiting
// on a pipe, O_NOCTTY from taking a terminal, and fstat turns away anything
// that is not a regular file before a byte is read.
int OpenRegular(int dirfd, const char* name, int extraFlags, bool& notRegular)
{
    notRegular = false;
    const int fd = ::openat(dirfd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | extraFlags);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        notRegular = true;
        ::close(fd);
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    return fd;
}

TSaveStatus Failed(int error, const char* step)
{
    return {false, error, step, TSaveFailure::SystemError};
}

TSaveStatus NotRegular(const struct stat& st)
{
    return {false, S_ISDIR(st.st_mode) ? EISDIR : 0, "read", TSaveFailure::NotRegularFile};
}

// Used only where no thread can be started: it can lose the lock again and
// again to savers that block in the kernel, but it cannot wait past the deadline.
int PollLock(int fd, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return errno;
        if (std::chrono::steady_clock::now() >= deadline)
            return EWOULDBLOCK;
        const timespec pause{0, LockPollNs};
        ::nanosleep(&pause, nullptr);
    }
}

// A blocking flock in a thread of its own, on its own open description of the
// folder, so that the caller can stop waiting at the deadline. Blocked waiters
// are woken in turn by the kernel, which polling could not match under
// contention. A waiter given up on keeps waiting and lets the lock go as soon
// as it gets it.
struct TLockWaiter {
    std::mutex Mutex;
    std::condition_variable Done;
    bool Finished = false;
    bool Abandoned = false;
    int Result = 0;
    int Fd = -1;
};

// 0 when locked (through `held` if a second description was needed),
// EWOULDBLOCK when another holder kept it past the wait, any other errno when
// this filesystem has no such locks.
int LockDirectory(int dirfd, int waitMs, TFd& held)
{
    if (::flock(dirfd, LOCK_EX | LOCK_NB) == 0)
        return 0;
    if (errno != EWOULDBLOCK && errno != EINTR)
        return errno;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);

    auto waiter = std::make_shared<TLockWaiter>();
    waiter->Fd = ::openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (waiter->Fd < 0)
        return PollLock(dirfd, deadline);
    try {
        std::thread([waiter] {
            int result = 0;
            while (::flock(waiter->Fd, LOCK_EX) != 0) {
                if (errno != EINTR) {
                    result = errno;
                    break;
                }
            }
            const std::lock_guard<std::mutex> guard(waiter->Mutex);
            if (waiter->Abandoned) {
                ::close(waiter->Fd);
                return;
            }
            waiter->Result = result;
            waiter->Finished = true;
            waiter->Done.notify_one();
        }).detach();
    } catch (const std::system_error&) {
        ::close(waiter->Fd);
        return PollLock(dirfd, deadline);
    }

    std::unique_lock<std::mutex> lock(waiter->Mutex);
    if (!waiter->Done.wait_until(lock, deadline, [&] { return waiter->Finished; })) {
        waiter->Abandoned = true;   // the thread closes its descriptor
        return EWOULDBLOCK;
    }
    held.Reset(waiter->Fd);
    return waiter->Result;
}

// Where the save really goes: the folder (opened) and the name in it after
// every symbolic link on the last component is followed. A link whose target
// does not exist yet resolves to that target, which the save then creates.
struct TTarget {
    TFd Dir;
    std::string Directory;
    std::string Name;
};

TSaveStatus Resolve(const std::string& path, TTarget& target)
{
    std::string current = path;
    for (int hops = 0;; ++hops) {
        TPathParts parts = SplitPath(current);
        if (parts.Name.empty())
            return Failed(EISDIR, "read");
        target.Dir.Reset(::open(parts.Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!target.Dir.Valid())
            return Failed(errno, "open directory");
        char link[PATH_MAX];
        const ssize_t n = ::readlinkat(target.Dir.Get(), parts.Name.c_str(), link, sizeof link);
        if (n < 0) {
            if (errno != EINVAL && errno != ENOENT)
                return Failed(errno, "resolve");
            target.Directory = std::move(parts.Directory);
            target.Name = std::move(parts.Name);
            return {};
        }
        if (static_cast<std::size_t>(n) == sizeof link)
            return Failed(ENAMETOOLONG, "resolve");
        if (hops == MaxLinkHops)
            return Failed(ELOOP, "resolve");
        std::string next(link, static_cast<std::size_t>(n));
        // A relative target is relative to the folder of the link.
        current = next.front() == '/' ? std::move(next) : parts.Directory + "/" + next;
    }
}

// The new contents go to a file that has no name until it is complete and synced,
// so a kill at any moment leaves either the old file or the new one. Only a kill
// between naming it and the rename (the naming can wait on the journal) leaves the
// temporary name behind; under the lock that name is fixed and the next save
// clears it, so at most one such file ever lingers. Where an unnamed file cannot
// be made or linked (no O_TMPFILE, no /proc) a named one is used, removed on
// every failure.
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
        if (!options.NamedTemporary) {
            Fd.Reset(::openat(Dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
            if (Fd.Valid()) {
                if (TSaveStatus s = Fill(contents, old, options.Sync); !s.Ok)
                    return s;
                if (LinkAnonymous() == 0)
                    return Rename();
                // Linking an unnamed file needs /proc (or a privilege): start
                // again with a named one. A real fault shows up there too.
                Fd.Reset();
            } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
                return Failed(errno, "create");
            }
        }
        if (const int error = CreateNamed())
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
        if (::renameat(Dir, TempName.c_str(), Dir, Name.c_str()) != 0)
            return Failed(errno, "rename");
        TempName.clear();
        return {};
    }

    std::string MakeTempName(unsigned attempt) const
    {
        if (Locked && attempt == 0)
            return "." + Name + ".tmp";   // no other saver can be using it now
        return "." + Name + "." + std::to_string(::getpid()) + "." + std::to_string(attempt) + ".tmp";
    }

    void ClearStale() const
    {
        if (Locked)
            ::unlinkat(Dir, MakeTempName(0).c_str(), 0);
    }

    int CreateNamed()
    {
        ClearStale();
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

    int LinkAnonymous()
    {
        ClearStale();
        const std::string self = "/proc/self/fd/" + std::to_string(Fd.Get());
        for (unsigned attempt = 0; attempt < 100; ++attempt) {
            std::string candidate = MakeTempName(attempt);
            if (::linkat(AT_FDCWD, self.c_str(), Dir, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0
                || ::linkat(Fd.Get(), "", Dir, candidate.c_str(), AT_EMPTY_PATH) == 0) {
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

} // namespace

TReadStatus ReadRegularFile(const std::string& path, const TChunkSink& sink)
{
    TReadStatus status;
    bool notRegular = false;
    TFd fd(OpenRegular(AT_FDCWD, path.c_str(), 0, notRegular));
    if (!fd.Valid()) {
        status.Exists = errno != ENOENT;
        status.NotRegular = notRegular;
        status.Error = errno == ENOENT ? 0 : errno;
        return status;
    }
    status.Exists = true;
    status.Error = FeedAll(fd.Get(), sink);
    return status;
}

TResolvedPath ResolveFilePath(const std::string& path)
{
    TTarget target;
    if (TSaveStatus s = Resolve(path, target); !s.Ok)
        return {s.Error, s.Step, {}, {}};
    return {0, {}, std::move(target.Directory), std::move(target.Name)};
}

TSaveStatus ReplaceRegularFile(const std::string& path, const TChunkSink& sink,
                               const std::function<std::string()>& contents, const TSaveOptions& options)
{
    TTarget target;
    if (TSaveStatus s = Resolve(path, target); !s.Ok)
        return s;
    const int dir = target.Dir.Get();
    const char* name = target.Name.c_str();

    // The folder of the file itself carries the lock: no second file is left
    // beside it. Where flock is not supported the save goes ahead unlocked.
    TFd lockHolder;
    const int lock = LockDirectory(dir, options.LockWaitMs, lockHolder);
    if (lock == EWOULDBLOCK)
        return {false, lock, "lock", TSaveFailure::InUse};
    const bool locked = lock == 0;

    struct stat old {};
    bool exists = true;
    if (::fstatat(dir, name, &old, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return Failed(errno, "read");
        exists = false;
    } else if (!S_ISREG(old.st_mode)) {
        return NotRegular(old);   // a link that appeared since it was resolved included
    }
    if (exists) {
        bool notRegular = false;
        TFd fd(OpenRegular(dir, name, O_NOFOLLOW, notRegular));
        if (!fd.Valid())
            return notRegular ? TSaveStatus{false, errno == EISDIR ? EISDIR : 0, "read", TSaveFailure::NotRegularFile}
                              : Failed(errno, "read");
        // Never replace totals that could not be seen.
        if (const int error = FeedAll(fd.Get(), sink))
            return Failed(error, "read");
        // Replacing goes by the folder's permission; the file's own must still
        // hold, as it would for a rewrite in place: a file the user may not
        // write (write-protected, or someone else's) is left as it is.
        if (::faccessat(dir, name, W_OK, AT_EACCESS) != 0)
            return Failed(errno, "write");
    }

    TReplacement replacement(dir, target.Name, locked);
    TSaveStatus status = replacement.Write(contents(), exists ? &old : nullptr, options);
    if (status.Ok && options.Sync)
        ::fsync(dir);   // the rename is done; a folder that cannot sync keeps it anyway
    return status;
}

} // namespace velarin
