#pragma once
// The journal: every answer, as it is made, in an SQLite database
// "journal.sqlite" beside "Rezult.rzt". The results file stays what it was;
// the journal adds the story behind its numbers (which card, which choice,
// when, how long the user thought), including runs never ended.
//
// Nothing here is touched at start-up: the writer opens the file at the first
// answer, a reader when it is asked to.


#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/cards/cards.h"
#include "core/cards/kinds.h"
#include "core/results/results.h"

namespace velarin {

inline constexpr const char* JournalFileName = "journal.sqlite";
// PRAGMA user_version of the schema below; a journal above it is neither read
// nor written, one below it is read as it is and brought up to it at its
// first write.
inline constexpr int JournalVersion = 4;

// Version 4, part of the program's interface (docs/journal-schema.md documents it).
// Version 1 had no start_ms and pid: which start of the program wrote a run
// was not known. Version 2 had no tests: planned, source, feedback and
// completed came with version 3 (NULL, 0, NULL, NULL in the runs before it).
// Version 3 did not say which test went on from an earlier file: continued
// came with version 4 (NULL in the runs before it), and the count of tests
// begun in meta (tests_begun.<kind>.<planned>), so that a test whose row is
// deleted is still counted. A run's end written while "Rezult.rzt" is being
// saved (saved 2) has beside it in meta, from version 4 on, what the file
// held before that save and what the save makes it hold
// (save_underway.<the run's id>), until the end after the save removes it:
// a reader tells from the file which of the two it holds. No schema change:
// an older release neither writes nor reads that key.
inline constexpr const char* JournalSchema =
    "CREATE TABLE runs(id INTEGER PRIMARY KEY, kind INTEGER NOT NULL, started_ms INTEGER NOT NULL, "
    "ended_ms INTEGER, saved INTEGER NOT NULL DEFAULT 0, start_ms INTEGER, pid INTEGER, "
    "planned INTEGER, source INTEGER NOT NULL DEFAULT 0, feedback INTEGER, completed INTEGER, continued INTEGER);\n"
    "CREATE TABLE answers(run INTEGER NOT NULL REFERENCES runs(id), number INTEGER NOT NULL, "
    "at_ms INTEGER NOT NULL, chosen INTEGER NOT NULL, drawn INTEGER NOT NULL, think_ms INTEGER NOT NULL, "
    "PRIMARY KEY (run, number)) WITHOUT ROWID;\n"
    "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);\n"
    // The hits of a run without reading its misses, the index alone answering
    // (it holds what its condition needs): the totals stay quick at a million answers.
    "CREATE INDEX answers_hits ON answers(run, chosen, drawn) WHERE chosen = drawn;\n";

// The count of tests begun of one exercise and length, in meta: the key is
// this, the kind's number, a dot and the planned cards ("tests_begun.3.25");
// the value the count, written with the test's row, in its transaction.
inline constexpr const char* TestsBegunKey = "tests_begun.";

// A run's save under way, in meta: the key is this and the run's id
// ("save_underway.12"); the value the results table before the save and the
// table the save writes, each as FormatResults writes it, one a line. Written
// with the end that says saved 2, in its transaction; the end that says how
// the save went removes it in its own.
inline constexpr const char* SaveUnderwayKey = "save_underway.";

// The longest test the journal holds (the exercises' tests go up to 1 000 cards).
inline constexpr std::int32_t JournalMaxPlanned = 1000;

// The journal in the folder of `resultsPath`.
std::string JournalPathBeside(const std::string& resultsPath);

// Milliseconds since the Unix epoch, UTC: the journal's clock.
std::int64_t JournalNowMs();

enum class TJournalFailure {
    None,
    Missing,          // reading: there is no journal yet
    SystemError,      // Error holds the errno (read-only folder, full disk, size limit, …)
    NotRegularFile,   // a folder, pipe, device or socket at the path (Path names it); left alone
    NotOwnFile,       // a file of another user's at the path or beside it (Path names it); left alone
    SharedFolder,     // the folder (Path) is another user's, or others may write to it: nothing written
    InUse,            // another copy of the program held it past the wait
    SettingAside,     // another copy of the user's kept its turn to set a damaged journal aside (Path) past the wait
    Interrupted,      // reading: a write was cut off (a rollback file beside it); the next answer mends it
    Damaged,          // not a database, failed quick_check (readers), SQLite met damage writing, or its tables are not the journal's (Detail says which)
    Newer,            // written by a newer version of the program
};

struct TJournalStatus {
    bool Ok = true;
    TJournalFailure Failure = TJournalFailure::None;
    int Error = 0;             // errno for SystemError (EISDIR for a folder at the path)
    std::string Detail;        // SQLite's own words, for tests and logs
    std::string Path;          // the file that refused (the journal after links, or one of
                               // SQLite's files beside it), or the folder for SharedFolder
    // Set when a damaged journal was renamed aside to this name and a new one
    // started; Ok may still be true.
    std::string DamagedAs;

