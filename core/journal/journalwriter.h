#pragma once
// The writer's insides (TJournal::TImpl), shared by the face (journal.cpp)
// and the opening and writing (journalwriter.cpp): the runs kept in memory
// until written, and the file they are written to.

#include <map>
#include <optional>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "core/journal/journal.h"
#include "core/journal/journalinternal.h"

namespace velarin {

namespace journal_detail {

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

} // namespace velarin
