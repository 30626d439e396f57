#pragma once
// The journal of every answer, read back for viewing: every run and every
// answer as plain values, in time order. Reading never writes: the file is
// opened read-only, and only when it is a regular file.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kinds.h"

namespace SQLite {
class Database;
}

namespace velarin {

// How a run ended, as far as the results file is concerned.
enum class TRunEnd : std::uint8_t {
    Saved,      // ended, and the end wrote "Rezult.rzt"
    NotSaved,   // ended without writing it (no hit, or the save failed)
    Open,       // never ended: still open, or the program closed first
};

struct TJournalRun {
    std::int64_t Id = 0;
    TExerciseKind Kind = ekBlackWhite;
    std::int64_t StartedMs = 0;           // Unix time, UTC
    std::optional<std::int64_t> EndedMs;
    bool Saved = false;
    std::int32_t Cards = 0, Hits = 0;     // its answers in the journal

    TRunEnd End() const { return Saved ? TRunEnd::Saved : EndedMs ? TRunEnd::NotSaved : TRunEnd::Open; }
};

// One answer, kept small: a million of them are held at once.
struct TJournalAnswer {
    std::int64_t AtMs = 0;
    std::uint32_t Run = 0;   // index into TJournalHistory::Runs
    bool Hit = false;
};

struct TJournalHistory {
    std::vector<TJournalRun> Runs;        // oldest first; every run has an answer
    std::vector<TJournalAnswer> Answers;  // in the order they were given
};

enum class TJournalFault {
    None,
    Missing,       // no journal yet: an empty history, not an error
    NotRegular,    // the path is a folder, pipe, device …
    Unreadable,    // the file cannot be opened for reading (permissions, locks)
    NotDatabase,   // not an SQLite database, or damaged
    Newer,         // written by a newer version of the program
    Foreign,       // a database without the journal's tables
};

struct TJournalRead {
    TJournalFault Fault = TJournalFault::None;
    std::string Detail;                   // SQLite's own words, for the curious
    TJournalHistory History;
};

// The journal's schema version this program reads and writes.
inline constexpr int JournalVersion = 1;

// Opens the journal at `path` for reading only: when it is a regular file (a
// link is followed to one), not empty, an SQLite database, and of a version
// this program reads. Otherwise null, with the fault (and SQLite's words in
// `detail`). Nothing is thrown.
std::unique_ptr<SQLite::Database> OpenJournalForReading(const std::string& path, TJournalFault& fault,
                                                        std::string* detail = nullptr);

// Reads the whole journal at `path`. Every fault is reported in the result;
// nothing is thrown, and the file is never changed.
TJournalRead ReadJournal(const std::string& path);

} // namespace velarin
