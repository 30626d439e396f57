// The journal's failures in the user's words: SQLite's result codes and the
// errno behind them sorted into TJournalFailure, and, for a write that failed,
// what limited it (size limit, full disk) and which of the journal's files
// refused. Shared by the writer and the readers.
#include "core/journal/journalinternal.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace velarin::journal_detail {

TJournalStatus Fail(TJournalFailure failure, int error, std::string detail)
{
    TJournalStatus s;
    s.Ok = false;
    s.Failure = failure;
    s.Error = error;
    s.Detail = std::move(detail);
    return s;
}

TJournalStatus FailAt(const std::string& path, TJournalFailure failure, int error, std::string detail)
{
    TJournalStatus status = Fail(failure, error, std::move(detail));
    status.Path = path;
    return status;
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

namespace {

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

} // namespace

TJournalStatus FromException(sqlite3* db, const TSqliteError& e)
{
    return FromSqlite(db, e.Code(), e.what());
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

} // namespace velarin::journal_detail
