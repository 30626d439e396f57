// The journal's file itself, before SQLite is let near it: where the links
// lead, that it and SQLite's files beside it are regular files of the
// user's, which file it is (TFileId), and setting a damaged one aside under a
// dated name, copies taking turns in the folder. Kept apart from SQLite so
// that the rules about files read in one place, for the writer and the readers.
// Where the journal lives, and its clock, too.
#include "core/journal/journalinternal.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files/privatefolder.h"
#include "core/files/safefile.h"

namespace velarin::journal_detail {

namespace {

// SQLite's own files beside the journal (-journal, -wal, -shm), where present,
// must be regular files of the user's before SQLite opens them: it would wait
// for good on a pipe, and would write the answers into another user's file.
// They are looked at, not opened. A writer makes its own file that an earlier
// read-only use left without write permission writable again: otherwise every
// answer would fail on it for good.
TJournalStatus CheckSideFiles(const std::string& path, bool writer, bool& quiet)
{
    quiet = true;
    for (const std::string suffix : {"-journal", "-wal", "-shm"}) {
        const std::string side = path + suffix;
        struct stat st {};
        if (::lstat(side.c_str(), &st) != 0) {
            if (errno == ENOENT)
                continue;
            return FailAt(side, TJournalFailure::SystemError, errno, "stat");
        }
        if (suffix != "-shm")
            quiet = false;
        if (!S_ISREG(st.st_mode))
            return FailAt(side, TJournalFailure::NotRegularFile, S_ISDIR(st.st_mode) ? EISDIR : 0);
        if (st.st_uid != ::geteuid())
            return FailAt(side, TJournalFailure::NotOwnFile);
        if (!writer || (st.st_mode & (S_IRUSR | S_IWUSR)) == (S_IRUSR | S_IWUSR))
            continue;
        const int fd = ::open(side.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
        struct stat opened {};
        int error = fd < 0 ? errno : 0;
        if (fd >= 0) {
            // Still the file looked at; the user's own, so its mode is theirs to mend.
            if (::fstat(fd, &opened) != 0)
                error = errno;
            else if (opened.st_dev != st.st_dev || opened.st_ino != st.st_ino)
                error = EAGAIN;
            else if (::fchmod(fd, (opened.st_mode & 07777) | S_IRUSR | S_IWUSR) != 0)
                error = errno;
            ::close(fd);
        }
        if (error != 0)
            return FailAt(side, TJournalFailure::SystemError, error == EAGAIN ? EACCES : error, "chmod");
    }
    return {};
}

} // namespace

// Where the journal really is, and whether it is a regular file, without
// waiting on anything: a pipe or a device is opened non-blocking and never
// read; SQLite's files beside it as CheckSideFiles wants them. With `create`
// (the writer), a missing file is made, mode 0600; with `privateFolder`, the
// folder must pass CheckPrivateFolder first.
TFileCheck CheckFile(const std::string& path, bool create, bool privateFolder)
{
    TFileCheck check;
    if (privateFolder) {
        const auto slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        if (const int error = CheckPrivateFolder(folder); error != 0) {
            check.Status = error == FolderNotPrivate ? FailAt(folder, TJournalFailure::SharedFolder)
                                                        : FailAt(path, TJournalFailure::SystemError, error, "folder");
            return check;
        }
    }
    const TResolvedPath resolved = ResolveFilePath(path);
    if (resolved.Error != 0) {
        check.Status = Fail(TJournalFailure::SystemError, resolved.Error, resolved.Step);
        check.Status.Path = path;
        return check;
    }
    check.Path = resolved.Directory + "/" + resolved.Name;
    check.Status.Path = check.Path;
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = ::open(check.Path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT && create) {
            fd = ::open(check.Path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0 && errno == EEXIST)
                continue;   // another copy made it just now
        }
        if (fd < 0) {
            const int error = errno;
            if (error == ENOENT) {
                check.Status = Fail(TJournalFailure::Missing);
            } else if (error == ELOOP) {
                // A link put there since it was resolved: not followed now.
                check.Status = Fail(TJournalFailure::NotRegularFile, 0, "link");
            } else {
                check.Status = Fail(TJournalFailure::SystemError, error, "open");
            }
            check.Status.Path = check.Path;
            return check;
        }
        struct stat& st = check.Seen;
        const int statResult = ::fstat(fd, &st);
        const int statError = errno;
        ::close(fd);
        if (statResult != 0) {
            check.Status = Fail(TJournalFailure::SystemError, statError, "stat");
        } else if (!S_ISREG(st.st_mode)) {
            check.Status = Fail(TJournalFailure::NotRegularFile, S_ISDIR(st.st_mode) ? EISDIR : 0);
        } else {
            check.Status = CheckSideFiles(check.Path, create, check.Quiet);
            check.Exists = check.Status.Ok;
            if (!check.Exists)
                return check;   // Path names the side file
        }
        check.Status.Path = check.Path;
        return check;
    }
    check.Status = Fail(TJournalFailure::SystemError, EEXIST, "create");
    check.Status.Path = check.Path;
    return check;
}

TFileId IdOf(const struct stat& st) { return {st.st_dev, st.st_ino}; }

namespace {
std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, std::max<std::size_t>(slash, 1));
}
} // namespace

