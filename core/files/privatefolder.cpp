#include "core/files/privatefolder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace velarin {

int CheckPrivateFolder(const std::string& dir)
{
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 ? 0 : FolderNotPrivate;
}

int CreatePrivateFolderFor(const std::string& filePath)
{
    const std::string::size_type slash = filePath.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return 0;
    // Every folder from the top down; the ones already there are left as they are.
    std::vector<std::string> missing;
    std::string dir = filePath.substr(0, slash);
    struct stat st {};
    while (!dir.empty() && ::lstat(dir.c_str(), &st) != 0) {
        missing.push_back(dir);
        const std::string::size_type up = dir.rfind('/');
        if (up == std::string::npos)
            break;
        dir.resize(up);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        // A new folder's entry is in its parent: synced, or a crash can lose
        // the folder with the first file in it.
        const std::string parent = it->substr(0, std::max<std::string::size_type>(it->rfind('/'), 1));
        const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return errno;
        const int synced = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS ? 0 : errno;
        ::close(fd);
        if (synced != 0)
            return synced;
    }
    // One made just now is the user's and 0700; one that was there already
    // may be anybody's.
    return CheckPrivateFolder(filePath.substr(0, slash));
}

namespace {

constexpr long LockPollNs = 5'000'000;

// Used only where no thread can be started: it can lose the lock again and
// again to savers that block in the kernel, but it cannot wait past the deadline.
int PollLock(int fd, int how, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        if (::flock(fd, how | LOCK_NB) == 0)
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

// Interrupts a waiter's flock; nothing else in the program uses it.
const int WakeSignal = SIGURG;
extern "C" void WakeLockWaiter(int) {}

void InstallWakeHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = WakeLockWaiter;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;   // no SA_RESTART: the flock returns EINTR
        ::sigaction(WakeSignal, &action, nullptr);
    });
}

// A blocking flock waits in the kernel, which wakes waiters in turn: polling
// could lose the lock again and again to a saver that takes it back at once.
// It runs in a thread so that the caller can stop at the deadline; then the
// thread is woken by a signal until it gives up, and joined, so a wait given
// up on leaves neither a thread nor a descriptor behind.
int WaitForLock(int fd, int how, int waitMs)
{
    if (::flock(fd, how | LOCK_NB) == 0)
        return 0;
    if (errno != EWOULDBLOCK && errno != EINTR)
        return errno;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    InstallWakeHandler();

    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int result = EWOULDBLOCK;
    std::atomic<bool> giveUp{false};
    std::thread waiter;
    try {
        waiter = std::thread([&] {
            int r = EWOULDBLOCK;
            while (!giveUp.load()) {
                if (::flock(fd, how) == 0) {
                    r = 0;
                    break;
                }
                if (errno != EINTR) {
                    r = errno;
                    break;
                }
            }
            const std::lock_guard<std::mutex> guard(mutex);
            result = r;
            finished = true;
            done.notify_one();
        });
    } catch (const std::system_error&) {
        return PollLock(fd, how, deadline);
    }
    std::unique_lock<std::mutex> lock(mutex);
    if (!done.wait_until(lock, deadline, [&] { return finished; })) {
        giveUp = true;
        // Again and again: a signal that lands just before the flock is lost.
        do
            ::pthread_kill(waiter.native_handle(), WakeSignal);
        while (!done.wait_for(lock, std::chrono::milliseconds(10), [&] { return finished; }));
    }
    lock.unlock();
    waiter.join();
    return result;   // 0 when the lock came just as the wait ended: it is held
}

bool Private(const struct stat& st)
{
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// A folder no other user can enter: the session's runtime folder, or one of
// our own under /tmp. One that someone else made first is not used.
std::string PrivateLockFolder()
{
    struct stat st {};
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime && runtime[0] == '/' && ::lstat(runtime, &st) == 0 && Private(st))
        return runtime;
    const std::string own = "/tmp/velarin-" + std::to_string(::geteuid());
    ::mkdir(own.c_str(), 0700);
    if (::lstat(own.c_str(), &st) == 0 && Private(st))
        return own;
    return {};
}

std::string LockPathOf(const struct stat& folder, std::string_view purpose = {})
{
    const std::string place = PrivateLockFolder();
    if (place.empty())
        return {};
    std::string path = place + "/velarin-" + std::to_string(folder.st_dev) + "-" + std::to_string(folder.st_ino);
    if (!purpose.empty())
        path.append("-").append(purpose);
    return path + ".lock";
}

// 0 when locked (held in `held`), EWOULDBLOCK when another copy kept it past
// the wait, any other errno when there is no lock to take.
int LockFolder(const struct stat& folder, std::string_view purpose, TFolderLock::TMode mode, int waitMs,
               TFd& held)
{
    const std::string path = LockPathOf(folder, purpose);
    if (path.empty())
        return ENOLCK;
    TFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600));
    if (!fd.Valid())
        return errno;
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return ENOLCK;
    if (const int error = WaitForLock(fd.Get(), mode == TFolderLock::TMode::Shared ? LOCK_SH : LOCK_EX, waitMs))
        return error;
    held.Reset(fd.Release());
    return 0;
}

} // namespace

std::string SaveLockPath(const std::string& folder)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return {};
    return LockPathOf(st);
}

TFolderLock::TFolderLock(const std::string& folder, std::string_view purpose, TMode mode, int waitMs)
{
    struct stat st {};
    Status = ::stat(folder.c_str(), &st) != 0 ? errno : LockFolder(st, purpose, mode, waitMs, Fd);
}

TFolderLock::TFolderLock(int dirfd, std::string_view purpose, TMode mode, int waitMs)
{
    struct stat st {};
    Status = ::fstat(dirfd, &st) != 0 ? errno : LockFolder(st, purpose, mode, waitMs, Fd);
}

bool TFolderLock::TimedOut() const { return Status == EWOULDBLOCK; }

} // namespace velarin
