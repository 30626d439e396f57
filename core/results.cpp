#include "results.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velarin {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// One whole token as a signed 32-bit decimal: optional sign, digits, nothing else.
bool ParseToken(std::string_view token, std::int32_t& value)
{
    if (!token.empty() && token.front() == '+') {
        token.remove_prefix(1);   // from_chars knows no "+"; what follows must be digits
        if (token.empty() || token.front() < '0' || token.front() > '9')
            return false;
    }
    const char* end = token.data() + token.size();
    std::int32_t v = 0;
    const auto [ptr, ec] = std::from_chars(token.data(), end, v);
    if (ec != std::errc{} || ptr != end)
        return false;
    value = v;
    return true;
}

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

int ReadAll(int fd, std::string& out)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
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

struct TReadOutcome {
    int Error = 0;          // 0 when read or when there is no file
    bool Exists = false;
    struct stat Stat {};    // of the file read, when it exists
};

// A missing file is an empty table, not an error: the first save creates it.
TReadOutcome ReadAt(int dirfd, const char* name, TResultsTable& table)
{
    table = {};
    TReadOutcome outcome;
    TFd fd(::openat(dirfd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd.Valid()) {
        if (errno != ENOENT)
            outcome.Error = errno;
        return outcome;
    }
    outcome.Exists = true;
    if (::fstat(fd.Get(), &outcome.Stat) != 0)
        return {errno, true, {}};
    std::string text;
    if (const int error = ReadAll(fd.Get(), text)) {
        outcome.Error = error;
        return outcome;
    }
    table = ParseResults(text);
    return outcome;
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

// Where flock is not supported the save goes ahead unlocked, as it always did.
bool LockDirectory(int dirfd)
{
    for (;;) {
        if (::flock(dirfd, LOCK_EX) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// The new contents go to a file that has no name until it is complete and synced,
// so a kill at any moment leaves either the old file or the new one. Only a kill
// between naming it and the rename (the naming can wait on the journal) leaves the
// temporary name behind; under the lock that name is fixed and the next save
// clears it, so at most one such file ever lingers.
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

    TSaveStatus Write(std::string_view contents, const struct stat* old, bool sync)
    {
        Fd.Reset(::openat(Dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
        const bool anonymous = Fd.Valid();
        if (!anonymous) {
            // Filesystems without unnamed files: a named one, removed on every failure.
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return {false, errno, "create"};
            if (const int error = CreateNamed())
                return {false, error, "create"};
        }
        if (old) {
            // The replacement keeps the old file's owner and mode, as rewriting it in
            // place did; what cannot be copied is no reason to lose the run.
            if (old->st_uid != ::geteuid() || old->st_gid != ::getegid())
                (void)!::fchown(Fd.Get(), old->st_uid, old->st_gid);
            ::fchmod(Fd.Get(), old->st_mode & 07777);
        }
        if (const int error = WriteAll(Fd.Get(), contents))
            return {false, error, "write"};
        if (sync && ::fsync(Fd.Get()) != 0)
            return {false, errno, "sync"};
        if (anonymous) {
            if (const int error = LinkAnonymous())
                return {false, error, "link"};
        }
        if (::close(Fd.Release()) != 0)
            return {false, errno, "write"};   // delayed write errors surface here
        if (::renameat(Dir, TempName.c_str(), Dir, Name.c_str()) != 0)
            return {false, errno, "rename"};
        TempName.clear();
        return {};
    }

private:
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

std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b)
{
    const std::int64_t sum = std::int64_t{a} + b;
    if (sum > INT32_MAX)
        return INT32_MAX;
    if (sum < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(sum);
}

std::string ResultsPathIn(const std::string& directory)
{
    if (directory.empty() || directory.back() == '/')
        return directory + ResultsFileName;
    return directory + "/" + ResultsFileName;
}

std::string ResultsPathBesideExecutable()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return ResultsFileName;
    std::string exe(buffer, static_cast<std::size_t>(n));
    return exe.substr(0, exe.rfind('/') + 1) + ResultsFileName;
}

TResultsTable ParseResults(std::string_view text)
{
    TResultsTable table{};
    std::size_t pos = 0;
    for (auto& slot : table) {
        while (pos < text.size() && IsBlank(text[pos]))
            ++pos;
        if (pos == text.size())
            break;
        const std::size_t start = pos;
        while (pos < text.size() && !IsBlank(text[pos]))
            ++pos;
        if (!ParseToken(text.substr(start, pos - start), slot))
            break;   // the failed slot stays 0 like every slot after it
    }
    return table;
}

std::string FormatResults(const TResultsTable& table)
{
    std::string out;
    out.reserve(ResultSlots * 12);
    for (auto v : table) {
        out += std::to_string(v);
        out += ' ';
    }
    return out;
}

int ReadResultsFile(const std::string& path, TResultsTable& table)
{
    return ReadAt(AT_FDCWD, path.c_str(), table).Error;
}

TResultsTable LoadResults(const std::string& path)
{
    TResultsTable table{};
    if (ReadResultsFile(path, table) != 0)
        return {};
    return table;
}

TResultsTable MergeRun(TResultsTable table, int kind, std::int32_t hits, std::int32_t cards)
{
    if (kind < 0 || kind >= ResultSlots / 4)
        return table;
    table[Slot(kind, LastHits)] = hits;
    table[Slot(kind, LastCards)] = cards;
    table[Slot(kind, TotalHits)] = SaturatingAdd(table[Slot(kind, TotalHits)], hits);
    table[Slot(kind, TotalCards)] = SaturatingAdd(table[Slot(kind, TotalCards)], cards);
    return table;
}

TSaveStatus SaveRun(const std::string& path, int kind, std::int32_t hits, std::int32_t cards,
                    TSaveOptions options)
{
    if (kind < 0 || kind >= ResultSlots / 4)
        return {false, EINVAL, "kind"};
    const TPathParts parts = SplitPath(path);
    if (parts.Name.empty())
        return {false, EISDIR, "read"};

    // The directory itself carries the lock: no second file is left beside the program.
    TFd dir(::open(parts.Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.Valid())
        return {false, errno, "open directory"};
    const bool locked = LockDirectory(dir.Get());

    TResultsTable table{};
    const TReadOutcome read = ReadAt(dir.Get(), parts.Name.c_str(), table);
    if (read.Error != 0)
        return {false, read.Error, "read"};   // never replace totals we could not see
    // Replacing goes by the directory's permission; the file's own must still
    // hold, as it would for a rewrite in place: a file the user may not write
    // (write-protected, or someone else's) is left as it is.
    if (read.Exists && ::faccessat(dir.Get(), parts.Name.c_str(), W_OK, AT_EACCESS) != 0)
        return {false, errno, "write"};

    TReplacement replacement(dir.Get(), parts.Name, locked);
    TSaveStatus status = replacement.Write(FormatResults(MergeRun(table, kind, hits, cards)),
                                           read.Exists ? &read.Stat : nullptr, options.Sync);
    if (status.Ok && options.Sync)
        ::fsync(dir.Get());   // the rename is done; a directory that cannot sync keeps it anyway
    return status;
}

} // namespace velarin
