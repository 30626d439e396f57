// The journal on its own: one answer written (WAL, synchronous=NORMAL), and a
// journal of a million answers: its per-exercise totals, its opening for
// reading with the quick check, and its size on disk.
// Run with --benchmark_format=json.
#include <benchmark/benchmark.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <string>

#include "core/journal/journal.h"
#include "core/journal/journalread.h"

#include "bench_journal_fill.h"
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