TFolderTurn::TFolderTurn(const std::string& path, bool alone, int waitMs)
    : Lock(FolderOf(path), "journal", alone ? TFolderLock::TMode::Alone : TFolderLock::TMode::Shared, waitMs)
{
}

int SetAside(const std::string& path, TFileId inspected, int waitMs, std::string& newName)
{
    newName.clear();
    const TFolderTurn turn(path, true, waitMs);
    if (turn.TimedOut())
        return EWOULDBLOCK;
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0)
        return errno == ENOENT ? 0 : errno;
    const bool link = S_ISLNK(entry.st_mode);
    struct stat file = entry;
    if (link && ::stat(path.c_str(), &file) != 0)
        return errno == ENOENT ? 0 : errno;
    if (IdOf(file) != inspected)
        return 0;
    // Another user's file (or link) is theirs to mend, not ours to move.
    if (entry.st_uid != ::geteuid())
        return EPERM;
    // The side files that belong with it are the ones beside it now, while it
    // is still at the path: once it is moved, another copy may begin a new
    // journal there, side files and all, and those are not to go with it.
    const char* const suffixes[] = {"-wal", "-shm"};
    std::optional<TFileId> sides[2];
    if (!link)
        for (int i = 0; i < 2; ++i)
            if (struct stat side {}; ::lstat((path + suffixes[i]).c_str(), &side) == 0 && S_ISREG(side.st_mode))
                sides[i] = IdOf(side);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = DatedName(path, "damaged", std::time(nullptr), attempt);
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) != 0) {
            if (errno == EEXIST)
                continue;
            return errno == ENOENT ? 0 : errno;   // gone meanwhile: not ours to move
        }
        // Between the look and the rename another copy may have put its own
        // journal there: that one goes back.
        struct stat moved {};
        if (::lstat(candidate.c_str(), &moved) != 0 || IdOf(moved) != IdOf(entry)) {
            ::renameat2(AT_FDCWD, candidate.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
            return 0;
        }
        for (int i = 0; i < 2; ++i) {
            if (!sides[i])
                continue;
            const std::string from = path + suffixes[i], to = candidate + suffixes[i];
            if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
                continue;
            struct stat side {};
            if (::lstat(to.c_str(), &side) != 0 || IdOf(side) != *sides[i])
                ::renameat2(AT_FDCWD, to.c_str(), AT_FDCWD, from.c_str(), RENAME_NOREPLACE);
        }
        newName = candidate;
        return 0;
    }
    return EEXIST;
}

} // namespace velarin::journal_detail

namespace velarin {

std::string JournalPathBeside(const std::string& resultsPath)
{
    const auto slash = resultsPath.rfind('/');
    if (slash == std::string::npos)
        return JournalFileName;
    return resultsPath.substr(0, slash + 1) + JournalFileName;
}

std::int64_t JournalNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace velarin
