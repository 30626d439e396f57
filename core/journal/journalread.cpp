// The read side of the journal (journalread.h): opening it for reading
// without creating, waiting on or writing anything, quick_check beside the
// read, the rules each row is held to, and the totals. The history, the
// series and the export read through these.
#include "core/journal/journalread.h"

#include <algorithm>
#include <fcntl.h>
#include <future>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <unordered_map>

#include "core/journal/journalinternal.h"

namespace velarin {

using namespace journal_detail;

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

} // namespace velarin
