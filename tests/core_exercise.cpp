// The exercise cycle: answers against the known draw from second 0, counters that
// outlive windows, and ending a run with and without a save. A test's run:
// its cards from the system's source (planned through the stand-in for
// getrandom), its own score, and its end merged as any run's.
#include <gtest/gtest.h>

#include <climits>

#include "core/cards/cards.h"
#include "core_support.h"
#include "core_system_random.h"
#include "core/exercise/run.h"
#include "core/journal/journal.h"
#include "core/journal/journalhistory.h"
#include "core/results/results.h"

using namespace velarin;
using namespace velarin::testing;

namespace {

// Shared ground for the tests: one play with its counters, and a scratch folder for its results.
// Tests that loop over cases call SetUp() again by hand for a fresh play and a reseeded draw
// sequence. The folder is not renewed by that, so a file written in one case is still there in the
// next unless it is rewritten or removed.
class ExerciseRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        P = std::make_unique<TPlay>(TResultsPlace{Dir.File()});
        // The card state is reached through a free function rather than through the play, so a new
        // TPlay alone would not be enough: the reseeding is what makes each SetUp() begin at the
        // same first card.
        SeedCardsFrom(0);   // colours then draw 2, 6, 0, 4, 6, 6, 4, 4
    }
    TAnswerResult AnswerCard(TExerciseKind kind, std::int32_t chosen) { return P->AnswerCard(kind, chosen); }
    // The kind's run ended into the results file at `path`.
    TEndResult EndExercise(TExerciseKind kind, const std::string& path)
    {
        // The place is changed on the play and stays changed afterwards, so a test can fail a save
        // at one path and then succeed at another with the same counters.
        P->SetPlace({path});
        return P->EndExercise(kind);
    }
    // Ends a run object and cuts its ending down to the two fields EndExercise reports, so both
    // ways of ending can be checked alike. The place is set on the play, not on the run, and must
    // be set before the run ends.
    TEndResult End(TRun& test, const std::string& path)
    {
        P->SetPlace({path});
        const TRunEnding e = test.EndExercise();
        return {e.SaveAttempted, e.Save};
    }
    TExerciseCounters Counters(TExerciseKind kind) const { return P->Counters(kind); }
    void SetCounters(TExerciseKind kind, TExerciseCounters c) { P->SetCounters(kind, c); }
    std::unique_ptr<TRun> StartTest(const TTestPlan& plan) { return P->StartTest(plan); }
    // Declared before P, so it is destroyed after it: the folder outlives the play that saves into
    // it.
    TScratchDir Dir;
    std::unique_ptr<TPlay> P;
};

// Builds a whole results table with a single kind filled in; the value-initialisation leaves the
// other slots at zero. Comparing a loaded file with it therefore also checks that no other kind
// was touched.
TResultsTable OneKind(int kind, std::int32_t lh, std::int32_t lc, std::int32_t th, std::int32_t tc)
{
    TResultsTable t{};
    t[Slot(kind, LastHits)] = lh;
    t[Slot(kind, LastCards)] = lc;
    t[Slot(kind, TotalHits)] = th;
    t[Slot(kind, TotalCards)] = tc;
    return t;
}

// Plans the system's cards so that answering 0 each time gives `hits` hits
// first, then misses, over `cards` answers, and answers them.
void Play(TRun& test, std::int32_t hits, std::int32_t cards)
{
    // A planned 0 draws card 0 and a planned 1 draws card 1 whatever the kind, since both lie
    // below the smallest option count, 2. With 3 hits over 5 cards the plan is 0, 0, 0, 1, 1, and
    // the answer 0 hits three times, then misses twice.
    for (std::int32_t i = 0; i < cards; ++i)
        SystemRandom.Planned.push_back(std::uint32_t{i < hits ? 0u : 1u});
    for (std::int32_t i = 0; i < cards; ++i)
        test.AnswerCard(0, 500);
}

} // namespace

