#include "core/journal/journal.h"
#include "core/journal/journalread.h"


#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <algorithm>
#include <future>
#include <map>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <string_view>
#include <system_error>
#include <utility>
#include <thread>
#include <unordered_map>
#include <unistd.h>
#include <vector>

#include "core/results/results.h"
#include "core/results/resultslocation.h"
#include "core/results/safereplace.h"

#ifndef VELARIN_VERSION
#define VELARIN_VERSION ""
#endif

namespace velarin {

namespace {

TJournalStatus Fail(TJournalFailure failure, int error = 0, std::string detail = {})
{
    TJournalStatus s;
    s.Ok = false;
    s.Failure = failure;
    s.Error = error;
    s.Detail = std::move(detail);
    return s;
}

// SQLite's result sorted into our reasons; the errno behind an I/O error is
// SQLite's last one.
TJournalStatus FromSqlite(sqlite3* db, int code, const char* what)
{
    const int primary = code & 0xff;
    std::string detail = what ? what : ::sqlite3_errstr(code);
    // A write cut off (a migration killed halfway) left its rollback file:
    // only a connection that may write plays it back, as the next answer does.
    if (code == SQLITE_READONLY_ROLLBACK)
        return Fail(TJournalFailure::Interrupted, 0, detail);
    switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Fail(TJournalFailure::InUse, 0, detail);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return Fail(TJournalFailure::Damaged, 0, detail);
    default: break;
    }
    int error = db ? ::sqlite3_system_errno(db) : 0;
    if (error == 0) {
        if (primary == SQLITE_FULL)
            error = ENOSPC;
        else if (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM)
            error = EACCES;
        else if (primary == SQLITE_NOMEM)
            error = ENOMEM;
        else if (primary == SQLITE_IOERR)
            error = EIO;
    }
    return Fail(TJournalFailure::SystemError, error, detail);
}

// SQLite does not keep the errno of a failed write to its log file, so a
// failed write is explained by looking at what limits writing there: the
// process's file-size limit and the free space of the folder.
int WriteFailureCause(const std::string& path, int fallback)
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        for (const char* suffix : {"", "-wal", "-journal"}) {
            struct stat st {};
            // The next write adds a page or two; 64 KiB covers any page size in use.
            if (::stat((path + suffix).c_str(), &st) == 0
                && static_cast<rlim_t>(st.st_size) + 65536 >= limit.rlim_cur)
                return EFBIG;
        }
    }
    const auto slash = path.rfind('/');
    struct statvfs fs {};
    if (::statvfs(slash == std::string::npos ? "." : path.substr(0, slash + 1).c_str(), &fs) == 0
        && static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < 1024 * 1024)
        return ENOSPC;
    return fallback;
}

TJournalStatus FromException(sqlite3* db, const TSqliteError& e)
{
    return FromSqlite(db, e.Code(), e.what());
}

// SQLite names the database in whatever refuses a write, though it may be the
// write-ahead log or its index beside it: the first of the journal's files
// the user may not write, or the journal itself.
std::string RefusingFile(const std::string& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string file = path + suffix;
        if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
            return file;
    }
    return path;
}

// A failed open or write of the journal at `path` (after links) in the user's
// words: the cause of a failed write (size limit, full disk) and the file that
// refused. The same for the first open, which writes the tables, as for an answer.
TJournalStatus WritingFailure(sqlite3* db, const TSqliteError& e, const std::string& path)
{
    TJournalStatus status = FromException(db, e);
    status.Path = path;
    if (status.Failure != TJournalFailure::SystemError)
        return status;
    const int primary = e.Primary();
    if (primary == SQLITE_IOERR || primary == SQLITE_FULL)
        status.Error = WriteFailureCause(path, status.Error);
    if (status.Error == EACCES || status.Error == EPERM || status.Error == EROFS)
        status.Path = RefusingFile(path);
    return status;
}

struct TFileCheck {
    TJournalStatus Status;
    std::string Path;   // where the links led
    bool Exists = false;
    // Neither a write-ahead log nor a rollback journal beside it: no connection
    // has the journal open, and the file alone holds every committed answer.
    bool Quiet = false;
    struct stat Seen {};   // the file as it was looked at
    bool AsItStands = false;   // a reader's: ReadAsItStands
};

TJournalStatus FailAt(const std::string& path, TJournalFailure failure, int error = 0, std::string detail = {})
{
    TJournalStatus status = Fail(failure, error, std::move(detail));
    status.Path = path;
    return status;
}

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

