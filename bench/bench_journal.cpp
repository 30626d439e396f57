// The journal on its own: one answer written (WAL, synchronous=NORMAL), and a
// journal of a million answers: its per-exercise totals, its opening for
// reading with the quick check, and its size on disk.
// Run with --benchmark_format=json.
#include <benchmark/benchmark.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <string>

#include "journal.h"

#include "bench_support.h"

using namespace velarin;

namespace {

void BM_JournalAnswer(benchmark::State& state)
{
    TScratch dir;
    TJournal journal(dir.File(JournalFileName));
    const TJournal::TRunId run = journal.BeginRun(ekColours);
    journal.Answer(run, 0, 0, 1);   // opened and laid out before the clock
    std::int32_t i = 0;
    for (auto _ : state) {
        const TJournalStatus s = journal.Answer(run, i % 8, (i * 5) % 8, 700);
        benchmark::DoNotOptimize(s.Ok);
        ++i;
    }
}
BENCHMARK(BM_JournalAnswer)->Unit(benchmark::kMicrosecond);

// A million answers in runs of a hundred, in the order the program writes
// them (key order), made once by the writer's own layout through a bulk insert.
constexpr int Answers = 1'000'000;
constexpr int PerRun = 100;

const std::string& MillionJournal()
{
    static TScratch dir;
    static const std::string path = [] {
        const std::string p = dir.File(JournalFileName);
        {
            TJournal journal(p);
            journal.Answer(journal.BeginRun(ekDigits), 1, 1, 1);
        }
        SQLite::Database db(p, SQLite::OPEN_READWRITE);
        SQLite::Transaction t(db);
        SQLite::Statement run(db, "INSERT INTO runs(kind, started_ms, ended_ms, saved) VALUES (?, ?, ?, 1)");
        SQLite::Statement answer(db, "INSERT INTO answers VALUES (?, ?, ?, ?, ?, ?)");
        std::int64_t at = 1'767'225'600'000;
        std::uint32_t random = 12345;   // a guesser's hits: about one in the options
        for (int r = 1; r < Answers / PerRun; ++r) {
            const int kind = r % ExerciseKindCount;
            run.bind(1, kind);
            run.bind(2, at);
            run.bind(3, at + PerRun * 1500);
            run.exec();
            run.reset();
            const std::int64_t id = db.getLastInsertRowid();
            const int options = Kinds[static_cast<std::size_t>(kind)].Options;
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
        return p;
    }();
    return path;
}

void BM_JournalTotalsOfAMillion(benchmark::State& state)
{
    const std::string& path = MillionJournal();
    TJournalReader reader = OpenJournalForReading(path);
    if (!reader.Status.Ok) {
        state.SkipWithError(reader.Status.Detail.c_str());
        return;
    }
    for (auto _ : state) {
        const TJournalTotals totals = ReadJournalTotals(*reader.Db);
        benchmark::DoNotOptimize(totals);
    }
    state.counters["file_mb"] = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_JournalTotalsOfAMillion)->Unit(benchmark::kMillisecond);

void BM_JournalOpenForReadingAMillion(benchmark::State& state)
{
    const std::string& path = MillionJournal();
    for (auto _ : state) {
        TJournalReader reader = OpenJournalForReading(path);
        benchmark::DoNotOptimize(reader.Status.Ok);
    }
}
BENCHMARK(BM_JournalOpenForReadingAMillion)->Unit(benchmark::kMillisecond);

} // namespace