TEST_F(ExerciseRun, AnswersScoreAgainstTheDrawnCard)
{
    struct TStep {
        std::int32_t Chosen;
        bool Hit;
        std::int32_t Hits, Cards, Percent;
    };
    struct TCase {
        const char* Name;
        std::vector<TStep> Steps;
    };
    // Each step gives the choice and the running totals after it. In the third case the choice 0
    // misses 2 and 6, then hits 0: one hit in three cards, 100 / 3 = 33. In the fourth, 2 and 6
    // hit and 1 misses 0: 200 / 3 = 66.
    const TCase cases[] = {
        {"first answer right", {{2, true, 1, 1, 100}}},
        {"first answer wrong", {{3, false, 0, 1, 0}}},
        {"wrong, wrong, right: 100 / 3 truncated", {{0, false, 0, 1, 0}, {0, false, 0, 2, 0}, {0, true, 1, 3, 33}}},
        {"two right of three: 66, not 67", {{2, true, 1, 1, 100}, {6, true, 2, 2, 100}, {1, false, 2, 3, 66}}},
        {"a choice outside the options never hits", {{8, false, 0, 1, 0}, {-1, false, 0, 2, 0}}},
    };
    // Three values are enough because no case has more than three steps; a longer case needs more
    // of the sequence here.
    const std::int32_t drawn[] = {2, 6, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Without the fresh start the second case would draw 6 instead of 2 and count on from the
        // first case's totals.
        SetUp();
        for (std::size_t i = 0; i < c.Steps.size(); ++i) {
            const TStep& s = c.Steps[i];
            const TAnswerResult r = AnswerCard(ekColours, s.Chosen);
            EXPECT_EQ(r.Drawn, drawn[i]);
            EXPECT_EQ(r.Hit, s.Hit);
            EXPECT_EQ(r.Hits, s.Hits);
            EXPECT_EQ(r.Cards, s.Cards);
            // The percent is compared only once there is a hit; the zeros in the table's hitless
            // steps are placeholders that are not checked.
            if (s.Hits > 0) {
                EXPECT_EQ(r.Percent, s.Percent);
            }
        }
        // The totals handed back with an answer and the counters kept by the play must be the same
        // numbers.
        EXPECT_EQ(Counters(ekColours).Hits, c.Steps.back().Hits);
        EXPECT_EQ(Counters(ekColours).Cards, c.Steps.back().Cards);
    }
}