// Where the journal really is, and whether it is a regular file, without
// waiting on anything: a pipe or a device is opened non-blocking and never
// read; SQLite's files beside it as CheckSideFiles wants them. With `create`
// (the writer), a missing file is made, mode 0600; with `privateFolder`, the
// folder must pass CheckPrivateFolder first.
TFileCheck CheckFile(const std::string& path, bool create, bool privateFolder = false)
{
    TFileCheck check;
    if (privateFolder) {
        const auto slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        if (const int error = CheckPrivateFolder(folder); error != 0) {
            check.Status = error == ResultsFolderShared ? FailAt(folder, TJournalFailure::SharedFolder)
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

int UserVersion(TSqliteDb& db) { return static_cast<int>(db.QueryInt("PRAGMA user_version")); }

bool QuickCheckPasses(TSqliteDb& db)
{
    TSqliteStatement check(db, "PRAGMA quick_check");
    return check.Step() && check.Text(0) == "ok" && !check.Step();
}

// The checks every opening makes, reading or writing: a database, not newer
// than ours, and, with `wholeFile`, sound. An empty (new) file passes with
// version 0. The writer leaves out the scan of the whole file, which would
// hold up the answer: SQLite reports the damage it meets while writing.
TJournalStatus Inspect(TSqliteDb& db, int& version, bool wholeFile = true)
{
    try {
        version = UserVersion(db);
        if (version > JournalVersion)
            return Fail(TJournalFailure::Newer, 0, "user_version " + std::to_string(version));
        // No release of the program writes a version below 1 into a journal.
        if (version < 0)
            return Fail(TJournalFailure::Damaged, 0, "not a journal: user_version " + std::to_string(version));
        if (wholeFile && !QuickCheckPasses(db))
            return Fail(TJournalFailure::Damaged, 0, "quick_check");
    } catch (const TSqliteError& e) {
        return FromException(db.Handle(), e);
    }
    return {};
}

// The columns each version's tables must have, with their place in the
// table's primary key (0: not in it): a key missing would let a run or an
// answer be there twice.
struct TRequiredColumn {
    const char* Table;
    const char* Name;
    int Key;
    int Since;   // the version that added it
};
constexpr TRequiredColumn RequiredColumns[] = {
    {"runs", "id", 1, 1},          {"runs", "kind", 0, 1},       {"runs", "started_ms", 0, 1},
    {"runs", "ended_ms", 0, 1},    {"runs", "saved", 0, 1},      {"runs", "start_ms", 0, 2},
    {"runs", "pid", 0, 2},         {"runs", "planned", 0, 3},    {"runs", "source", 0, 3},
    {"runs", "feedback", 0, 3},    {"runs", "completed", 0, 3},  {"runs", "continued", 0, 4},
    {"answers", "run", 1, 1},
    {"answers", "number", 2, 1},
    {"answers", "at_ms", 0, 1},    {"answers", "chosen", 0, 1},  {"answers", "drawn", 0, 1},
    {"answers", "think_ms", 0, 1}, {"meta", "key", 1, 1},        {"meta", "value", 0, 1},
};

// What is wrong with the tables of a journal of `version` (1 and up), or
// nothing. Throws TSqliteError on a failed read.
std::string SchemaFault(TSqliteDb& db, int version)
{
    TSqliteStatement columns(db, "SELECT name, pk FROM pragma_table_info(?)");
    for (const char* table : {"runs", "answers", "meta"}) {
        std::map<std::string, int> found;
        columns.Reset();
        columns.Bind(1, std::string(table));
        while (columns.Step())
            found[columns.Text(0)] = columns.Int(1);
        if (found.empty())
            return std::string("no table ") + table;
        int keys = 0;
        for (const TRequiredColumn& c : RequiredColumns) {
            if (c.Table != std::string_view(table) || c.Since > version)
                continue;
            const auto it = found.find(c.Name);
            if (it == found.end())
                return std::string("no column ") + table + "." + c.Name;
            if (it->second != c.Key)
                return std::string("the key of ") + table + " is not as made";
            keys += c.Key != 0;
        }
        if (std::count_if(found.begin(), found.end(), [](const auto& f) { return f.second != 0; }) != keys)
            return std::string("the key of ") + table + " is not as made";
    }
    // The writer takes a new run's id from the row SQLite numbers, so runs.id
    // must be that number (INTEGER PRIMARY KEY): any other key leaves the id
    // NULL, and the run's answers name no run. A rowid table keeps such a key
    // in an index of its own, and so does a table without rowid. The readers
    // count answers in the order the file keeps them, run after run: answers
    // is kept in the order of its key, a table without rowid.
    TSqliteStatement keyIndexes(db, "SELECT count(*) FROM pragma_index_list('runs') WHERE origin = 'pk'");
    if (!keyIndexes.Step() || keyIndexes.Int64(0) != 0)
        return "the key of runs is not the row's number";
    TSqliteStatement withoutRowid(db, "SELECT wr FROM pragma_table_list('answers')");
    if (!withoutRowid.Step() || withoutRowid.Int64(0) != 1)
        return "answers has a rowid";
    return {};
}

// The steps from each version to the next, run in order in the transaction
// that holds the write lock: step i takes version i + 1 to i + 2.
constexpr const char* Migrations[] = {
    // Which start of the program wrote a run; unknown (NULL) for the runs before.
    "ALTER TABLE runs ADD COLUMN start_ms INTEGER; ALTER TABLE runs ADD COLUMN pid INTEGER;",
    // Tests: none before, so every run is an exercise's (NULL, the clock's 0, NULL, NULL).
    "ALTER TABLE runs ADD COLUMN planned INTEGER; ALTER TABLE runs ADD COLUMN source INTEGER NOT NULL DEFAULT 0; "
    "ALTER TABLE runs ADD COLUMN feedback INTEGER; ALTER TABLE runs ADD COLUMN completed INTEGER;",
    // Which test went on from an earlier file: not known before (NULL). The
    // tests begun are counted from here on, starting from the tests there
    // are: one deleted before now cannot be told.
    "ALTER TABLE runs ADD COLUMN continued INTEGER; "
    "INSERT OR REPLACE INTO meta(key, value) SELECT 'tests_begun.' || kind || '.' || planned, count(*) FROM runs "
    "WHERE typeof(kind) = 'integer' AND typeof(planned) = 'integer' GROUP BY kind, planned;",
};
static_assert(std::size(Migrations) == JournalVersion - 1, "a step to every version");

// Which file: the same (device, inode) is the same file for as long as
// someone holds it open, as SQLite holds the journal it writes.
struct TFileId {
    dev_t Dev = 0;
    ino_t Ino = 0;
    bool operator==(const TFileId&) const = default;
};

TFileId IdOf(const struct stat& st) { return {st.st_dev, st.st_ino}; }

// Moves the damaged journal `inspected` out of the way, never over an earlier
// one: the entry `path` itself is renamed in its own folder (a link as a link,
// its target left where it is), and only while it still leads to that very
// file and is the user's. Returns 0 with `newName` empty when the entry holds
// something else by now (another copy has set it aside already, or replaced
// it): there is nothing of ours to move. A regular file's write-ahead log and
// index go with it: left behind they would be replayed into the new journal.
// Copies setting aside in one folder take turns: between one copy's look at
// the entry and its rename, another's rename and its new journal could slip
// in, and that new journal would be moved aside instead of the damaged file.
// The turn is a lock beside the save's, in a place of the user's own that no
// other user can open (a lock on the folder itself anyone who may read the
// folder could hold, and stop every answer). Setting aside holds it alone, for
// two renames; opening a journal shares it, so opening waits for no other
// opening, only for a rename under way. It is waited for at most `waitMs`.
// Where there is no such place the copies go on without turns, as the checks
// after the rename still keep a moved journal from staying aside for good.
class TFolderTurn {
public:
    TFolderTurn(const std::string& path, bool alone, int waitMs)
    {
        const auto slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : path.substr(0, std::max<std::size_t>(slash, 1));
        TimedOut = TakeFolderTurn(folder, "journal", !alone, waitMs, Fd) == EWOULDBLOCK;
    }
    ~TFolderTurn()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    TFolderTurn(const TFolderTurn&) = delete;
    TFolderTurn& operator=(const TFolderTurn&) = delete;

    bool TimedOut = false;

private:
    int Fd = -1;
};

int SetAside(const std::string& path, TFileId inspected, int waitMs, std::string& newName)
{
    newName.clear();
    const TFolderTurn turn(path, true, waitMs);
    if (turn.TimedOut)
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

} // namespace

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

namespace {

// The journal's path as an SQLite file name URI with `query` added.
std::string FileUri(const std::string& path, const char* query)
{
    std::string uri = "file:";
    for (const unsigned char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.'
            || c == '-' || c == '_') {
            uri += static_cast<char>(c);
        } else {
            static const char hex[] = "0123456789ABCDEF";
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?" + query;
}

// Whether the journal is read as it stands (SQLite's immutable=1: no log, no
// index, no lock, nothing created beside it). Only a `quiet` journal, one
// without a log, has every committed answer in the file itself, and only
// where no copy of this user's can open it meanwhile: another copy's writer
// would add a log and then copy it into the file (a checkpoint), rewriting
// pages under the read. Those are a folder the user may not write to, where
// no writer of theirs can make its log, and another user's file, where the
// log and index a reader made would be this user's and stop its owner's
// writer. Anywhere else the journal is read through its log and locks, whose
// files SQLite makes beside it when they are missing.
bool ReadAsItStands(const TFileCheck& check)
{
    if (!check.Quiet)
        return false;
    if (check.Seen.st_uid != ::geteuid())
        return true;
    const auto slash = check.Path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : check.Path.substr(0, std::max<std::size_t>(slash, 1));
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0;
}

// Whether the file read as it stands was written meanwhile (by its owner,
// or by someone who may write the folder after all): then what was read
// may be torn, and it is no verdict on the file. Its log or rollback file
// beside it now, or any change to the file itself, says so.
bool WrittenSince(const TFileCheck& check)
{
    struct stat now {};
    if (::lstat(check.Path.c_str(), &now) != 0)
        return true;
    const struct stat& seen = check.Seen;
    if (now.st_dev != seen.st_dev || now.st_ino != seen.st_ino || now.st_size != seen.st_size
        || now.st_mtim.tv_sec != seen.st_mtim.tv_sec || now.st_mtim.tv_nsec != seen.st_mtim.tv_nsec
        || now.st_ctim.tv_sec != seen.st_ctim.tv_sec || now.st_ctim.tv_nsec != seen.st_ctim.tv_nsec)
        return true;
    struct stat side {};
    return ::lstat((check.Path + "-wal").c_str(), &side) == 0 || ::lstat((check.Path + "-journal").c_str(), &side) == 0;
}

TJournalStatus WrittenDuringTheRead(const TFileCheck& check)
{
    return FailAt(check.Path, TJournalFailure::InUse, 0, "written while it was read");
}

// Read-only, a link at the last step not followed (CheckFile has resolved
// them), and read as it stands where ReadAsItStands says so. A reader's
// connection is used by one thread at a time, so SQLite's lock around each
// call is left out: it costs a read of a million answers about a quarter
// more CPU.
TSqliteDb OpenReadOnly(const TFileCheck& check, int busyWaitMs)
{
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
    TSqliteDb db = check.AsItStands
                       ? TSqliteDb(FileUri(check.Path, "immutable=1"), flags | SQLITE_OPEN_URI, busyWaitMs)
                       : TSqliteDb(check.Path, flags, busyWaitMs);
    // Copied page by page, never mapped: a file cut short while it is read
    // is then a read error, where a mapped page past its new end would kill
    // the program (SIGBUS).
    db.Exec("PRAGMA mmap_size = 0");
    return db;
}

// Inspect's checks, and that the database is ours: an empty file passes, a
// database of somebody else's does not. quick_check only with `wholeFile`.
TJournalStatus CheckForReading(TSqliteDb& db, bool wholeFile)
{
    int version = 0;
    TJournalStatus status = Inspect(db, version, wholeFile);
    if (!status.Ok)
        return status;
    try {
        if (version == 0 && db.QueryInt("SELECT count(*) FROM sqlite_master") != 0)
            return Fail(TJournalFailure::Damaged, 0, "not a journal");
        if (version > 0)
            if (std::string fault = SchemaFault(db, version); !fault.empty())
                return Fail(TJournalFailure::Damaged, 0, std::move(fault));
    } catch (const TSqliteError& e) {
        return FromException(db.Handle(), e);
    }
    return status;
}

// The journal that CheckFile found opened read-only, and checked; quick_check
// only with `wholeFile`.
TJournalReader OpenCheckedFile(const TFileCheck& check, int busyWaitMs, bool wholeFile)
{
    TJournalReader reader;
    try {
        TSqliteDb db = OpenReadOnly(check, busyWaitMs);
        TJournalStatus status = CheckForReading(db, wholeFile);
        status.Path = check.Path;
        reader.Status = status;
        if (status.Ok) {
            // The pages the check kept are let go: what is read next comes
            // from the file as it is then, so a file cut short meanwhile is
            // a read error, not answers the file no longer holds.
            db.Exec("PRAGMA shrink_memory");
            reader.Db.emplace(std::move(db));
        }
    } catch (const TSqliteError& e) {
        reader.Status = FromException(nullptr, e);
        reader.Status.Path = check.Path;
    }
    return reader;
}

// quick_check alone, on a connection of its own that lives and dies here.
TJournalStatus QuickCheckAlone(const TFileCheck& check, int busyWaitMs)
{
    TJournalStatus status;
    try {
        TSqliteDb db = OpenReadOnly(check, busyWaitMs);
        try {
            if (!QuickCheckPasses(db))
                status = Fail(TJournalFailure::Damaged, 0, "quick_check");
        } catch (const TSqliteError& e) {
            status = FromException(db.Handle(), e);
        }
    } catch (const TSqliteError& e) {
        status = FromException(nullptr, e);
    }
    status.Path = check.Path;
    return status;
}

} // namespace

TJournalReader OpenJournalForReading(const std::string& path, int busyWaitMs)
{
    TFileCheck check = CheckFile(path, false);
    if (!check.Exists) {
        TJournalReader reader;
        reader.Status = check.Status;
        return reader;
    }
    check.AsItStands = ReadAsItStands(check);
    TJournalReader reader = OpenCheckedFile(check, busyWaitMs, true);
    // What the caller reads next is the caller's: only the checks are vouched for here.
    if (check.AsItStands && WrittenSince(check)) {
        reader.Db.reset();
        reader.Status = WrittenDuringTheRead(check);
    }
    return reader;
}

TJournalStatus ReadCheckedJournal(const std::string& path, const std::function<void(TSqliteDb&)>& read,
                                  int busyWaitMs)
{
    TFileCheck check = CheckFile(path, false);
    if (!check.Exists)
        return check.Status;
    check.AsItStands = ReadAsItStands(check);
    // The quick checks first, on the read's own connection: the read starts
    // only on a database of ours, of this version or older.
    TJournalReader reader = OpenCheckedFile(check, busyWaitMs, false);
    if (!reader.Db) {
        if (check.AsItStands && WrittenSince(check))
            return WrittenDuringTheRead(check);
        return reader.Status;
    }
    // quick_check reads the whole file and takes as long as reading every
    // answer: on a connection and a thread of its own, beside the read, the
    // two take the time of one (a million answers: about 100 ms less with a
    // core free for the check).
    std::future<TJournalStatus> checking;
    std::optional<TJournalStatus> checked;
    try {
        checking = std::async(std::launch::async, QuickCheckAlone, std::cref(check), busyWaitMs);
    } catch (const std::system_error&) {
        // No thread to be had: the check here, before the read.
        checked = QuickCheckAlone(check, busyWaitMs);
    }
    // The read's own fault, kept until the check has had its say.
    std::optional<TJournalStatus> readFailure;
    if (!checked || checked->Ok) {
        try {
            read(*reader.Db);
        } catch (const TSqliteError& e) {
            readFailure = Fail(e.Primary() == SQLITE_BUSY ? TJournalFailure::InUse : TJournalFailure::Damaged, 0,
                               e.what());
            readFailure->Path = reader.Status.Path;
        }
    }
    if (checking.valid())
        checked = checking.get();
    // Neither damage nor answers seen in a file that changed under the read.
    if (check.AsItStands && WrittenSince(check))
        return WrittenDuringTheRead(check);
    if (checked && !checked->Ok)
        return *checked;
    return readFailure ? *readFailure : reader.Status;
}

const std::string& SoundRunSql(int version)
{
    static const std::string kind = "typeof(kind) = 'integer' AND kind BETWEEN 0 AND "
                                    + std::to_string(ExerciseKindCount - 1);
    // An exercise's run has no plan, no feedback mode and no way of ending
    // but its end; a test has a plan the journal can hold, a feedback mode
    // and an ending only with an end. Its answers past the plan are the
    // answers' readers' to leave out: a seek into the answers for every test
    // here would cost a journal of a million answers in tests of 25 about a
    // third of a second.
    static const std::string tests = kind
        + " AND source IN (0, 1)"
          " AND CASE WHEN planned IS NULL THEN feedback IS NULL AND completed IS NULL"
          " ELSE typeof(planned) = 'integer' AND planned BETWEEN 1 AND " + std::to_string(JournalMaxPlanned)
        + " AND feedback IN (0, 1) AND (completed IS NULL OR (completed IN (0, 1) AND ended_ms IS NOT NULL)) END";
    // A test that went on from an earlier file planned only what remained:
    // the cards before and after together are a test the journal can hold.
    static const std::string continued = tests
        + " AND CASE WHEN planned IS NULL THEN continued IS NULL"
          " ELSE continued IS NULL OR (typeof(continued) = 'integer' AND continued BETWEEN 0 AND "
        + std::to_string(JournalMaxPlanned) + " - planned) END";
    return version >= 4 ? continued : version >= 3 ? tests : kind;
}

namespace {

// A cell's integer, or nothing when it holds no integer.
using TIntegerCell = std::optional<std::int64_t>;

bool SoundAnswerCells(TIntegerCell number, TIntegerCell chosen, TIntegerCell drawn, TExerciseKind kind)
{
    const auto option = [&](TIntegerCell c) { return c && *c >= 0 && *c < KindInfo(kind).Options; };
    return number && *number > 0 && option(chosen) && option(drawn);
}

TIntegerCell IntegerCell(const TSqliteStatement& q, int column)
{
    return q.IsInteger(column) ? TIntegerCell(q.Int64(column)) : std::nullopt;
}

TIntegerCell IntegerCell(sqlite3_value* v)
{
    return ::sqlite3_value_type(v) == SQLITE_INTEGER ? TIntegerCell(::sqlite3_value_int64(v)) : std::nullopt;
}

} // namespace

bool SoundAnswer(const TSqliteStatement& q, int number, int chosen, int drawn, TExerciseKind kind)
{
    return SoundAnswerCells(IntegerCell(q, number), IntegerCell(q, chosen), IntegerCell(q, drawn), kind);
}

bool SoundAnswer(sqlite3_value* number, sqlite3_value* chosen, sqlite3_value* drawn, TExerciseKind kind)
{
    return SoundAnswerCells(IntegerCell(number), IntegerCell(chosen), IntegerCell(drawn), kind);
}

TJournalTotals ReadJournalTotals(TSqliteDb& db)
{
    TJournalTotals totals {};
    // The kind of every sound run, then every answer once, in the order the
    // file holds them (a join that seeks each run's answers costs twice as much).
    struct TRunKind {
        TExerciseKind Kind;
        std::int64_t Planned;   // a test's cards; 0 for an exercise's run
    };
    std::unordered_map<std::int64_t, TRunKind> kinds;
    const int version = UserVersion(db);
    const std::string runs = std::string("SELECT id, kind, ") + (version >= 3 ? "planned" : "NULL")
                             + " FROM runs WHERE " + SoundRunSql(version);
    TSqliteStatement run(db, runs.c_str());
    while (run.Step())
        kinds.emplace(run.Int64(0), TRunKind{static_cast<TExerciseKind>(run.Int(1)), run.Int64(2)});
    TSqliteStatement answer(db, "SELECT run, number, chosen, drawn FROM answers");
    std::int64_t lastRun = 0;
    const TRunKind* kind = nullptr;
    while (answer.Step()) {
        if (!answer.IsInteger(0))
            continue;
        // Answers come run by run: one lookup a run.
        if (const std::int64_t id = answer.Int64(0); !kind || id != lastRun) {
            const auto found = kinds.find(id);
            kind = found == kinds.end() ? nullptr : &found->second;
            lastRun = id;
            if (!kind)
                continue;
        }
        if (!kind || !SoundAnswer(answer, 1, 2, 3, kind->Kind) || (kind->Planned && answer.Int64(1) > kind->Planned))
            continue;
        TKindTotals& t = totals[static_cast<std::size_t>(kind->Kind)];
        ++t.Answers;
        t.Hits += answer.Int64(2) == answer.Int64(3);
    }
    return totals;
}

TJournalTotalsRead ReadJournalTotals(const std::string& path)
{
    TJournalTotalsRead out;
    out.Status = ReadCheckedJournal(path, [&out](TSqliteDb& db) { out.Totals = ReadJournalTotals(db); });
    if (!out.Status.Ok)
        out.Totals = {};
    return out;
}

// ---------------------------------------------------------------------------

namespace {

struct TAnswerRow {
    std::int32_t Number;
    std::int64_t AtMs;
    std::int32_t Chosen;
    std::int32_t Drawn;
    std::int64_t ThinkMs;
};

struct TRunState {
    TExerciseKind Kind;
    std::optional<TJournalTest> Test;   // on every row the run is written as
    std::optional<bool> Completed;      // a test's, once ended
    std::int64_t DbId = 0;          // 0 until its row is written
    std::int32_t Answers = 0;       // numbered so far
    // Answers written into an earlier file than the one open: in this one the
    // run is a row of its own, its answers numbered from 1 again.
    std::int32_t Elsewhere = 0;
    std::vector<TAnswerRow> Waiting;
    bool EndWaiting = false;
    std::int64_t EndedMs = 0;
    bool Saved = false;
    // "Rezult.rzt" is being written with it (saved 2) until EndTest says how
    // that went: a run left so had its program stop during the save.
    bool SaveUnderway = false;
    bool Ended = false;
};

} // namespace

struct TJournal::TImpl {
    std::string Path;
    TJournalOptions Options;
    std::optional<TSqliteDb> Db;
    std::optional<TSqliteStatement> InsertRun, InsertAnswer, UpdateEnd, CountTest;
    std::optional<TSqliteTransaction::TPrepared> WriteTransaction;
    std::map<TRunId, TRunState> Runs;
    TRunId NextRun = 1;
    bool NewerSeen = false;   // a newer journal is left alone for the rest of the process
    // A failure opening the journal that the next click would only meet again
    // (a damaged file that cannot be set aside, a folder not writable, …):
    // kept until a run begins or the journal is flushed, and not retried before.
    std::optional<TJournalStatus> Unusable;
    TFileId Opened;     // the file Db is on
    TFileId RunsFile;   // the file the runs' DbIds belong to
    // This start of the program, on every run it writes: the program makes
    // its one writer once, and a kind's counters live as long as the process.
    const std::int64_t StartMs = JournalNowMs();
    const std::int64_t Pid = ::getpid();

    TJournalStatus Open(int waitMs);
    TJournalStatus OpenOnce(int waitMs, bool& damaged, TFileId& inspected);
    TJournalStatus OpenFile(int waitMs, bool& damaged, TFileId& inspected, bool& replaced);
    std::string LayOut(TSqliteDb& db, int& version);
    void WriteNewJournal(TSqliteDb& db);
    void StartWriting(TSqliteDb&& db);
    TJournalStatus Replace(TJournalStatus why, TFileId damaged, int waitMs);
    TJournalStatus Settle(TJournalStatus status);
    TJournalStatus Write(int waitMs);
    std::optional<TJournalStatus> WriteWaiting(int waitMs, const std::string& path);
    // The next write reaches the disk before it returns (synchronous FULL).
    bool SyncNext = false;
    bool StillAtPath() const
    {
        struct stat st {};
        return ::stat(Path.c_str(), &st) == 0 && IdOf(st) == Opened;
    }
    std::size_t Pending() const
    {
        std::size_t n = 0;
        for (const auto& [id, run] : Runs)
            n += run.Waiting.size() + (run.EndWaiting ? 1 : 0);
        return n;
    }
    std::size_t PendingAnswers() const
    {
        std::size_t n = 0;
        for (const auto& [id, run] : Runs)
            n += run.Waiting.size();
        return n;
    }
    void Close()
    {
        WriteTransaction.reset();
        InsertRun.reset();
        InsertAnswer.reset();
        UpdateEnd.reset();
        CountTest.reset();
        Db.reset();
    }
};

TJournalStatus TJournal::TImpl::OpenOnce(int waitMs, bool& damaged, TFileId& inspected)
{
    // Another copy may set aside or replace the file while it is opened: then
    // what is at the path is opened again.
    TJournalStatus status;
    for (int attempt = 0; attempt < 3; ++attempt) {
        bool replaced = false;
        status = OpenFile(waitMs, damaged, inspected, replaced);
        if (!replaced)
            break;
    }
    return status;
}

TJournalStatus TJournal::TImpl::OpenFile(int waitMs, bool& damaged, TFileId& inspected, bool& replaced)
{
    damaged = false;
    // Opening and laying out share the turn. SQLite finds a journal's log,
    // index and rollback file by name: a copy still opening a damaged file
    // that another copy has just set aside would take the new journal's for
    // its own, play them into the damaged file and delete them.
    const TFolderTurn turn(Path, false, waitMs);
    if (turn.TimedOut)
        return FailAt(Path, TJournalFailure::SettingAside, 0, "another copy is setting it aside");
    const TFileCheck check = CheckFile(Path, true, Options.PrivateFolder);
    if (!check.Exists)
        return check.Status;
    TJournalStatus status;
    status.Path = check.Path;
    const auto failed = [&](TJournalFailure failure, int error, std::string detail) {
        status = Fail(failure, error, std::move(detail));
        status.Path = check.Path;
        return status;
    };
    // The file SQLite opens is the one found at the path both before and after
    // it is opened.
    struct stat before {};
    if (::lstat(check.Path.c_str(), &before) != 0)
        return failed(TJournalFailure::SystemError, errno, "stat");
    inspected = IdOf(before);
    std::optional<TSqliteDb> opened;
    try {
        opened.emplace(check.Path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, waitMs);
        TSqliteDb& db = *opened;
        int version = 0;
        status = Inspect(db, version, false);
        status.Path = check.Path;
        struct stat after {};
        if (::lstat(check.Path.c_str(), &after) != 0 || IdOf(after) != inspected) {
            replaced = true;
            return failed(TJournalFailure::InUse, 0, "replaced while opened");
        }
        if (!status.Ok) {
            damaged = status.Failure == TJournalFailure::Damaged;
            return status;
        }
        std::string fault = version > 0 ? SchemaFault(db, version) : std::string();
        if (fault.empty() && version < JournalVersion)
            fault = LayOut(db, version);
        if (!fault.empty()) {
            damaged = true;
            return failed(TJournalFailure::Damaged, 0, std::move(fault));
        }
        if (version > JournalVersion)
            return failed(TJournalFailure::Newer, 0, "user_version " + std::to_string(version));
        StartWriting(std::move(db));
        Opened = inspected;
    } catch (const TSqliteError& e) {
        Close();
        status = WritingFailure(opened ? opened->Handle() : nullptr, e, check.Path);
        damaged = status.Failure == TJournalFailure::Damaged;
    }
    return status;
}

// Two copies may meet here at their first answer: the write lock decides
// which one lays out the tables or brings them up to this version, all of it
// or nothing. Returns why the file is not the journal, empty when it is; a
// newer journal found under the lock is left as it is, `version` telling.
std::string TJournal::TImpl::LayOut(TSqliteDb& db, int& version)
{
    TSqliteTransaction transaction(db, "BEGIN IMMEDIATE");
    version = UserVersion(db);
    if (version > JournalVersion)
        return {};
    if (version < 0)
        return "not a journal: user_version " + std::to_string(version);
    if (version > 0 && version < JournalVersion) {
        if (std::string fault = SchemaFault(db, version); !fault.empty())
            return fault;
        for (int step = version; step < JournalVersion; ++step) {
            try {
                db.Exec(Migrations[step - 1]);
            } catch (const TSqliteError& e) {
                // Tables that cannot take the new columns are not the journal's.
                if (e.Primary() == SQLITE_ERROR)
                    return std::string("to version ") + std::to_string(step + 1) + ": " + e.what();
                throw;
            }
        }
        db.Exec("PRAGMA user_version = " + std::to_string(JournalVersion));
    }
    if (version == 0) {
        if (db.QueryInt("SELECT count(*) FROM sqlite_master") != 0)
            return "not a journal";
        WriteNewJournal(db);
        db.Exec("PRAGMA user_version = " + std::to_string(JournalVersion));
    }
    transaction.Commit();
    return {};
}

// The tables of a new journal, and what it keeps of its beginning.
void TJournal::TImpl::WriteNewJournal(TSqliteDb& db)
{
    db.Exec(JournalSchema);
    TSqliteStatement meta(db, "INSERT INTO meta(key, value) VALUES (?, ?)");
    TResultsTable before {};
    if (!Options.ResultsPath.empty())
        ReadResultsFile(Options.ResultsPath, before);
    const std::string version_text =
        Options.ProgramVersion.empty() ? std::string(VELARIN_VERSION) : Options.ProgramVersion;
    for (const auto& [key, value] :
         {std::pair<const char*, std::string>{"created_ms", std::to_string(JournalNowMs())},
          {"program_version", version_text},
          {"results_before", FormatResults(before)}}) {
        meta.Bind(1, std::string(key));
        meta.Bind(2, value);
        meta.Exec();
    }
}

void TJournal::TImpl::StartWriting(TSqliteDb&& db)
{
    // Persistent once set; on a journal already in WAL mode this changes
    // nothing. Only now: a file that turned out not to be ours is left
    // exactly as it was.
    db.Exec("PRAGMA journal_mode = WAL");
    db.Exec("PRAGMA synchronous = NORMAL");
    Db.emplace(std::move(db));
    InsertRun.emplace(*Db, "INSERT INTO runs(kind, started_ms, start_ms, pid, planned, source, feedback, continued) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    InsertAnswer.emplace(*Db, "INSERT INTO answers(run, number, at_ms, chosen, drawn, think_ms) "
                              "VALUES (?, ?, ?, ?, ?, ?)");
    UpdateEnd.emplace(*Db, "UPDATE runs SET ended_ms = ?, saved = ?, completed = ? WHERE id = ?");
    CountTest.emplace(*Db, "INSERT INTO meta(key, value) VALUES (?, '1') "
                           "ON CONFLICT(key) DO UPDATE SET value = CAST(value AS INTEGER) + 1");
    WriteTransaction.emplace(*Db, "BEGIN IMMEDIATE");
}

TJournalStatus TJournal::TImpl::Open(int waitMs)
{
    if (Db)
        return {};
    if (NewerSeen)
        return Fail(TJournalFailure::Newer);
    if (Unusable)
        return *Unusable;
    bool damaged = false;
    TFileId inspected;
    TJournalStatus status = OpenOnce(waitMs, damaged, inspected);
    if (status.Failure == TJournalFailure::Newer)
        NewerSeen = true;
    if (damaged)
        status = Replace(status, inspected, waitMs);
    return Settle(status);
}

// Never overwritten, never deleted: the damaged file is set aside, and a new
// journal begun in its place.
TJournalStatus TJournal::TImpl::Replace(TJournalStatus why, TFileId damaged, int waitMs)
{
    // Another copy may set aside the same file, and begin a new journal, at
    // the same moment: the new file is looked at afresh, a few times at most.
    for (int round = 0; round < 3; ++round) {
        std::string aside;
        if (const int error = SetAside(Path, damaged, waitMs, aside)) {
            if (error == EWOULDBLOCK)
                return FailAt(Path, TJournalFailure::SettingAside, 0, "another copy is setting it aside");
            TJournalStatus failed = Fail(TJournalFailure::Damaged, error, "rename: " + why.Detail);
            failed.Path = Path;
            return failed;
        }
        bool again = false;
        TJournalStatus status = OpenOnce(waitMs, again, damaged);
        if (!again) {
            if (!aside.empty()) {
                status.DamagedAs = aside;
                status.Path = Path;   // the entry that was renamed, and begun anew
            }
            return status;
        }
        why = status;
    }
    return why;
}

// Remembers a failure not worth meeting at every click, and forgets the runs'
// rows when the journal open now is another file than the one they are in.
TJournalStatus TJournal::TImpl::Settle(TJournalStatus status)
{
    if (status.Ok) {
        if (Opened != RunsFile) {
            for (auto& [id, run] : Runs) {
                run.DbId = 0;
                run.Elsewhere = run.Answers - static_cast<std::int32_t>(run.Waiting.size());
            }
            RunsFile = Opened;
        }
    } else if (status.Failure != TJournalFailure::InUse && status.Failure != TJournalFailure::SettingAside) {
        Unusable = status;
        Unusable->DamagedAs.clear();   // told once, with the failure that set it aside
    }
    return status;
}

TJournalStatus TJournal::TImpl::Write(int waitMs)
{
    // A file moved aside or replaced (by another copy) since it was opened is
    // no longer the journal: what waits goes into what is at the path now.
    // SQLite leaves the log of a file moved away under the journal's name,
    // where the file now at the path would be read through it (its own
    // answers hidden, then overwritten): the log is emptied into its own file first.
    if (Db && !StillAtPath()) {
        try {
            Db->Exec("PRAGMA wal_checkpoint(TRUNCATE)");
        } catch (const TSqliteError&) {
            // Another copy still reading it: the log stays, as it would have.
        }
        Close();
    }
    TJournalStatus opened = Open(waitMs);
    if (!opened.Ok || Pending() == 0)
        return opened;
    std::optional<TJournalStatus> failed = WriteWaiting(waitMs, opened.Path.empty() ? Path : opened.Path);
    if (!failed)
        return opened;
    if (failed->Failure != TJournalFailure::Damaged)
        return *failed;
    // SQLite met the damage while writing: that file is set aside, and what
    // waits goes into a new journal.
    const TFileId damaged = Opened;
    Close();
    TJournalStatus replaced = Settle(Replace(*failed, damaged, waitMs));
    if (!replaced.Ok)
        return replaced;
    failed = WriteWaiting(waitMs, replaced.Path);
    if (!failed)
        return replaced;
    if (failed->Failure == TJournalFailure::Damaged)
        Close();
    failed->DamagedAs = replaced.DamagedAs;
    return *failed;
}

// One transaction of everything waiting; its failure, if any.
std::optional<TJournalStatus> TJournal::TImpl::WriteWaiting(int waitMs, const std::string& path)
{
    sqlite3* handle = Db->Handle();
    Db->SetBusyTimeout(waitMs);
    std::map<TRunId, std::int64_t> inserted;
    // A write that must reach the disk before it returns; back to NORMAL
    // however it ends (failing to switch costs only speed).
    const bool sync = std::exchange(SyncNext, false);
    const auto synchronous = [this](const char* mode) {
        try {
            Db->Exec(std::string("PRAGMA synchronous = ") + mode);
        } catch (const TSqliteError&) {
        }
    };
    if (sync)
        synchronous("FULL");
    try {
        TSqliteTransaction transaction(*WriteTransaction);
        for (auto& [id, run] : Runs) {
            std::int64_t dbId = run.DbId;
            if (dbId == 0 && !run.Waiting.empty()) {
                InsertRun->Bind(1, static_cast<std::int64_t>(run.Kind));
                // Its first answer in this file.
                InsertRun->Bind(2, run.Waiting.front().AtMs);
                InsertRun->Bind(3, StartMs);
                InsertRun->Bind(4, Pid);
                if (run.Test) {
                    // Going on from an earlier file, it plans here only the
                    // cards that remain, and says how many came before.
                    InsertRun->Bind(5, std::int64_t{run.Test->Planned - run.Elsewhere});
                    InsertRun->Bind(6, static_cast<std::int64_t>(run.Test->Source));
                    InsertRun->Bind(7, std::int64_t{run.Test->Feedback ? 1 : 0});
                    InsertRun->Bind(8, std::int64_t{run.Elsewhere});
                } else {
                    InsertRun->BindNull(5);
                    InsertRun->Bind(6, static_cast<std::int64_t>(TCardSource::Clock));
                    InsertRun->BindNull(7);
                    InsertRun->BindNull(8);
                }
                InsertRun->Exec();
                dbId = Db->LastInsertRowid();
                inserted[id] = dbId;
                // A test begun here is counted with its row: should the row
                // be deleted, the count still says it was begun.
                if (run.Test && run.Elsewhere == 0) {
                    CountTest->Bind(1, std::string(TestsBegunKey) + std::to_string(static_cast<int>(run.Kind)) + "."
                                           + std::to_string(run.Test->Planned));
                    CountTest->Exec();
                }
            }
            for (const TAnswerRow& a : run.Waiting) {
                InsertAnswer->Bind(1, dbId);
                InsertAnswer->Bind(2, std::int64_t{a.Number - run.Elsewhere});
                InsertAnswer->Bind(3, a.AtMs);
                InsertAnswer->Bind(4, std::int64_t{a.Chosen});
                InsertAnswer->Bind(5, std::int64_t{a.Drawn});
                InsertAnswer->Bind(6, a.ThinkMs);
                InsertAnswer->Exec();
            }
            if (run.EndWaiting && dbId != 0) {
                UpdateEnd->Bind(1, run.EndedMs);
                UpdateEnd->Bind(2, std::int64_t{run.SaveUnderway ? 2 : run.Saved ? 1 : 0});
                if (run.Completed)
                    UpdateEnd->Bind(3, std::int64_t{*run.Completed ? 1 : 0});
                else
                    UpdateEnd->BindNull(3);
                UpdateEnd->Bind(4, dbId);
                UpdateEnd->Exec();
            }
        }
        transaction.Commit();
    } catch (const TSqliteError& e) {
        TJournalStatus status = WritingFailure(handle, e, path);
        if (sync)
            synchronous("NORMAL");
        return status;
    }
    if (sync)
        synchronous("NORMAL");
    // Written: what was waiting is gone from memory, and ended runs with it.
    for (auto it = Runs.begin(); it != Runs.end();) {
        TRunState& run = it->second;
        if (const auto found = inserted.find(it->first); found != inserted.end())
            run.DbId = found->second;
        run.Waiting.clear();
        run.EndWaiting = false;
        it = run.Ended ? Runs.erase(it) : std::next(it);
    }
    return std::nullopt;
}

TJournal::TJournal(std::string path, TJournalOptions options) : Impl(std::make_unique<TImpl>())
{
    Impl->Path = std::move(path);
    Impl->Options = std::move(options);
}

TJournal::~TJournal()
{
    if (Impl->Pending() != 0)
        Flush(Impl->Options.EndWaitMs);
}

TJournal::TRunId TJournal::BeginRun(TExerciseKind kind)
{
    const TRunId id = Impl->NextRun++;
    Impl->Runs[id].Kind = kind;
    // A new window: a journal that could not be used is tried again.
    Impl->Unusable.reset();
    return id;
}

TJournalStatus TJournal::Answer(TRunId run, std::int32_t chosen, std::int32_t drawn, std::int64_t thinkMs,
                                std::int64_t atMs)
{
    const auto found = Impl->Runs.find(run);
    if (found == Impl->Runs.end() || found->second.Ended)
        return Fail(TJournalFailure::SystemError, EINVAL, "run");
    TRunState& state = found->second;
    if (state.Test && (state.Test->Planned < 1 || state.Test->Planned > JournalMaxPlanned
                       || state.Answers >= state.Test->Planned || static_cast<int>(state.Test->Source) > 1))
        return Fail(TJournalFailure::SystemError, EINVAL, "the test's plan");
    ++state.Answers;
    state.Waiting.push_back({state.Answers, atMs, chosen, drawn, thinkMs});
    if (state.Test && state.Answers == state.Test->Planned) {
        // A test's last planned answer is its end: written with it, so that no
        // moment after it finds the test open (read as broken off).
        state.EndWaiting = true;
        state.EndedMs = atMs;
        state.Completed = true;
    }
    return Impl->Write(Impl->Options.AnswerWaitMs);
}

TJournalStatus TJournal::EndRun(TRunId run, bool saved, std::int64_t endedMs)
{
    return EndTest(run, saved, false, endedMs);
}

TJournal::TRunId TJournal::BeginTest(TExerciseKind kind, const TJournalTest& test)
{
    const TRunId id = BeginRun(kind);
    Impl->Runs[id].Test = test;
    return id;
}

TJournalStatus TJournal::EndTest(TRunId run, bool saved, bool completed, std::int64_t endedMs)
{
    const auto found = Impl->Runs.find(run);
    if (found == Impl->Runs.end() || found->second.Ended)
        return Fail(TJournalFailure::SystemError, EINVAL, "run");
    TRunState& state = found->second;
    if (state.Answers == 0) {
        Impl->Runs.erase(found);
        return {};
    }
    state.Ended = true;
    state.EndWaiting = true;
    state.EndedMs = endedMs;
    state.Saved = saved;
    state.SaveUnderway = false;
    if (state.Test)
        state.Completed = completed;
    return Impl->Write(Impl->Options.EndWaitMs);
}

TJournalStatus TJournal::SaveBegins(TRunId run, bool completed, std::int64_t endedMs)
{
    const auto found = Impl->Runs.find(run);
    if (found == Impl->Runs.end() || found->second.Ended)
        return Fail(TJournalFailure::SystemError, EINVAL, "run");
    TRunState& state = found->second;
    if (state.Answers == 0)
        return {};
    state.EndWaiting = true;
    state.EndedMs = endedMs;
    if (state.Test)
        state.Completed = completed;
    state.SaveUnderway = true;
    // On the disk before "Rezult.rzt" is replaced, as the rename will be.
    Impl->SyncNext = true;
    TJournalStatus status = Impl->Write(Impl->Options.EndWaitMs);
    Impl->SyncNext = false;   // not written now: the end's write need not wait for the disk
    return status;
}

TJournalStatus TJournal::Flush(int waitMs)
{
    Impl->Unusable.reset();
    return Impl->Write(waitMs);
}

TJournalClosing TJournal::Close(int waitMs)
{
    TJournalClosing closing;
    if (Impl->Pending() != 0)
        closing.Status = Flush(waitMs);
    closing.LostAnswers = Impl->PendingAnswers();
    Impl->Runs.clear();
    Impl->Close();
    return closing;
}

std::size_t TJournal::Pending() const { return Impl->Pending(); }

const std::string& TJournal::Path() const { return Impl->Path; }

} // namespace velarin
