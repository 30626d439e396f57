#pragma once
// Reading the journal through SQLite, for the journal's own readers (totals,
// history, export) and their tests: the journal's face (journal.h) keeps
// SQLite out of the windows that only write answers.

#include <functional>
#include <optional>
#include <string>

#include "core/journal/journal.h"
#include "core/journal/sqlitedb.h"

namespace velarin {

// A journal opened for reading (the journal window): only a regular file, a
// link followed as the results file's links are, never waiting on a pipe or a
// device, no newer version, and quick_check passed; SQLite's files beside it
// (-journal, -wal, -shm), where present, regular files of the user's. Nothing
// is created, renamed or written, so a journal in a folder the user may not
// write to reads as well. Db is empty unless Status.Ok.
struct TJournalReader {
    std::optional<TSqliteDb> Db;
    TJournalStatus Status;
};
TJournalReader OpenJournalForReading(const std::string& path, int busyWaitMs = 200);

// Opens the journal as OpenJournalForReading does and lends the connection to
// `read` once its checks but quick_check have passed; quick_check runs at
// once on a second connection in a thread of its own, beside the read. Its
// verdict comes first: when the status is not Ok, whatever `read` gathered
// must be thrown away. A TSqliteError from `read` makes the status InUse (the
// database was busy) or Damaged. Nothing is thrown, created or written.
TJournalStatus ReadCheckedJournal(const std::string& path, const std::function<void(TSqliteDb&)>& read,
                                  int busyWaitMs = 200);

// The rules of the schema a reader holds each row to: a run's kind is an
// integer naming an exercise; an answer's run is an integer naming a run that
// keeps the rules, its number a positive integer, and its chosen and drawn
// integers among the options of its run's kind. From version 3 on, a run's
// source is 0 or 1; an exercise's run (planned NULL) has feedback and
// completed NULL; a test's planned is an integer 1 … JournalMaxPlanned, its
// feedback 0 or 1, its completed NULL, or 0 or 1 with an ended_ms; an answer
// of a test is numbered at most its planned (one past it is left out, the
// test's first planned answers still counted). A row that breaks them is not
// counted, nor is an answer of a missing or broken run. The writer never
// writes such a row.
// The run's rules as an SQL condition on its columns, for a journal of
// `version`: an older journal is read as it is, without the later columns.
const std::string& SoundRunSql(int version);
// The answer's own rules, on the row `q` stands at: the columns that hold
// its number, chosen and drawn, and its run's kind. A test's answer is
// checked against its plan besides. Checked here rather than
// in SQL, whose functions on every one of a million rows cost several times
// as much.
bool SoundAnswer(const TSqliteStatement& q, int number, int chosen, int drawn, TExerciseKind kind);
// The same on the values SQLite hands a function of the row.
bool SoundAnswer(sqlite3_value* number, sqlite3_value* chosen, sqlite3_value* drawn, TExerciseKind kind);

// The totals (journal.h) counted on an open connection. Throws TSqliteError
// on a failed read.
TJournalTotals ReadJournalTotals(TSqliteDb& db);

} // namespace velarin
