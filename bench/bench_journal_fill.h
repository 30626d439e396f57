#pragma once
// The journal the journal benchmarks read: a million answers of guessing.

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdint>
#include <string>

#include "core/journal/journal.h"
#include "core/cards/kinds.h"

#include "bench_support.h"

// A million answers in runs of a hundred, in one transaction, laid out by the
// writer's own first answer.
inline void FillWithAMillion(const std::string& path)
{
    {
        velarin::TJournal journal(path);
        journal.Answer(journal.BeginRun(velarin::ekDigits), 1, 1, 1);
    }
    SQLite::Database db(path, SQLite::OPEN_READWRITE);
    SQLite::Transaction t(db);
    SQLite::Statement run(db, "INSERT INTO runs(kind, started_ms, ended_ms, saved) VALUES (?, ?, ?, 1)");
    SQLite::Statement answer(db, "INSERT INTO answers(run, number, at_ms, chosen, drawn, think_ms) "
                                 "VALUES (?, ?, ?, ?, ?, ?)");
    constexpr int Answers = 1'000'000;
    constexpr int PerRun = 100;
    std::int64_t at = 1'767'225'600'000;
    std::uint32_t random = 12345;   // a guesser's hits: about one in the options
    for (int r = 1; r < Answers / PerRun; ++r) {
        const int kind = r % velarin::ExerciseKindCount;
        run.bind(1, kind);
        run.bind(2, at);
        run.bind(3, at + PerRun * 1500);
        run.exec();
        run.reset();
        const std::int64_t id = db.getLastInsertRowid();
        const int options = velarin::Kinds[static_cast<std::size_t>(kind)].Options;
        for (int n = 1; n <= PerRun; ++n) {
            at += 1500;
            answer.bind(1, id);
            answer.bind(2, n);
            answer.bind(3, at);
            answer.bind(4, (n * 7) % options);
            random = random * 1103515245u + 12345u;
            answer.bind(5, static_cast<int>((random >> 16) % static_cast<std::uint32_t>(options)));
            answer.bind(6, 900 + n);
            answer.exec();
            answer.reset();
        }
    }
    t.commit();
    db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

// The million answers, in the order the program writes them (key order),
// made once per benchmark program in a scratch folder of its own.
inline const std::string& MillionJournal()
{
    static TScratch dir;
    static const std::string path = [] {
        const std::string p = dir.File(velarin::JournalFileName);
        FillWithAMillion(p);
        return p;
    }();
    return path;
}
