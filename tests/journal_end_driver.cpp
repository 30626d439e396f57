// A run's end, alone in a process of its own, for the test that kills it
// in the middle (core_journal_kill.cpp): begins a run of one exercise (a
// test with "test") in a journal beside FOLDER/Rezult.rzt, answers three
// cards, the first a hit, and ends it as the program ends a run. Its pid goes
// into FOLDER/driver.pid first, for whoever kills it.
//
//     journal_end_driver FOLDER [test]
#include <cstdio>
#include <string>
#include <unistd.h>

#include "core/cards/cards.h"
#include "core/journal/journal.h"
#include "core/results/results.h"

using namespace velarin;

namespace {

constexpr TExerciseKind Kind = ekDigits;
constexpr std::int32_t Cards = 3;

// The end of a run, in the order the program makes it: the journal told what
// the save will change (synced), the save, the journal told how it went.
// A kill at any moment between leaves the two agreeing.
bool EndRun(TJournal& journal, TJournal::TRunId run, bool test, const std::string& results, std::int32_t hits)
{
    TResultsChange change;
    ReadResultsFile(results, change.Before);
    change.After = MergeRun(change.Before, Kind, hits, Cards);
    journal.SaveBegins(run, test, change);
    const bool saved = SaveRun(results, Kind, hits, Cards).Ok;
    const TJournalStatus end = test ? journal.EndTest(run, saved, true) : journal.EndRun(run, saved);
    return saved && end.Ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [test]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const bool test = argc > 2 && std::string(argv[2]) == "test";
    if (std::FILE* pid = std::fopen((folder + "/driver.pid").c_str(), "w")) {
        std::fprintf(pid, "%d\n", static_cast<int>(::getpid()));
        std::fclose(pid);
    }
    const std::string results = ResultsPathIn(folder);
    TJournalOptions options;
    options.ResultsPath = results;
    TJournal journal(JournalPathBeside(results), options);
    const TJournal::TRunId run =
        test ? journal.BeginTest(Kind, {Cards, TCardSource::System, true}) : journal.BeginRun(Kind);
    SeedCardsFrom(1);
    std::int32_t hits = 0;
    for (std::int32_t i = 0; i < Cards; ++i) {
        const std::int32_t options = KindInfo(Kind).Options, drawn = DrawCard(options);
        // The first a hit, the rest misses.
        const std::int32_t chosen = i == 0 ? drawn : (drawn + 1) % options;
        hits += chosen == drawn;
        if (!journal.Answer(run, chosen, drawn, 100).Ok)
            return 1;
    }
    return EndRun(journal, run, test, results, hits) ? 0 : 1;
}
