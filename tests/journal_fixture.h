#pragma once
// Fixture journals for the suites that read one: the journal's own schema,
// filled with runs given by hand.

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/journal/journal.h"

namespace velarin::testing {


struct TFixtureAnswer {
    std::int64_t AtMs;
    int Chosen, Drawn;
    std::int64_t ThinkMs = 700;
};

struct TFixtureRun {
    int Kind;
    std::optional<std::int64_t> EndedMs;   // empty: never ended
    int Saved;   // 1 saved, 0 not; 2: the save was under way when the program stopped
    std::vector<TFixtureAnswer> Answers;   // the first one's time is the run's start
    std::int64_t Id = 0;                   // 0: the next one
    // The program start that wrote it (start_ms, pid); empty: not known, as
    // in a journal of version 1.
    std::optional<std::int64_t> StartMs = 1;
    std::int64_t Pid = 1;
    // A test's plan (version 3 on); empty: an exercise's run.
    std::optional<TJournalTest> Test = std::nullopt;
    std::optional<bool> Completed = std::nullopt;   // a test's end; empty: not ended
};

// The tables as version 1 made them (no start_ms, no pid).
inline constexpr const char* JournalSchemaV1 =
    "CREATE TABLE runs(id INTEGER PRIMARY KEY, kind INTEGER NOT NULL, started_ms INTEGER NOT NULL, "
    "ended_ms INTEGER, saved INTEGER NOT NULL DEFAULT 0);\n"
    "CREATE TABLE answers(run INTEGER NOT NULL REFERENCES runs(id), number INTEGER NOT NULL, "
    "at_ms INTEGER NOT NULL, chosen INTEGER NOT NULL, drawn INTEGER NOT NULL, think_ms INTEGER NOT NULL, "
    "PRIMARY KEY (run, number)) WITHOUT ROWID;\n"
    "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);\n"
    "CREATE INDEX answers_hits ON answers(run, chosen, drawn) WHERE chosen = drawn;\n";

// The tables as version 2 made them (no tests).
inline constexpr const char* JournalSchemaV2 =
    "CREATE TABLE runs(id INTEGER PRIMARY KEY, kind INTEGER NOT NULL, started_ms INTEGER NOT NULL, "
    "ended_ms INTEGER, saved INTEGER NOT NULL DEFAULT 0, start_ms INTEGER, pid INTEGER);\n"
    "CREATE TABLE answers(run INTEGER NOT NULL REFERENCES runs(id), number INTEGER NOT NULL, "
    "at_ms INTEGER NOT NULL, chosen INTEGER NOT NULL, drawn INTEGER NOT NULL, think_ms INTEGER NOT NULL, "
    "PRIMARY KEY (run, number)) WITHOUT ROWID;\n"
    "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);\n"
    "CREATE INDEX answers_hits ON answers(run, chosen, drawn) WHERE chosen = drawn;\n";

// The tables as version 3 made them (no test said it went on from an earlier file).
inline constexpr const char* JournalSchemaV3 =
    "CREATE TABLE runs(id INTEGER PRIMARY KEY, kind INTEGER NOT NULL, started_ms INTEGER NOT NULL, "
    "ended_ms INTEGER, saved INTEGER NOT NULL DEFAULT 0, start_ms INTEGER, pid INTEGER, "
    "planned INTEGER, source INTEGER NOT NULL DEFAULT 0, feedback INTEGER, completed INTEGER);\n"
    "CREATE TABLE answers(run INTEGER NOT NULL REFERENCES runs(id), number INTEGER NOT NULL, "
    "at_ms INTEGER NOT NULL, chosen INTEGER NOT NULL, drawn INTEGER NOT NULL, think_ms INTEGER NOT NULL, "
    "PRIMARY KEY (run, number)) WITHOUT ROWID;\n"
    "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);\n"
    "CREATE INDEX answers_hits ON answers(run, chosen, drawn) WHERE chosen = drawn;\n";

// The tables each version made, 1 up to the current one.
inline const char* SchemaOfVersion(int version)
{
    return version == 1 ? JournalSchemaV1 : version == 2 ? JournalSchemaV2 : version == 3 ? JournalSchemaV3
                                                                                          : velarin::JournalSchema;
}

// Answers that hit or miss, a second apart from `startMs`: `pattern` has one
// letter an answer, 'h' a hit and 'm' a miss (with option 0 against 1).
inline std::vector<TFixtureAnswer> Answers(std::int64_t startMs, const std::string& pattern)
{
    std::vector<TFixtureAnswer> out;
    for (std::size_t i = 0; i < pattern.size(); ++i)
        out.push_back({startMs + static_cast<std::int64_t>(i) * 1000, 0, pattern[i] == 'h' ? 0 : 1});
    return out;
}

class TFixtureJournal {
public:
    // A journal of the current version, or of an earlier one.
    explicit TFixtureJournal(const std::string& path, int version = velarin::JournalVersion)
        : Db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE), Version(version)
    {
        Db.exec(SchemaOfVersion(version));
        Db.exec("PRAGMA user_version = " + std::to_string(version));
    }

