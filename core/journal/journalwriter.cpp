// The writer (TJournal, journal.h): the calls a window makes — a run begun,
// an answer, the save begun, the end — kept in memory until written; opening
// the journal (checked, laid out or brought up to this version, a damaged one
// set aside and begun anew); following the file when another copy moves or
// replaces it (a run goes on in its own row where the file holds it); and
// writing all that waits in one transaction at each call.
#include "core/journal/journal.h"

#include <cerrno>
#include <map>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/journal/journalinternal.h"

namespace velarin {

namespace journal_detail {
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
    // run is a row of its own, its answers numbered from 1 again. In a row of
    // its own that it finds again (RowStarts), that row's continued.
    std::int32_t Elsewhere = 0;
    // The started_ms of every row it has inserted: with the kind and this
    // start's start_ms and pid, its rows. A file that comes back (a copy of
    // itself renamed over the journal, one written before put back) holds
    // one of them, and the run goes on in it instead of beside it.
    std::vector<std::int64_t> RowStarts;
    std::vector<TAnswerRow> Waiting;
    bool EndWaiting = false;
    std::int64_t EndedMs = 0;
    bool Saved = false;
    // "Rezult.rzt" is being written with it (saved 2) until EndTest says how
    // that went: a run left so had its program stop during the save.
    bool SaveUnderway = false;
    // With SaveUnderway: the change the save makes, as SaveUnderwayKey's
    // value; empty when it tells nothing.
    std::string SaveChange;
    bool Ended = false;
};

} // namespace
} // namespace journal_detail

struct TJournal::TImpl {
    using TFileId = journal_detail::TFileId;
    using TRunState = journal_detail::TRunState;
    std::string Path;
    TJournalOptions Options;
    std::optional<TSqliteDb> Db;
    std::optional<TSqliteStatement> InsertRun, InsertAnswer, UpdateEnd, CountTest, FindRow, PutSave, DropSave;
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
    void StartWriting(TSqliteDb&& db);
    TJournalStatus Replace(TJournalStatus why, TFileId damaged, int waitMs);
    TJournalStatus Settle(TJournalStatus status);
    TJournalStatus Write(int waitMs);
    std::optional<TJournalStatus> WriteWaiting(int waitMs, const std::string& path);
    // The run's own row in the file open, its id and continued, or 0.
    std::pair<std::int64_t, std::int32_t> OwnRow(const TRunState& run);
    // The next write reaches the disk before it returns (synchronous FULL).
    bool SyncNext = false;
    bool StillAtPath() const
    {
        struct stat st {};
        return ::stat(Path.c_str(), &st) == 0 && journal_detail::IdOf(st) == Opened;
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
        FindRow.reset();
        PutSave.reset();
        DropSave.reset();
        Db.reset();
    }
};

using namespace journal_detail;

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
    if (turn.TimedOut())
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
            fault = LayOut(db, version, Options.ResultsPath, Options.ProgramVersion);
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
    FindRow.emplace(*Db, "SELECT id, coalesce(continued, 0) FROM runs "
                         "WHERE kind = ? AND start_ms = ? AND pid = ? AND started_ms = ? ORDER BY id DESC LIMIT 1");
    PutSave.emplace(*Db, "INSERT OR REPLACE INTO meta(key, value) VALUES (?, ?)");
    DropSave.emplace(*Db, "DELETE FROM meta WHERE key = ?");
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

std::pair<std::int64_t, std::int32_t> TJournal::TImpl::OwnRow(const TRunState& run)
{
    // Its latest row first: where it went on last.
    for (auto start = run.RowStarts.rbegin(); start != run.RowStarts.rend(); ++start) {
        FindRow->Reset();
        FindRow->Bind(1, static_cast<std::int64_t>(run.Kind));
        FindRow->Bind(2, StartMs);
        FindRow->Bind(3, Pid);
        FindRow->Bind(4, *start);
        const bool there = FindRow->Step();
        const std::pair<std::int64_t, std::int32_t> row {there ? FindRow->Int64(0) : 0, there ? FindRow->Int(1) : 0};
        FindRow->Reset();
        if (there)
            return row;
    }
    return {0, 0};
}

// One transaction of everything waiting; its failure, if any.
std::optional<TJournalStatus> TJournal::TImpl::WriteWaiting(int waitMs, const std::string& path)
{
    sqlite3* handle = Db->Handle();
    Db->SetBusyTimeout(waitMs);
    std::set<TRunId> begun;   // runs that began a row here, at their first answer waiting
    std::map<TRunId, std::pair<std::int64_t, std::int32_t>> found;   // the rows written to: id, continued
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
            std::int32_t elsewhere = run.Elsewhere;
            // In a file new to it, the run looks for a row of its own first.
            if (dbId == 0 && !run.RowStarts.empty() && (!run.Waiting.empty() || run.EndWaiting)) {
                const auto [own, continued] = OwnRow(run);
                if (own != 0) {
                    dbId = own;
                    elsewhere = continued;
                    found[id] = {own, continued};
                }
            }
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
                begun.insert(id);
                found[id] = {dbId, run.Elsewhere};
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
                InsertAnswer->Bind(2, std::int64_t{a.Number - elsewhere});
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
                // The save's change beside its end while it is under way;
                // gone with the end that says how it went.
                const std::string key = SaveUnderwayKey + std::to_string(dbId);
                if (run.SaveUnderway && !run.SaveChange.empty()) {
                    PutSave->Bind(1, key);
                    PutSave->Bind(2, run.SaveChange);
                    PutSave->Exec();
                } else {
                    DropSave->Bind(1, key);
                    DropSave->Exec();
                }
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
        if (const auto row = found.find(it->first); row != found.end())
            std::tie(run.DbId, run.Elsewhere) = row->second;
        if (begun.contains(it->first))
            run.RowStarts.push_back(run.Waiting.front().AtMs);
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
    state.SaveChange.clear();
    if (state.Test)
        state.Completed = completed;
    return Impl->Write(Impl->Options.EndWaitMs);
}

TJournalStatus TJournal::SaveBegins(TRunId run, bool completed, const TResultsChange& change, std::int64_t endedMs)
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
    state.SaveChange = change.Before == change.After
                           ? std::string()
                           : FormatResults(change.Before) + "\n" + FormatResults(change.After);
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