TEST_F(ExerciseRun, EachKindDrawsFromItsOwnOptionCount)
{
    // First raw value from second 0 is 346; 346 mod N for each kind's N.
    struct TCase {
        TExerciseKind Kind;
        std::int32_t Options, RevealMs, FirstCard;
    };
    const TCase cases[] = {
        {ekBlackWhite, 2, 500, 0},  {ekGreyBlackWhite, 3, 500, 1}, {ekColours, 8, 500, 2},
        {ekDigits, 10, 500, 6},     {ekFigures, 6, 1000, 4},       {ekEmotions, 12, 1000, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        // Reseeding gives every kind the same first raw value. Without it the second kind would
        // take the next one, 13854878, and 13854878 mod 3 is 2, not the expected 1.
        SetUp();
        EXPECT_EQ(KindInfo(c.Kind).Options, c.Options);
        EXPECT_EQ(KindInfo(c.Kind).RevealMs, c.RevealMs);
        EXPECT_EQ(AnswerCard(c.Kind, 0).Drawn, c.FirstCard);
    }
}

TEST_F(ExerciseRun, KindsShareOneDrawSequenceButKeepTheirOwnCounters)
{
    EXPECT_EQ(AnswerCard(ekColours, 2).Drawn, 2);          // raw 346 mod 8
    // Digits use up the second raw value, which colours would have drawn as 6. The next colours
    // card therefore comes from the third value: the sequence moves on with each answer, whichever
    // kind asks.
    EXPECT_EQ(AnswerCard(ekDigits, 0).Drawn, 8);           // raw 13854878 mod 10
    EXPECT_EQ(AnswerCard(ekColours, 0).Drawn, 0);          // raw 1621890440 mod 8
    EXPECT_EQ(Counters(ekColours).Hits, 2);
    EXPECT_EQ(Counters(ekColours).Cards, 2);
    EXPECT_EQ(Counters(ekDigits).Hits, 0);
    EXPECT_EQ(Counters(ekDigits).Cards, 1);
    // A kind that was not played stays at zero, although the shared sequence has moved on.
    EXPECT_EQ(Counters(ekFigures).Cards, 0);
}

TEST_F(ExerciseRun, EndingWithoutAHitSavesNothingAndTheCountingGoesOn)
{
    for (int i = 0; i < 4; ++i)
        AnswerCard(ekColours, 7);   // 2, 6, 0, 4: never 7
    const TEndResult end = EndExercise(ekColours, Dir.File());
    // No attempt and Ok together mean there was nothing to save, which is not a failure. A caller
    // has to look at SaveAttempted to know whether a file was written.
    EXPECT_FALSE(end.SaveAttempted);
    EXPECT_TRUE(end.Save.Ok);
    EXPECT_TRUE(Dir.Names().empty());
    // The fifth colours card is 6, so the choice 0 misses. Five cards show that the four from
    // before the end were kept.
    const TAnswerResult next = AnswerCard(ekColours, 0);
    EXPECT_EQ(next.Cards, 5);
    EXPECT_EQ(next.Hits, 0);
}

TEST_F(ExerciseRun, EndingWithAHitMergesTheRunAndResetsTheCounters)
{
    WriteFile(Dir.File(), FormatResults(OneKind(ekFigures, 1, 2, 10, 20)));
    SetCounters(ekFigures, {3, 9});
    const TEndResult end = EndExercise(ekFigures, Dir.File());
    EXPECT_TRUE(end.SaveAttempted);
    EXPECT_TRUE(end.Save.Ok);
    // The last result is replaced by the run, 3 of 9, while the totals grow by it: 10 + 3 = 13
    // hits and 20 + 9 = 29 cards.
    EXPECT_EQ(LoadResults(Dir.File()), OneKind(ekFigures, 3, 9, 13, 29));
    EXPECT_EQ(Counters(ekFigures).Hits, 0);
    EXPECT_EQ(Counters(ekFigures).Cards, 0);
    EXPECT_EQ(AnswerCard(ekFigures, 0).Cards, 1);
}

TEST_F(ExerciseRun, FailedSaveKeepsTheRunForTheNextSave)
{
    SetCounters(ekDigits, {7, 10});
    // An ordinary file used below as if it were a folder, so that the save fails with ENOTDIR.
    WriteFile(Dir.File("plain"), "x");
    const TEndResult failed = EndExercise(ekDigits, Dir.File("plain") + "/Rezult.rzt");
    EXPECT_TRUE(failed.SaveAttempted);
    EXPECT_FALSE(failed.Save.Ok);
    EXPECT_EQ(failed.Save.Error, ENOTDIR);
    EXPECT_EQ(Counters(ekDigits).Hits, 7);
    EXPECT_EQ(Counters(ekDigits).Cards, 10);

    // The failed end drew no card, so this is still the first one from second 0.
    AnswerCard(ekDigits, 6);   // raw 346 mod 10: a hit
    const TEndResult saved = EndExercise(ekDigits, Dir.File());
    EXPECT_TRUE(saved.Save.Ok);
    // The kept 7 of 10 and the new hit make 8 of 11. There was no results file at this path
    // before, so last and total are equal.
    EXPECT_EQ(LoadResults(Dir.File()), OneKind(ekDigits, 8, 11, 8, 11));
    EXPECT_EQ(Counters(ekDigits).Cards, 0);
}

TEST_F(ExerciseRun, ReplacedFileIsASaveWhateverTheFolderSyncSays)
{
    // The folder's sync comes after the rename: the file holds the run by then,
    // so ending the same exercise again must not merge it a second time.
    struct TCase {
        const char* Name;
        int SyncError;
        bool Unconfirmed;   // the folder is named as not confirmed on the disk
    };
    // Only EIO and ENOSPC leave the folder named in UnsyncedFolder. EINVAL and EROFS count as a
    // file system that cannot sync folders, and are reported like a clean sync. In none of the
    // cases does the save itself fail.
    const TCase cases[] = {
        {"synced", 0, false},
        {"I/O error", EIO, true},
        {"no space left", ENOSPC, true},
        {"a file system that has no folder sync", EINVAL, false},
        {"a read-only file system", EROFS, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        // The folder is kept from case to case, so the file must go back to its starting totals;
        // otherwise the second case would add to 17 and 30.
        WriteFile(Dir.File(), FormatResults(OneKind(ekDigits, 1, 2, 10, 20)));
        SetCounters(ekDigits, {7, 10});
        const TFolderSyncFails fails(c.SyncError);
        const TEndResult first = EndExercise(ekDigits, Dir.File());
        EXPECT_TRUE(first.SaveAttempted);
        EXPECT_TRUE(first.Save.Ok);
        EXPECT_EQ(first.Save.UnsyncedFolder, c.Unconfirmed ? Dir.Path : "");
        if (c.Unconfirmed) {
            EXPECT_EQ(first.Save.Error, c.SyncError);
        }
        EXPECT_EQ(Counters(ekDigits).Hits, 0);
        EXPECT_EQ(Counters(ekDigits).Cards, 0);

        // The counters were reset by the first end, so there is no hit left and no save is tried.
        // Had they been kept, the totals would become 24 and 40 instead of staying at 17 and 30.
        const TEndResult second = EndExercise(ekDigits, Dir.File());
        EXPECT_FALSE(second.SaveAttempted);
        EXPECT_EQ(LoadResults(Dir.File()), OneKind(ekDigits, 7, 10, 17, 30));
        // The results file stands alone: no temporary file is left beside it, even when the folder
        // sync failed.
        EXPECT_EQ(Dir.Names(), std::vector<std::string>{"Rezult.rzt"});
    }
}

TEST_F(ExerciseRun, CountersHoldAtTheLimitAndThePercentStaysTrue)
{
    struct TCase {
        const char* Name;
        TExerciseCounters Before;
        std::int32_t Chosen;
        std::int32_t Hits, Cards, Percent;
    };
    // The first colours card is 2, so choosing 2 hits and 3 misses. At INT32_MAX a counter stays
    // where it is instead of wrapping. Half the limit over the limit is just under 50, truncated
    // to 49. In the last case 30000001 × 100 is 3000000100, beyond INT32_MAX, so the product needs
    // a wider type.
    const TCase cases[] = {
        {"both at the limit, a hit", {INT32_MAX, INT32_MAX}, 2, INT32_MAX, INT32_MAX, 100},
        {"cards at the limit, a miss", {INT32_MAX / 2, INT32_MAX}, 3, INT32_MAX / 2, INT32_MAX, 49},
        {"large counts, no 32-bit overflow in ×100", {30000000, 60000000}, 2, 30000001, 60000001, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        SetCounters(ekColours, c.Before);
        const TAnswerResult r = AnswerCard(ekColours, c.Chosen);
        EXPECT_EQ(r.Hits, c.Hits);
        EXPECT_EQ(r.Cards, c.Cards);
        EXPECT_EQ(r.Percent, c.Percent);
    }
}

TEST_F(ExerciseRun, TestAnswersScoreTheSystemsCardsAndLeaveTheCountersAlone)
{
    SetCounters(ekDigits, {1, 3});   // a free run of digits not yet ended
    // Remembered so that the end of the test can show that the free runs' sequence did not move.
    const std::uint64_t clock = CardState().State;
    // Taken mod 10 for digits, these raw values give the cards 6, 2, 3, 9 and 0, which are the
    // Drawn column of the steps below.
    const TSystemRandomPlan plan{std::uint32_t{6}, std::uint32_t{12}, std::uint32_t{3}, std::uint32_t{19}, std::uint32_t{20}};
    const std::unique_ptr<TRun> run = StartTest({ekDigits, 5, true});
        TRun& test = *run;
    struct TStep {
        std::int32_t Chosen, Drawn;
        bool Hit;
        std::int32_t Hits, Cards, Percent;
    };
    const TStep steps[] = {
        {6, 6, true, 1, 1, 100},
        {0, 2, false, 1, 2, 50},
        {3, 3, true, 2, 3, 66},
        {0, 9, false, 2, 4, 50},
        {0, 0, true, 3, 5, 60},
    };
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.Cards);
        // Asked before each answer, so the test must still be open with four of its five cards
        // answered.
        EXPECT_FALSE(test.Complete());
        const TAnswerResult r = test.AnswerCard(s.Chosen, 500).Score;
        EXPECT_EQ(r.Drawn, s.Drawn);
        EXPECT_EQ(r.Hit, s.Hit);
        EXPECT_EQ(r.Hits, s.Hits);
        EXPECT_EQ(r.Cards, s.Cards);
        EXPECT_EQ(r.Percent, s.Percent);
        EXPECT_EQ(test.Hits(), s.Hits);
        EXPECT_EQ(test.Cards(), s.Cards);
        // While a test is under way its cards stay in its own score; they reach the kind's
        // counters only through its end.
        EXPECT_EQ(Counters(ekDigits).Hits, 1);
        EXPECT_EQ(Counters(ekDigits).Cards, 3);
    }
    EXPECT_TRUE(test.Complete());
    // Complete and ended are separate states: the last answer completes the test, but it still has
    // to be ended to be saved.
    EXPECT_FALSE(test.Ended());
    // One request to the system for each card, with no second draw for any of them.
    EXPECT_EQ(plan.Calls(), 5);
    EXPECT_EQ(CardState().State, clock);
}

TEST_F(ExerciseRun, TestsInBetweenLeaveTheFreeRunsSequenceAsItWas)
{
    // Colours from second 0 draw 2, 6, 0, 4, 6, 6, 4, 4, whatever tests of
    // colours (or of anything) come between; and the free answers never ask
    // the system.
    const std::int32_t expected[] = {2, 6, 0, 4, 6, 6, 4, 4};
    const TSystemRandomPlan plan;
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        // Tests come before answers 1, 4 and 7: colours, emotions, colours. Each is dropped
        // without being ended, so its ten cards must not show up in the counters checked at the
        // end.
        if (i % 3 == 1) {
            const std::unique_ptr<TRun> run = StartTest({i % 2 ? ekColours : ekEmotions, 10, i % 2 == 0});
        TRun& test = *run;
            for (int j = 0; j < 10; ++j)
                test.AnswerCard(1, 500);
        }
        // Taken after the test in between, whose cards do ask the system, so that the comparison
        // covers the free answer alone.
        const int calls = plan.Calls();
        EXPECT_EQ(AnswerCard(ekColours, 0).Drawn, expected[i]) << "answer " << i;
        EXPECT_EQ(plan.Calls(), calls);
    }
    EXPECT_EQ(Counters(ekColours).Cards, 8);
    // The choice is 0 throughout, and 0 turns up once among the eight cards, as the third.
    EXPECT_EQ(Counters(ekColours).Hits, 1);
}