    void Add(const TFixtureRun& run)
    {
        SQLite::Transaction t(Db);
        SQLite::Statement r(Db, Version == 1   ? "INSERT INTO runs(id, kind, started_ms, ended_ms, saved) VALUES (?, ?, ?, ?, ?)"
                                : Version == 2 ? "INSERT INTO runs(id, kind, started_ms, ended_ms, saved, start_ms, pid) "
                                                 "VALUES (?, ?, ?, ?, ?, ?, ?)"
                                               : "INSERT INTO runs(id, kind, started_ms, ended_ms, saved, start_ms, pid, "
                                                 "planned, source, feedback, completed) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        if (run.Id)
            r.bind(1, static_cast<std::int64_t>(run.Id));
        r.bind(2, run.Kind);
        r.bind(3, static_cast<std::int64_t>(run.Answers.empty() ? 0 : run.Answers.front().AtMs));
        if (run.EndedMs)
            r.bind(4, static_cast<std::int64_t>(*run.EndedMs));
        r.bind(5, run.Saved);
        if (Version != 1 && run.StartMs) {
            r.bind(6, static_cast<std::int64_t>(*run.StartMs));
            r.bind(7, static_cast<std::int64_t>(run.Pid));
        }
        if (Version >= 3) {
            r.bind(9, run.Test ? static_cast<int>(run.Test->Source) : 0);
            if (run.Test) {
                r.bind(8, run.Test->Planned);
                r.bind(10, run.Test->Feedback ? 1 : 0);
            }
            if (run.Completed)
                r.bind(11, *run.Completed ? 1 : 0);
        }
        r.exec();
        const std::int64_t id = Db.getLastInsertRowid();
        SQLite::Statement a(Db, "INSERT INTO answers VALUES (?, ?, ?, ?, ?, ?)");
        int number = 0;
        for (const TFixtureAnswer& x : run.Answers) {
            a.bind(1, id);
            a.bind(2, ++number);
            a.bind(3, static_cast<std::int64_t>(x.AtMs));
            a.bind(4, x.Chosen);
            a.bind(5, x.Drawn);
            a.bind(6, static_cast<std::int64_t>(x.ThinkMs));
            a.exec();
            a.reset();
        }
        t.commit();
    }

    SQLite::Database Db;
    int Version;
};

inline // Every row `sql` gives, its columns as text ("NULL" for NULL) joined by '|'.
std::vector<std::string> Rows(const std::string& path, const std::string& sql)
{
    SQLite::Database db(path, SQLite::OPEN_READONLY);
    SQLite::Statement q(db, sql);
    std::vector<std::string> rows;
    while (q.executeStep()) {
        std::string row;
        for (int c = 0; c < q.getColumnCount(); ++c)
            row += (c ? "|" : "") + (q.getColumn(c).isNull() ? std::string("NULL") : q.getColumn(c).getString());
        rows.push_back(row);
    }
    return rows;
}

} // namespace velarin::testing
