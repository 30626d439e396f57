// The writer's work: opening the journal (checked, laid out or brought up to
// this version, a damaged one set aside and begun anew), following the file
// when another copy moves or replaces it, and writing all that waits in one
// transaction. What TJournal's calls keep in memory is written here.
#include "core/journal/journalwriter.h"

#include <cerrno>
#include <tuple>
#include <utility>

namespace velarin {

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
    std::map<TRunId, std::int64_t> inserted;   // the rows begun, by their first answer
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
                inserted[id] = dbId;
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
        if (inserted.contains(it->first))
            run.RowStarts.push_back(run.Waiting.front().AtMs);
        run.Waiting.clear();
        run.EndWaiting = false;
        it = run.Ended ? Runs.erase(it) : std::next(it);
    }
    return std::nullopt;
}

} // namespace velarin