TEST_F(ExerciseRun, AnEndedTestIsAnEndedRunOfItsExercise)
{
    const TResultsTable before = OneKind(ekFigures, 1, 2, 10, 20);
    struct TCase {
        const char* Name;
        TExerciseCounters Pending;   // a free run of the kind not yet ended
        std::int32_t Hits, Answered, Length;
        bool Saved;
        TResultsTable After;
        TExerciseCounters Left;
    };
    // The run and the pending counters are added first, and the hits of the sum decide about the
    // save. In the third case 2 of 4 and 3 of 5 make 5 of 9, so the totals become 15 and 29. In
    // the fourth, 0 of 2 and 0 of 5 make 0 of 7: no save, and the seven cards wait in the
    // counters.
    const TCase cases[] = {
        {"completed with hits", {0, 0}, 3, 5, 5, true, OneKind(ekFigures, 3, 5, 13, 25), {0, 0}},
        {"broken off after two of ten, one hit", {0, 0}, 1, 2, 10, true, OneKind(ekFigures, 1, 2, 11, 22), {0, 0}},
        {"a free run's cards go with it", {2, 4}, 3, 5, 5, true, OneKind(ekFigures, 5, 9, 15, 29), {0, 0}},
        {"no hit: nothing saved, its cards stay counted", {0, 2}, 0, 5, 5, false, before, {0, 7}},
        {"broken off before the first hit", {0, 0}, 0, 3, 25, false, before, {0, 3}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        WriteFile(Dir.File(), FormatResults(before));
        SetCounters(ekFigures, c.Pending);
        const TSystemRandomPlan plan;
        const std::unique_ptr<TRun> run = StartTest({ekFigures, c.Length, true});
        TRun& test = *run;
        Play(test, c.Hits, c.Answered);
        // A run may be ended before it is complete; the broken-off cases go through the same end
        // as the completed ones.
        EXPECT_EQ(test.Complete(), c.Answered == c.Length);
        const TEndResult end = End(test, Dir.File());
        EXPECT_TRUE(test.Ended());
        EXPECT_EQ(end.SaveAttempted, c.Saved);
        EXPECT_TRUE(end.Save.Ok);
        EXPECT_EQ(LoadResults(Dir.File()), c.After);
        EXPECT_EQ(Counters(ekFigures).Hits, c.Left.Hits);
        EXPECT_EQ(Counters(ekFigures).Cards, c.Left.Cards);

        // A second end adds nothing, to the file or to the counters.
        const TEndResult again = End(test, Dir.File());
        // The cases without a hit test this hardest, as their cards are still in the counters:
        // adding the run twice would turn 0 of 7 into 0 of 12.
        EXPECT_FALSE(again.SaveAttempted);
        EXPECT_EQ(LoadResults(Dir.File()), c.After);
        EXPECT_EQ(Counters(ekFigures).Hits, c.Left.Hits);
        EXPECT_EQ(Counters(ekFigures).Cards, c.Left.Cards);
    }
}

TEST_F(ExerciseRun, AFailedSaveOfATestKeepsItsCardsForTheNextSave)
{
    SetCounters(ekEmotions, {1, 4});
    WriteFile(Dir.File("plain"), "x");
    const TSystemRandomPlan plan;
    const std::unique_ptr<TRun> run = StartTest({ekEmotions, 10, false});
        TRun& test = *run;
    Play(test, 2, 10);
    const TEndResult failed = End(test, Dir.File("plain") + "/Rezult.rzt");
    EXPECT_TRUE(failed.SaveAttempted);
    EXPECT_FALSE(failed.Save.Ok);
    EXPECT_EQ(failed.Save.Error, ENOTDIR);
    // The run is over although its save failed, so its cards move to the kind's counters: 1 + 2 =
    // 3 hits and 4 + 10 = 14 cards. The run object is not needed for the next save.
    EXPECT_EQ(Counters(ekEmotions).Hits, 3);
    EXPECT_EQ(Counters(ekEmotions).Cards, 14);

    // The next end of emotions takes them in, as after any failed save.
    const TEndResult saved = EndExercise(ekEmotions, Dir.File());
    EXPECT_TRUE(saved.Save.Ok);
    EXPECT_EQ(LoadResults(Dir.File()), OneKind(ekEmotions, 3, 14, 3, 14));
    EXPECT_EQ(Counters(ekEmotions).Cards, 0);
}

// A run's end as its window makes it (the journal told what the save will
// write, the save, the journal told how it went), with the program killed
// at each moment in between: the journal and "Rezult.rzt" never disagree.
// An exercise's run as well as a test's, completed or broken off.
TEST_F(ExerciseRun, AKillAtAnyMomentOfARunsEndLeavesTheJournalAndTheFileAgreeing)
{
    enum TKillAt { AfterLastAnswer, BeforeRename, AfterRename, AfterEnd };
    enum TRunKind { Exercise, TestCompleted, TestBrokenOff };
    struct TCase {
        const char* Name;
        TRunKind Kind;
        TKillAt At;
        TRunEnd End;     // what the journal then says
        bool InFile;
    };
    // The rename is the turning point: killed before it, the run reads as not saved, and killed
    // after it, as saved. Without any end begun, a completed test already reads as not saved,
    // while a broken-off test or an exercise is still open.
    const TCase cases[] = {
        {"a test completed, killed after its last answer", TestCompleted, AfterLastAnswer, TRunEnd::NotSaved, false},
        {"a test completed, killed before the rename", TestCompleted, BeforeRename, TRunEnd::NotSaved, false},
        {"a test completed, killed after the rename", TestCompleted, AfterRename, TRunEnd::Saved, true},
        {"a test completed, killed after its end", TestCompleted, AfterEnd, TRunEnd::Saved, true},
        {"a test broken off, killed after its last answer", TestBrokenOff, AfterLastAnswer, TRunEnd::Open, false},
        {"a test broken off, killed before the rename", TestBrokenOff, BeforeRename, TRunEnd::NotSaved, false},
        {"a test broken off, killed after the rename", TestBrokenOff, AfterRename, TRunEnd::Saved, true},
        {"a test broken off, killed after its end", TestBrokenOff, AfterEnd, TRunEnd::Saved, true},
        {"an exercise, killed after its last answer", Exercise, AfterLastAnswer, TRunEnd::Open, false},
        {"an exercise, killed before the rename", Exercise, BeforeRename, TRunEnd::NotSaved, false},
        {"an exercise, killed after the rename", Exercise, AfterRename, TRunEnd::Saved, true},
        {"an exercise, killed after its end", Exercise, AfterEnd, TRunEnd::Saved, true},
    };
    constexpr std::int32_t Length = 3;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string results = Dir.File(), journalPath = Dir.File(JournalFileName);
        std::remove(results.c_str());
        // The journal outlives each case in the shared folder. Left in place, it would hold the
        // earlier runs too, and the check for exactly one run would fail.
        std::remove(journalPath.c_str());
        WriteFile(results, FormatResults(OneKind(ekDigits, 1, 2, 10, 20)));
        // Two answers are fewer than Length, which is what leaves a test broken off; for an
        // exercise it is simply a short run.
        const std::int32_t cards = c.Kind == TestCompleted ? Length : 2;
        // The run is played in a child process so that the kill spares the test itself. Only what
        // the child left in its files can be examined afterwards.
        const int status = RunInChild([&] {
            // SIGKILL cannot be caught, so no destructor or exit handler gets to tidy up or finish
            // a write. The lambda's name hides the system call, hence the leading :: inside it.
            const auto kill = [] { ::kill(::getpid(), SIGKILL); };
            SeedCardsFrom(0);   // digits draw 6, 8 from second 0
            const std::unique_ptr<TRun> run = c.Kind == Exercise ? P->StartExercise(ekDigits)
                                                                 : StartTest({ekDigits, Length, true});
            // Only the tests draw from this plan, and they hit with every answer of 6. The
            // exercise draws 6, 8 from the seeded sequence: a hit and a miss.
            SystemRandom.Planned.assign(static_cast<std::size_t>(cards), std::uint32_t{6});
            for (std::int32_t i = 0; i < cards; ++i) {
                // The first card a 6 for both sources: at least one hit.
                if (!run->AnswerCard(6, 500).Journal.Ok)
                    return 1;
            }
            if (c.At == AfterLastAnswer)
                kill();
            // The hook is told false before the rename and true after it, which lets the two
            // middle moments be hit exactly.
            SetRenameHookForTests([&](bool renamed) {
                if ((c.At == BeforeRename && !renamed) || (c.At == AfterRename && renamed))
                    kill();
            });
            run->EndExercise();
            // The kill for AfterEnd: the end has returned by now, so the journal has been told how
            // the save went.
            kill();
            return 2;
        });
        // 128 plus the signal number marks a child that died by the kill. A status of 1 or 2 would
        // mean it returned by itself, and its files would prove nothing.
        ASSERT_EQ(status, 128 + SIGKILL);
        const TJournalRead read = ReadJournal(journalPath);
        ASSERT_TRUE(read.Status.Ok) << read.Status.Detail;
        ASSERT_EQ(read.History.Runs.size(), 1u);
        const TJournalRun& run = read.History.Runs[0];
        EXPECT_EQ(run.Cards, cards);
        EXPECT_EQ(run.End(), c.End);
        if (c.Kind != Exercise) {
            EXPECT_EQ(run.Completed, c.Kind == TestCompleted);
        }
        const TResultsTable file = LoadResults(results);
        // The file began with 20 digits cards in total. A saved run makes it 22 or 23, an unsaved
        // one leaves 20, so the total tells whether the run went in.
        EXPECT_EQ(file[Slot(ekDigits, TotalCards)] == 20 + cards, c.InFile);
        EXPECT_EQ(run.End() == TRunEnd::Saved, c.InFile);
    }
}
