// A run's end, alone in a process of its own, for the test that kills it
// in the middle (core_journal_kill.cpp): begins a run of one exercise (a
// test with "test") in a journal beside FOLDER/Rezult.rzt, answers three
// cards, the first a hit, and ends it as the program ends a run. Its pid goes
// into FOLDER/driver.pid first, for whoever kills it.
//
//     journal_end_driver FOLDER [test]
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

#include "core/cards/cards.h"
#include "core/exercise/run.h"
#include "core/results/results.h"
#include "core_system_random.h"

using namespace velarin;
using namespace velarin::testing;

namespace {

constexpr TExerciseKind Kind = ekDigits;
constexpr std::int32_t Cards = 3;

// The card the generator draws next, the generator left as it was.
std::int32_t NextCard()
{
    const TCardRandom state = CardState();
    const std::int32_t card = DrawCard(KindInfo(Kind).Options);
    SetCardState(state);
    return card;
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
    TPlay play({ResultsPathIn(folder)});
    const std::unique_ptr<TRun> run = test ? play.StartTest({Kind, Cards, true}) : play.StartExercise(Kind);
    // A test's cards are 0, 1, 1 from the system's source.
    SystemRandom.Planned.assign({std::uint32_t{0}, std::uint32_t{1}, std::uint32_t{1}});
    SeedCardsFrom(1);
    for (std::int32_t i = 0; i < Cards; ++i) {
        const std::int32_t drawn = test ? (i == 0 ? 0 : 1) : NextCard();
        // The first a hit, the rest misses.
        const std::int32_t chosen = i == 0 ? drawn : (drawn + 1) % KindInfo(Kind).Options;
        if (!run->AnswerCard(chosen, 100).Journal.Ok)
            return 1;
    }
    // The end as the program makes it.
    const TRunEnding end = run->EndExercise();
    return end.Saved && end.Journal.Ok ? 0 : 1;
}
