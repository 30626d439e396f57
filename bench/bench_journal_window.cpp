// Opening the journal window on journals of 10 000, 100 000 and 1 000 000 answers
// (read, compute, build, paint the first frame), changing its choice at a
// million, and the memory a million answers take while the window is open.

#include <benchmark/benchmark.h>

#include <QPixmap>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>

#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "ui/journal/formdnevnik.h"
#include "core/journal/journal.h"
#include "core/journal/journalread.h"
#include "ui/files/journalfile.h"
#include "core/journal/journalhistory.h"
#include "ui/files/resultsfile.h"

namespace {

constexpr QSize ClientSize{792, 554};

// A journal of `answers` answers in runs of 20 to 200 over every exercise, a
// run every few minutes, a tenth of them never ended; made once per size.
const std::string& Journal(std::int64_t answers)
{
    static std::map<std::int64_t, std::pair<std::unique_ptr<QTemporaryDir>, std::string>> made;
    auto& entry = made[answers];
    if (!entry.first) {
        entry.first = std::make_unique<QTemporaryDir>();
        entry.second = entry.first->filePath(QStringLiteral("Rezult.rzt")).toStdString();
        SQLite::Database db(velarin::JournalPathBeside(entry.second), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(velarin::JournalSchema);
        db.exec("PRAGMA user_version = " + std::to_string(velarin::JournalVersion));
        SQLite::Transaction t(db);
        SQLite::Statement run(db, "INSERT INTO runs(kind, started_ms, ended_ms, saved) VALUES (?, ?, ?, ?)");
        SQLite::Statement answer(db, "INSERT INTO answers VALUES (?, ?, ?, ?, ?, ?)");
        std::mt19937_64 random(1);
        std::int64_t at = 1'780'000'000'000, left = answers;
        while (left > 0) {
            const int kind = static_cast<int>(random() % velarin::ExerciseKindCount);
            const int options = velarin::Kinds[static_cast<std::size_t>(kind)].Options;
            const std::int64_t cards = std::min<std::int64_t>(left, 20 + static_cast<std::int64_t>(random() % 181));
            const std::int64_t started = at;
            run.bind(1, kind);
            run.bind(2, started);
            const bool ended = random() % 10 != 0;
            if (ended)
                run.bind(3, started + cards * 1500);
            else
                run.bind(3);
            run.bind(4, ended ? 1 : 0);
            run.exec();
            run.reset();
            const std::int64_t id = db.getLastInsertRowid();
            for (std::int64_t n = 1; n <= cards; ++n) {
                answer.bind(1, id);
                answer.bind(2, static_cast<std::int64_t>(n));
                answer.bind(3, at);
                answer.bind(4, static_cast<int>(random() % static_cast<unsigned>(options)));
                answer.bind(5, static_cast<int>(random() % static_cast<unsigned>(options)));
                answer.bind(6, static_cast<std::int64_t>(800));
                answer.exec();
                answer.reset();
                at += 1500;
            }
            left -= cards;
            at += 300'000;
        }
        t.commit();
    }
    return entry.second;
}

// Resident memory in KiB.
long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 10, '\n');
    }
    return 0;
}

void BM_OpenJournalWindow(benchmark::State& state)
{
    SetResultsFilePath(Journal(state.range(0)));
    QPixmap frame(ClientSize);
    double grownMiB = 0;
    for (auto _ : state) {
        const long before = ResidentKiB();
        TFormDnevnik window;
        window.resize(ClientSize);
        window.render(&frame);
        benchmark::DoNotOptimize(frame);
        grownMiB = std::max(grownMiB, static_cast<double>(ResidentKiB() - before) / 1024);
    }
    // What the window holds while open, over what the program held before.
    state.counters["rss_growth_MiB"] = grownMiB;
    SetResultsFilePath({});
}
BENCHMARK(BM_OpenJournalWindow)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChangeJournalChoice(benchmark::State& state)
{
    SetResultsFilePath(Journal(state.range(0)));
    TFormDnevnik window;
    window.resize(ClientSize);
    QPixmap frame(ClientSize);
    window.render(&frame);
    int kind = 0;
    for (auto _ : state) {
        // One exercise, then all: each a click's worth of work and a repaint.
        window.SetChoice(static_cast<velarin::TExerciseKind>(kind));
        window.render(&frame);
        window.SetChoice(std::nullopt);
        window.render(&frame);
        kind = (kind + 1) % velarin::ExerciseKindCount;
    }
    state.SetItemsProcessed(2 * state.iterations());
    SetResultsFilePath({});
}
BENCHMARK(BM_ChangeJournalChoice)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

namespace {
// The window's steps at a million answers: the safe opening alone (which
// checks the file), and the whole read into memory.
void BM_OpenJournalForReading(benchmark::State& state)
{
    const std::string path = velarin::JournalPathBeside(Journal(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(velarin::OpenJournalForReading(path));
}
BENCHMARK(BM_OpenJournalForReading)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_ReadJournal(benchmark::State& state)
{
    const std::string path = velarin::JournalPathBeside(Journal(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(velarin::ReadJournal(path));
}
BENCHMARK(BM_ReadJournal)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
} // namespace
