#include "core/files/safefile.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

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

TResolvedPath Failed(int error, const char* step) { return {error, step, {}, {}, false}; }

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
            return Failed(EISDIR, "read");
        dir.Reset(::open(parts.Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!dir.Valid())
            return Failed(errno, "open directory");
        char link[PATH_MAX];
        const ssize_t n = ::readlinkat(dir.Get(), parts.Name.c_str(), link, sizeof link);
        if (n < 0) {
            if (errno != EINVAL && errno != ENOENT)
                return Failed(errno, "resolve");
            return {0, {}, std::move(parts.Directory), std::move(parts.Name), false};
        }
        if (static_cast<std::size_t>(n) == sizeof link)
            return Failed(ENAMETOOLONG, "resolve");
        if (const int error = CheckLinkAt(dir.Get(), parts.Name.c_str())) {
            TResolvedPath refused = Failed(error, "resolve");
            refused.UnsafeLink = error == EACCES;
            return refused;
        }
        if (hops == MaxLinkHops)
            return Failed(ELOOP, "resolve");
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

} // namespace velarin
