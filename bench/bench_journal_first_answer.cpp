// The first answer of a start, its journal write included: the writer is made
// afresh and opens the file inside the clock, as it does at the first click
// after the program starts. The journals: none yet (the answer makes it: the
// first answer ever), one without answers, a million answers, and a damaged
// one (two ways) in a folder the user may not write to (it cannot be set
// aside). Beside them, the later answers on that damaged journal: the clicks
// after the first.
//
// The read-only folder means nothing to root: run this program as another
// user (e.g. `setpriv --reuid=65534 --regid=65534 --clear-groups`), or that
// case is skipped. Run with --benchmark_format=json.
#include <benchmark/benchmark.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/journal/journal.h"

#include "bench_journal_fill.h"
#include "bench_support.h"

using namespace velarin;

namespace {

// A scratch folder made read-only, writable again before it is removed.
struct TReadOnlyScratch {
    TScratch Dir;
    ~TReadOnlyScratch() { ::chmod(Dir.Dir.c_str(), 0700); }
};

// A million journal with `pages` pages overwritten, from page 2 (the tables'
// roots: the check of the whole file stops at once) or at its end (the last
// leaves, where a new run's rows go: the check reads the whole file first), in
// a folder made read-only.
enum class TDamage { Roots, End };

std::string MakeDamaged(const std::string& path, TDamage where)
{
    FillWithAMillion(path);
    const int fd = ::open(path.c_str(), O_WRONLY);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return {};
    const std::size_t pages = where == TDamage::Roots ? 3 : 16;
    const std::vector<char> junk(pages * 4096, '\x5a');
    const off_t at = where == TDamage::Roots ? 4096 : st.st_size - static_cast<off_t>(junk.size());
    if (::pwrite(fd, junk.data(), junk.size(), at) != static_cast<ssize_t>(junk.size()))
        return {};
    ::close(fd);
    // Its write-ahead log and index, as a copy killed while it wrote leaves
    // them: without them SQLite cannot open the journal in a read-only
    // folder at all, and neither the check nor a write is reached.
    for (const char* suffix : {"-wal", "-shm"})
        ::close(::open((path + suffix).c_str(), O_WRONLY | O_CREAT, 0600));
    return path;
}

const std::string& DamagedJournalInReadOnlyFolder(TDamage where)
{
    static TReadOnlyScratch roots, end;
    static const std::string rootsPath = [] {
        const std::string p = MakeDamaged(roots.Dir.File(JournalFileName), TDamage::Roots);
        ::chmod(roots.Dir.Dir.c_str(), 0555);
        return p;
    }();
    static const std::string endPath = [] {
        const std::string p = MakeDamaged(end.Dir.File(JournalFileName), TDamage::End);
        ::chmod(end.Dir.Dir.c_str(), 0555);
        return p;
    }();
    return where == TDamage::Roots ? rootsPath : endPath;
}

// Each iteration a new writer and its first answer; the writer's end (its
// closing of the database) is outside the clock.
void FirstAnswer(benchmark::State& state, const std::string& path)
{
    std::optional<TJournal> journal;
    bool ok = true;
    for (auto _ : state) {
        journal.emplace(path);
        const TJournalStatus s = journal->Answer(journal->BeginRun(ekColours), 1, 2, 700);
        ok = s.Ok;
        state.PauseTiming();
        journal.reset();
        state.ResumeTiming();
    }
    state.counters["written"] = ok ? 1 : 0;
}

void BM_FirstAnswerNoJournalYet(benchmark::State& state)
{
    std::optional<TScratch> dir;
    std::optional<TJournal> journal;
    for (auto _ : state) {
        state.PauseTiming();
        journal.reset();
        dir.emplace();
        const std::string path = dir->File(JournalFileName);
        state.ResumeTiming();
        journal.emplace(path);
        const TJournalStatus s = journal->Answer(journal->BeginRun(ekColours), 1, 2, 700);
        benchmark::DoNotOptimize(s.Ok);
    }
    journal.reset();
}
// A fixed count: the untimed part of each (a new folder, the journal closed) is
// longer than the timed one.
BENCHMARK(BM_FirstAnswerNoJournalYet)->Iterations(40)->Unit(benchmark::kMillisecond);

// A journal with its tables and no answer yet: each iteration on a fresh copy.
void BM_FirstAnswerEmptyJournal(benchmark::State& state)
{
    TScratch dir;
    const std::string empty = dir.File("empty.sqlite");
    const std::string path = dir.File(JournalFileName);
    {
        TJournal journal(empty);
        journal.Answer(journal.BeginRun(ekDigits), 1, 1, 1);
    }
    {
        SQLite::Database db(empty, SQLite::OPEN_READWRITE);
        db.exec("DELETE FROM answers; DELETE FROM runs; PRAGMA wal_checkpoint(TRUNCATE)");
    }
    std::optional<TJournal> journal;
    for (auto _ : state) {
        state.PauseTiming();
        journal.reset();
        std::filesystem::copy_file(empty, path, std::filesystem::copy_options::overwrite_existing);
        state.ResumeTiming();
        journal.emplace(path);
        const TJournalStatus s = journal->Answer(journal->BeginRun(ekColours), 1, 2, 700);
        benchmark::DoNotOptimize(s.Ok);
    }
    journal.reset();
}
BENCHMARK(BM_FirstAnswerEmptyJournal)->Iterations(100)->Unit(benchmark::kMillisecond);

void BM_FirstAnswerMillionAnswers(benchmark::State& state) { FirstAnswer(state, MillionJournal()); }
BENCHMARK(BM_FirstAnswerMillionAnswers)->Iterations(20)->Unit(benchmark::kMillisecond);

bool ReadOnlyMeansSomething(benchmark::State& state)
{
    if (::geteuid() != 0)
        return true;
    state.SkipWithError("root may write into a read-only folder: run as another user");
    return false;
}

void BM_FirstAnswerDamagedReadOnly(benchmark::State& state)
{
    if (!ReadOnlyMeansSomething(state))
        return;
    FirstAnswer(state, DamagedJournalInReadOnlyFolder(static_cast<TDamage>(state.range(0))));
}
BENCHMARK(BM_FirstAnswerDamagedReadOnly)
    ->ArgName("end")
    ->Arg(static_cast<int>(TDamage::Roots))
    ->Arg(static_cast<int>(TDamage::End))
    ->Unit(benchmark::kMillisecond);

// The clicks after the first on the same damaged journal, one writer.
void BM_LaterAnswerDamagedReadOnly(benchmark::State& state)
{
    if (!ReadOnlyMeansSomething(state))
        return;
    TJournal journal(DamagedJournalInReadOnlyFolder(static_cast<TDamage>(state.range(0))));
    const TJournal::TRunId run = journal.BeginRun(ekColours);
    journal.Answer(run, 1, 2, 700);
    for (auto _ : state) {
        const TJournalStatus s = journal.Answer(run, 1, 2, 700);
        benchmark::DoNotOptimize(s.Ok);
    }
    state.counters["waiting"] = static_cast<double>(journal.Pending());
}
BENCHMARK(BM_LaterAnswerDamagedReadOnly)
    ->ArgName("end")
    ->Arg(static_cast<int>(TDamage::Roots))
    ->Arg(static_cast<int>(TDamage::End))
    ->Unit(benchmark::kMillisecond);

} // namespace
