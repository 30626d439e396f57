#pragma once
// The journal of every answer, read back for viewing: every run and every
// answer as plain values, in time order. Reading never writes: the file is
// opened read-only, and only when it is a regular file.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/journal/journal.h"
#include "core/cards/kinds.h"

namespace velarin {

// How a run ended, as far as the results file is concerned.
enum class TRunEnd : std::uint8_t {
    Saved,      // ended, and the end wrote "Rezult.rzt"
    NotSaved,   // ended without writing it (no hit, or the save failed)
    Open,       // never ended: still open, or the program closed first
    // ended, and the program stopped while it wrote "Rezult.rzt" (saved 2):
    // the file may or may not hold it. A run whose end recorded the save's
    // change (SaveUnderwayKey) reads as Saved or NotSaved instead when the
    // file beside the journal holds the table after or before that save.
    SaveUnknown,
};

// The start of the program that wrote a run: when its writer was made, and
// its process. A kind's counters live as long as one start.
struct TRunStart {
    std::int64_t Ms = 0, Pid = 0;
    auto operator<=>(const TRunStart&) const = default;
};

struct TJournalRun {
    std::int64_t Id = 0;
    TExerciseKind Kind = ekBlackWhite;
    std::int64_t StartedMs = 0;           // Unix time, UTC
    std::optional<std::int64_t> EndedMs;
    bool Saved = false;
    bool SaveUnknown = false;             // saved 2: its save was under way, and the file does not tell
    std::int32_t Cards = 0, Hits = 0;     // its answers in the journal
    // Empty for runs written before the journal kept it (version 1).
    std::optional<TRunStart> Start;
    // A test's plan; empty for the exercises' runs (and every run before
    // the journal kept tests).
    std::optional<TJournalTest> Test;
    bool Completed = false;               // a test whose last planned card was answered
    // A test that went on from an earlier journal file: the cards of it
    // answered there (its Test->Planned is what remained). 0 otherwise.
    std::int32_t Continued = 0;

    TRunEnd End() const
    {
        return SaveUnknown ? TRunEnd::SaveUnknown : Saved ? TRunEnd::Saved : EndedMs ? TRunEnd::NotSaved : TRunEnd::Open;
    }
};

// One answer, kept small: a million of them are held at once.
struct TJournalAnswer {
    std::int64_t AtMs = 0;
    std::uint32_t Run = 0;   // index into TJournalHistory::Runs
    bool Hit = false;
};

// How many tests of one exercise and length the journal began (its own
// count, kept apart from the rows, which may be deleted).
struct TTestsBegun {
    TExerciseKind Kind = ekBlackWhite;
    std::int32_t Planned = 0;
    std::int64_t Count = 0;
};

struct TJournalHistory {
    std::vector<TJournalRun> Runs;        // oldest first; every run has an answer
    std::vector<TJournalAnswer> Answers;  // in the order they were given
    // Tests whose row is there but none of whose answers is (deleted, or all
    // out of rule): every planned card a miss. Oldest first.
    std::vector<TJournalRun> EmptyTests;
    // The journal's count of the tests it began, from version 4 on (empty
    // before): tests begun and no longer there are all misses.
    std::vector<TTestsBegun> TestsBegun;
    // Rows that break the schema's rules (SoundRunSql, SoundAnswer), runs
    // and answers, not counted; an answer of such a run or of none with them.
    std::int64_t LeftOut = 0;
};

struct TJournalRead {
    // Ok, or why the journal could not be read; a journal not there yet is
    // Missing with an empty history, which the window shows as empty.
    TJournalStatus Status;
    TJournalHistory History;
};

// Reads the whole journal at `path`, opened as OpenJournalForReading opens
// it, and "Rezult.rzt" beside it where a save was under way. Every fault is
// reported in the result; nothing is thrown, and no file is ever changed.
TJournalRead ReadJournal(const std::string& path);

} // namespace velarin
