// The journal's tables: the checks every opening makes (a database of ours,
// not newer, the columns and keys each version must have) and the steps
// that bring an older journal up to this version, or lay out a new one, in
// the transaction that holds the write lock. The writer lays out; the
// readers only check.
#include "core/journal/journalinternal.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string_view>
#include <utility>

#include "core/results/results.h"

#ifndef VELARIN_VERSION
#define VELARIN_VERSION ""
#endif

namespace velarin::journal_detail {

int UserVersion(TSqliteDb& db) { return static_cast<int>(db.QueryInt("PRAGMA user_version")); }

bool QuickCheckPasses(TSqliteDb& db)
{
    TSqliteStatement check(db, "PRAGMA quick_check");
    return check.Step() && check.Text(0) == "ok" && !check.Step();
}

// The checks every opening makes, reading or writing: a database, not newer
// than ours, and, with `wholeFile`, sound. An empty (new) file passes with
// version 0. The writer leaves out the scan of the whole file, which would
// hold up the answer: SQLite reports the damage it meets while writing.
TJournalStatus Inspect(TSqliteDb& db, int& version, bool wholeFile)
{
    try {
        version = UserVersion(db);
        if (version > JournalVersion)
            return Fail(TJournalFailure::Newer, 0, "user_version " + std::to_string(version));
        // No release of the program writes a version below 1 into a journal.
        if (version < 0)
            return Fail(TJournalFailure::Damaged, 0, "not a journal: user_version " + std::to_string(version));
        if (wholeFile && !QuickCheckPasses(db))
            return Fail(TJournalFailure::Damaged, 0, "quick_check");
    } catch (const TSqliteError& e) {
        return FromException(db.Handle(), e);
    }
    return {};
}

namespace {

// The columns each version's tables must have, with their place in the
// table's primary key (0: not in it): a key missing would let a run or an
// answer be there twice.
struct TRequiredColumn {
    const char* Table;
    const char* Name;
    int Key;
    int Since;   // the version that added it
};
constexpr TRequiredColumn RequiredColumns[] = {
    {"runs", "id", 1, 1},          {"runs", "kind", 0, 1},       {"runs", "started_ms", 0, 1},
    {"runs", "ended_ms", 0, 1},    {"runs", "saved", 0, 1},      {"runs", "start_ms", 0, 2},
    {"runs", "pid", 0, 2},         {"runs", "planned", 0, 3},    {"runs", "source", 0, 3},
    {"runs", "feedback", 0, 3},    {"runs", "completed", 0, 3},  {"runs", "continued", 0, 4},
    {"answers", "run", 1, 1},
    {"answers", "number", 2, 1},
    {"answers", "at_ms", 0, 1},    {"answers", "chosen", 0, 1},  {"answers", "drawn", 0, 1},
    {"answers", "think_ms", 0, 1}, {"meta", "key", 1, 1},        {"meta", "value", 0, 1},
};

} // namespace

// What is wrong with the tables of a journal of `version` (1 and up), or
// nothing. Throws TSqliteError on a failed read.
std::string SchemaFault(TSqliteDb& db, int version)
{
    TSqliteStatement columns(db, "SELECT name, pk FROM pragma_table_info(?)");
    for (const char* table : {"runs", "answers", "meta"}) {
        std::map<std::string, int> found;
        columns.Reset();
        columns.Bind(1, std::string(table));
        while (columns.Step())
            found[columns.Text(0)] = columns.Int(1);
        if (found.empty())
            return std::string("no table ") + table;
        int keys = 0;
        for (const TRequiredColumn& c : RequiredColumns) {
            if (c.Table != std::string_view(table) || c.Since > version)
                continue;
            const auto it = found.find(c.Name);
            if (it == found.end())
                return std::string("no column ") + table + "." + c.Name;
            if (it->second != c.Key)
                return std::string("the key of ") + table + " is not as made";
            keys += c.Key != 0;
        }
        if (std::count_if(found.begin(), found.end(), [](const auto& f) { return f.second != 0; }) != keys)
            return std::string("the key of ") + table + " is not as made";
    }
    // The writer takes a new run's id from the row SQLite numbers, so runs.id
    // must be that number (INTEGER PRIMARY KEY): any other key leaves the id
    // NULL, and the run's answers name no run. A rowid table keeps such a key
    // in an index of its own, and so does a table without rowid. The readers
    // count answers in the order the file keeps them, run after run: answers
    // is kept in the order of its key, a table without rowid.
    TSqliteStatement keyIndexes(db, "SELECT count(*) FROM pragma_index_list('runs') WHERE origin = 'pk'");
    if (!keyIndexes.Step() || keyIndexes.Int64(0) != 0)
        return "the key of runs is not the row's number";
    TSqliteStatement withoutRowid(db, "SELECT wr FROM pragma_table_list('answers')");
    if (!withoutRowid.Step() || withoutRowid.Int64(0) != 1)
        return "answers has a rowid";
    return {};
}

namespace {


// The steps from each version to the next, run in order in the transaction
// that holds the write lock: step i takes version i + 1 to i + 2.
constexpr const char* Migrations[] = {
    // Which start of the program wrote a run; unknown (NULL) for the runs before.
    "ALTER TABLE runs ADD COLUMN start_ms INTEGER; ALTER TABLE runs ADD COLUMN pid INTEGER;",
    // Tests: none before, so every run is an exercise's (NULL, the clock's 0, NULL, NULL).
    "ALTER TABLE runs ADD COLUMN planned INTEGER; ALTER TABLE runs ADD COLUMN source INTEGER NOT NULL DEFAULT 0; "
    "ALTER TABLE runs ADD COLUMN feedback INTEGER; ALTER TABLE runs ADD COLUMN completed INTEGER;",
    // Which test went on from an earlier file: not known before (NULL). The
    // tests begun are counted from here on, starting from the tests there
    // are: one deleted before now cannot be told.
    "ALTER TABLE runs ADD COLUMN continued INTEGER; "
    "INSERT OR REPLACE INTO meta(key, value) SELECT 'tests_begun.' || kind || '.' || planned, count(*) FROM runs "
    "WHERE typeof(kind) = 'integer' AND typeof(planned) = 'integer' GROUP BY kind, planned;",
};
static_assert(std::size(Migrations) == JournalVersion - 1, "a step to every version");

// The tables of a new journal, and what it keeps of its beginning.
void WriteNewJournal(TSqliteDb& db, const std::string& resultsPath, const std::string& programVersion)
{
    db.Exec(JournalSchema);
    TSqliteStatement meta(db, "INSERT INTO meta(key, value) VALUES (?, ?)");
    TResultsTable before {};
    if (!resultsPath.empty())
        ReadResultsFile(resultsPath, before);
    const std::string version_text = programVersion.empty() ? std::string(VELARIN_VERSION) : programVersion;
    for (const auto& [key, value] :
         {std::pair<const char*, std::string>{"created_ms", std::to_string(JournalNowMs())},
          {"program_version", version_text},
          {"results_before", FormatResults(before)}}) {
        meta.Bind(1, std::string(key));
        meta.Bind(2, value);
        meta.Exec();
    }
}

} // namespace

// Two copies may meet here at their first answer: the write lock decides
// which one lays out the tables or brings them up to this version, all of it
// or nothing. Returns why the file is not the journal, empty when it is; a
// newer journal found under the lock is left as it is, `version` telling.
std::string LayOut(TSqliteDb& db, int& version, const std::string& resultsPath, const std::string& programVersion)
{
    TSqliteTransaction transaction(db, "BEGIN IMMEDIATE");
    version = UserVersion(db);
    if (version > JournalVersion)
        return {};
    if (version < 0)
        return "not a journal: user_version " + std::to_string(version);
    if (version > 0 && version < JournalVersion) {
        if (std::string fault = SchemaFault(db, version); !fault.empty())
            return fault;
        for (int step = version; step < JournalVersion; ++step) {
            try {
                db.Exec(Migrations[step - 1]);
            } catch (const TSqliteError& e) {
                // Tables that cannot take the new columns are not the journal's.
                if (e.Primary() == SQLITE_ERROR)
                    return std::string("to version ") + std::to_string(step + 1) + ": " + e.what();
                throw;
            }
        }
        db.Exec("PRAGMA user_version = " + std::to_string(JournalVersion));
    }
    if (version == 0) {
        if (db.QueryInt("SELECT count(*) FROM sqlite_master") != 0)
            return "not a journal";
        WriteNewJournal(db, resultsPath, programVersion);
        db.Exec("PRAGMA user_version = " + std::to_string(JournalVersion));
    }
    transaction.Commit();
    return {};
}

} // namespace velarin::journal_detail
