// What the language adds to start-up: deciding it and loading its catalogue
// (the embedded English one, or Qt's Russian one from disk), and building the
// frame with every text looked up in the catalogue.

#include "ui/common/language.h"
#include "ui/frame/mainform.h"

#include <benchmark/benchmark.h>

static void BM_SystemLanguage(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(SystemLanguage());
}
BENCHMARK(BM_SystemLanguage)->Unit(benchmark::kMicrosecond);

// 0: Russian (Qt's catalogue from disk), 1: English (the embedded catalogue).
static void BM_UseLanguage(benchmark::State& state)
{
    const TLanguage language = state.range(0) ? TLanguage::English : TLanguage::Russian;
    for (auto _ : state)
        benchmark::DoNotOptimize(UseLanguage(language));
    UseLanguage(TLanguage::Russian);
}
BENCHMARK(BM_UseLanguage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

static void BM_BuildFrame(benchmark::State& state)
{
    UseLanguage(state.range(0) ? TLanguage::English : TLanguage::Russian);
    for (auto _ : state) {
        TMainForm frame;
        benchmark::DoNotOptimize(&frame);
    }
    UseLanguage(TLanguage::Russian);
}
BENCHMARK(BM_BuildFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