    // Whether it is worth a word to the user: a failure, or a damaged file
    // set aside. An answer that merely waits for another copy is not, while
    // the run goes on (it is written with the next one); at a run's end
    // (`runEnded`) nothing waits any more, so it is.
    bool NeedsTelling(bool runEnded) const
    {
        if (!DamagedAs.empty())
            return true;
        if (Ok)
            return false;
        return runEnded || (Failure != TJournalFailure::InUse && Failure != TJournalFailure::SettingAside);
    }
};

// All answers of each exercise in the journal, ended runs or not, counted
// row by row; a row that breaks the schema's rules (SoundRunSql, SoundAnswer
// in journalread.h) is not counted.
struct TKindTotals {
    std::int64_t Answers = 0;
    std::int64_t Hits = 0;
};
using TJournalTotals = std::array<TKindTotals, ExerciseKindCount>;
struct TJournalTotalsRead {
    TJournalStatus Status;   // as ReadCheckedJournal gives it; Totals are zeros unless Ok
    TJournalTotals Totals {};
};
// The journal at `path`, opened and checked as for reading, counted.
TJournalTotalsRead ReadJournalTotals(const std::string& path);

struct TJournalOptions {
    // How long one answer waits for another copy that holds the database;
    // past it the answer stays in memory and goes with the next write.
    int AnswerWaitMs = 30;
    // The end of a run (and the last write at exit) may wait longer.
    int EndWaitMs = 1000;
    // "Rezult.rzt", whose numbers a new journal records as results_before.
    std::string ResultsPath;
    std::string ProgramVersion;
    // The journal's folder must be the user's own, writable by no one else
    // (the user's data folder; a shared one is not written to at all).
    bool PrivateFolder = false;
};

// What makes a run a test: fixed before its first card. In the journal's
// runs: planned (1 … JournalMaxPlanned), source (TCardSource's number),
// feedback (1 or 0); all three NULL, 0, NULL for an exercise's run.
struct TJournalTest {
    std::int32_t Planned = 0;                       // cards
    TCardSource Source = TCardSource::System;
    bool Feedback = true;                           // each card shown after its answer
    auto operator<=>(const TJournalTest&) const = default;
};

// What "Rezult.rzt" holds before a run's save and what the save will make it hold (its 24 numbers).
struct TResultsChange { TResultsTable Before {}; TResultsTable After {}; };

// What closing the writer left unwritten.
struct TJournalClosing {
    TJournalStatus Status;        // of the last write tried
    std::size_t LostAnswers = 0;  // answers that could not be written, now dropped
};

// The writer. Answers and ends are kept in memory until written, so a
// journal that cannot be reached loses nothing while the program runs; every
// call tries to write all that is waiting. The file is opened at the first
// answer without a scan of its whole contents; damage that SQLite meets while
// writing sets it aside (renamed beside it, never deleted) and a new journal
// is begun. A journal that cannot be used is tried again when a run begins
// (or on Flush), not at every answer. Before each write the writer makes sure
// the file it has open is still the one at the path (another copy may have
// set it aside or replaced it); when the file it writes to changes, a run
// still open goes on as a new row there, its answers numbered from 1 —
// unless that file holds a row the run wrote (a copy of the journal renamed
// over it, a file it wrote before put back): a run's rows are known by their
// kind, started_ms, start_ms and pid, and it goes on in its own row, its
// answers numbered as that row numbers them, so that it stays one run.
class TJournal {
public:
    using TRunId = int;

    explicit TJournal(std::string path, TJournalOptions options = {});
    ~TJournal();   // one last write of whatever waits
    TJournal(const TJournal&) = delete;
    TJournal& operator=(const TJournal&) = delete;

    // A window's run. Nothing is written until its first answer.
    TRunId BeginRun(TExerciseKind kind);
    // A test's run: the same, with what makes it a test, on its row (and on
    // the new row it goes on as when the file changes under it).
    TRunId BeginTest(TExerciseKind kind, const TJournalTest& test);
    // One answer, written before this returns unless the journal cannot be.
    // Refused (EINVAL) for a run ended or unknown, and for a test past its
    // planned cards or whose plan the journal cannot hold: the writer writes
    // no row that breaks the readers' rules.
    TJournalStatus Answer(TRunId run, std::int32_t chosen, std::int32_t drawn, std::int64_t thinkMs,
                          std::int64_t atMs = JournalNowMs());
    // "Завершение упражнения" on the run's window; `saved` when it wrote "Rezult.rzt".
    // A run without answers leaves no row.
    TJournalStatus EndRun(TRunId run, bool saved, std::int64_t endedMs = JournalNowMs());
    // A test's end: `completed` when its last planned card was answered,
    // otherwise broken off (completed 1 or 0 on its row, with ended_ms and
    // saved as EndRun writes them; EndRun on a test is its breaking off). A
    // test never ended (completed NULL) reads as broken off. On an
    // exercise's run it is EndRun.
    TJournalStatus EndTest(TRunId run, bool saved, bool completed, std::int64_t endedMs = JournalNowMs());
    // Called just before "Rezult.rzt" is written at a run's end: the end as
    // EndTest writes it, with saved 2 (the save under way), and beside it
    // `change`, what the file holds now and what the save makes it hold
    // (SaveUnderwayKey), in one transaction synced to the disk before this
    // returns; EndRun or EndTest afterwards says how the save went and drops
    // the change. A run left with saved 2 had its program stop during the
    // save: a reader finds it saved when the file holds change.After, not
    // saved when it holds change.Before, and unknown otherwise (another copy
    // saved since; or Before and After the same, which tell nothing). For an
    // exercise's run `completed` is ignored. (A test's last planned answer
    // writes its end, completed, with the answer itself.)
    TJournalStatus SaveBegins(TRunId run, bool completed, const TResultsChange& change,
                              std::int64_t endedMs = JournalNowMs());
    // Writes what waits, waiting up to `waitMs` for another copy.
    TJournalStatus Flush(int waitMs);
    // At exit: writes what waits as Flush does, then drops what could not be
    // written; the writer is not used afterwards.
    TJournalClosing Close(int waitMs);

    // Answers and ends not yet written.
    std::size_t Pending() const;
    const std::string& Path() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> Impl;
};

} // namespace velarin
