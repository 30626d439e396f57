// Cost of the exercise core: one draw, reading the results file, saving a run with
// and without the syncs that make it crash-safe, the statistics values and
// their probabilities by guessing, the anytime figure.
// Run with --benchmark_format=json; each is repeated so that medians are reported.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/cards/cards.h"
#include "core/chance/anytime.h"
#include "core/chance/chance.h"
#include "core/exercise/exercise.h"
#include "core/journal/journalseries.h"
#include "core/results/results.h"
#include "core/chance/statistics.h"

#include "bench_support.h"

using namespace velarin;

namespace {

TResultsTable Typical()
{
    TResultsTable t{};
    for (int k = 0; k < 6; ++k) {
        t[Slot(k, LastHits)] = 17 + k;
        t[Slot(k, LastCards)] = 60 + k;
        t[Slot(k, TotalHits)] = 12345 + k;
        t[Slot(k, TotalCards)] = 56789 + k;
    }
    return t;
}

void BM_DrawCard(benchmark::State& state)
{
    SeedCardsFrom(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(DrawCard(12));
}
BENCHMARK(BM_DrawCard)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ParseResults(benchmark::State& state)
{
    const std::string text = FormatResults(Typical());
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseResults(text));
}
BENCHMARK(BM_ParseResults)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LoadResults(benchmark::State& state)
{
    TScratch scratch;
    std::FILE* f = std::fopen(scratch.File(ResultsFileName).c_str(), "wb");
    const std::string text = FormatResults(Typical());
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadResults(scratch.File(ResultsFileName)));
}
BENCHMARK(BM_LoadResults)->Repetitions(5)->ReportAggregatesOnly(true);

// Arg 1: fsync of the file and of the directory, as every real save does;
// arg 0: the same locked, atomic replacement without them.
void BM_SaveRun(benchmark::State& state)
{
    TScratch scratch;
    const TSaveOptions options{state.range(0) != 0};
    int i = 0;
    for (auto _ : state) {
        const TSaveStatus s = SaveRun(scratch.File(ResultsFileName), i % 6, 1, 2, options);
        if (!s.Ok)
            state.SkipWithError(("save failed at " + s.Step).c_str());
        ++i;
    }
}
BENCHMARK(BM_SaveRun)->ArgName("sync")->Arg(1)->Arg(0)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_ComputeStatistics(benchmark::State& state)
{
    const TResultsTable table = Typical();
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeStatistics(table));
}
BENCHMARK(BM_ComputeStatistics)->Repetitions(5)->ReportAggregatesOnly(true);

// Both tables' probabilities: the typical one pools tens of thousands of cards
// (approximated) in its totals and a few hundred (convolved) in its last runs.
void BM_ComputeChances(benchmark::State& state)
{
    const TResultsTable table = Typical();
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeChances(table));
}
BENCHMARK(BM_ComputeChances)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// The anytime figure, worked out afresh at every answer from the totals: all
// six exercises, a million cards between them (its cost does not grow with
// the cards, only with the exercises). Goal: well under a millisecond.
void BM_AnytimeProbability(benchmark::State& state)
{
    std::vector<TGuessScore> parts;
    for (int k = 0; k < ExerciseKindCount; ++k)
        parts.push_back({40000 + 1000 * k, 166666, Kinds[static_cast<std::size_t>(k)].Options});
    for (auto _ : state)
        benchmark::DoNotOptimize(AnytimeProbability(parts));
}
BENCHMARK(BM_AnytimeProbability)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// The dearest exact case: the most pooled cards still convolved, spread over
// all six exercises.
void BM_PooledChanceExactLimit(benchmark::State& state)
{
    std::vector<TGuessScore> parts;
    for (std::int32_t options : {2, 3, 8, 10, 6, 12})
        parts.push_back({100, ExactPoolLimit / 6, options});
    parts.back().Cards += ExactPoolLimit % 6;
    for (auto _ : state)
        benchmark::DoNotOptimize(ScoreChance(parts));
}
BENCHMARK(BM_PooledChanceExactLimit)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// A test's needed hits for one exercise at a length (the dialog shows them as
// the length changes) and the judgement at its end, at the longest test.
void BM_NeededHits(benchmark::State& state)
{
    const auto options = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(NeededHits(TestMaxLength, options));
}
BENCHMARK(BM_NeededHits)->ArgName("options")->Arg(2)->Arg(3)->Arg(6)->Arg(8)->Arg(10)->Arg(12)
    ->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_JudgeTest(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(JudgeTest(560, TestMaxLength, 2));
}
BENCHMARK(BM_JudgeTest)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// What the journal window works out as its tests are shown: a row a test,
// each judged, and the verdict over all of them. Tests of 25 cards of every
// exercise in turn: 80 of them are the most cards still pooled exactly.
void BM_TestRowsAndVerdict(benchmark::State& state)
{
    TJournalHistory history;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        TJournalRun run;
        run.Kind = static_cast<TExerciseKind>(i % ExerciseKindCount);
        run.StartedMs = 1'780'000'000'000 + i * 600'000;
        run.EndedMs = run.StartedMs + 300'000;
        run.Cards = i % 7 ? 25 : 12;
        run.Hits = 25 / KindInfo(run.Kind).Options + static_cast<std::int32_t>(i % 3);
        run.Test = TJournalTest{25, TCardSource::System, true};
        run.Completed = run.Cards == 25;
        history.Runs.push_back(run);
    }
    for (auto _ : state) {
        const std::vector<TTestRow> rows = TestRows(history);
        benchmark::DoNotOptimize(CombineTests(rows));
    }
}
BENCHMARK(BM_TestRowsAndVerdict)->ArgName("tests")->Arg(10)->Arg(80)->Arg(400)
    ->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

} // namespace
