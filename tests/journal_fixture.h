#pragma once
// Fixture journals for the suites that read one: the journal's own schema,
// filled with runs given by hand.

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "journal.h"

namespace velarin::testing {


struct TFixtureAnswer {
    std::int64_t AtMs;
    int Chosen, Drawn;
    std::int64_t ThinkMs = 700;
};

struct TFixtureRun {
    int Kind;
    std::optional<std::int64_t> EndedMs;   // empty: never ended
    bool Saved;
    std::vector<TFixtureAnswer> Answers;   // the first one's time is the run's start
    std::int64_t Id = 0;                   // 0: the next one
};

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
    explicit TFixtureJournal(const std::string& path)
        : Db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
    {
        Db.exec(velarin::JournalSchema);
        Db.exec("PRAGMA user_version = " + std::to_string(velarin::JournalVersion));
    }

    void Add(const TFixtureRun& run)
    {
        SQLite::Transaction t(Db);
        SQLite::Statement r(Db, "INSERT INTO runs(id, kind, started_ms, ended_ms, saved) VALUES (?, ?, ?, ?, ?)");
        if (run.Id)
            r.bind(1, static_cast<std::int64_t>(run.Id));
        r.bind(2, run.Kind);
        r.bind(3, static_cast<std::int64_t>(run.Answers.empty() ? 0 : run.Answers.front().AtMs));
        if (run.EndedMs)
            r.bind(4, static_cast<std::int64_t>(*run.EndedMs));
        r.bind(5, run.Saved ? 1 : 0);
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
};

} // namespace velarin::testing
