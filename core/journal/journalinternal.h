#pragma once
// What the journal's sources share and nothing outside them uses: failures
// (journalstatus.cpp), the file's own checks and setting aside
// (journalfiles.cpp), the schema's checks and layout (journalschema.cpp).
// The readers (journalread.cpp) and the writer (journalwriter.cpp) build on them.

#include <string>
#include <sys/stat.h>

#include "core/files/privatefolder.h"
#include "core/journal/journal.h"
#include "core/journal/sqlitedb.h"

namespace velarin::journal_detail {

// --- failures (journalstatus.cpp)

TJournalStatus Fail(TJournalFailure failure, int error = 0, std::string detail = {});
TJournalStatus FailAt(const std::string& path, TJournalFailure failure, int error = 0, std::string detail = {});
// SQLite's result sorted into our reasons; the errno behind an I/O error is
// SQLite's last one.
TJournalStatus FromSqlite(sqlite3* db, int code, const char* what);
TJournalStatus FromException(sqlite3* db, const TSqliteError& e);
// A failed open or write of the journal at `path` (after links) in the user's
// words: the cause of a failed write (size limit, full disk) and the file that
// refused. The same for the first open, which writes the tables, as for an answer.
TJournalStatus WritingFailure(sqlite3* db, const TSqliteError& e, const std::string& path);

// --- the file (journalfiles.cpp)

// someone holds it open, as SQLite holds the journal it writes.
struct TFileId {
    dev_t Dev = 0;
    ino_t Ino = 0;
    bool operator==(const TFileId&) const = default;
};

TFileId IdOf(const struct stat& st);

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

// Where the journal really is, and whether it is a regular file, without
// waiting on anything: a pipe or a device is opened non-blocking and never
// read; SQLite's files beside it (-journal, -wal, -shm), where present,
// regular files of the user's (a writer makes its own that an earlier
// read-only use left unwritable writable again). With `create` (the writer),
// a missing file is made, mode 0600; with `privateFolder`, the folder must
// pass CheckPrivateFolder first.
TFileCheck CheckFile(const std::string& path, bool create, bool privateFolder = false);

// Copies opening or setting aside a journal in one folder take turns (see
// SetAside): `alone` to set aside, shared to open. Waited for at most `waitMs`.
class TFolderTurn {
public:
    TFolderTurn(const std::string& path, bool alone, int waitMs);
    bool TimedOut() const { return Lock.TimedOut(); }

private:
    TFolderLock Lock;
};

// Moves the damaged journal `inspected` at `path` aside under a dated name
// (`newName`), never over an earlier one; 0 with `newName` empty when the
// entry holds something else by now. An errno otherwise, EWOULDBLOCK when
// the turn was not had in time.
int SetAside(const std::string& path, TFileId inspected, int waitMs, std::string& newName);

// --- the schema (journalschema.cpp)

int UserVersion(TSqliteDb& db);
bool QuickCheckPasses(TSqliteDb& db);
// The checks every opening makes, reading or writing: a database, not newer
// than ours, and, with `wholeFile`, sound. An empty (new) file passes with
// version 0. The writer leaves out the scan of the whole file, which would
// hold up the answer: SQLite reports the damage it meets while writing.
TJournalStatus Inspect(TSqliteDb& db, int& version, bool wholeFile = true);
// What is wrong with the tables of a journal of `version` (1 and up), or
// nothing. Throws TSqliteError on a failed read.
std::string SchemaFault(TSqliteDb& db, int version);
// Lays out a new journal (recording `resultsPath`'s numbers and
// `programVersion`) or brings an older one up to this version, under the
// write lock, all of it or nothing. Returns why the file is not the journal,
// empty when it is; a newer journal found under the lock is left as it is,
// `version` telling.
std::string LayOut(TSqliteDb& db, int& version, const std::string& resultsPath, const std::string& programVersion);

} // namespace velarin::journal_detail
