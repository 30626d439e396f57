// The exercise cycle: answers against the known draw from second 0, counters that
// outlive windows, and ending a run with and without a save.
#include <gtest/gtest.h>

#include <climits>

#include "core/cards/cards.h"
#include "core_support.h"
#include "core/exercise/exercise.h"

using namespace velarin;
using namespace velarin::testing;

namespace {

class ExerciseRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int k = 0; k < ExerciseKindCount; ++k)
            SetCounters(static_cast<TExerciseKind>(k), {});
        SeedCardsFrom(0);   // colours then draw 2, 6, 0, 4, 6, 6, 4, 4
    }
    TScratchDir Dir;
};

TResultsTable OneKind(int kind, std::int32_t lh, std::int32_t lc, std::int32_t th, std::int32_t tc)
{
    TResultsTable t{};
    t[Slot(kind, LastHits)] = lh;
    t[Slot(kind, LastCards)] = lc;
    t[Slot(kind, TotalHits)] = th;
    t[Slot(kind, TotalCards)] = tc;
    return t;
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
    const TCase cases[] = {
        {"first answer right", {{2, true, 1, 1, 100}}},
        {"first answer wrong", {{3, false, 0, 1, 0}}},
        {"wrong, wrong, right: 100 / 3 truncated", {{0, false, 0, 1, 0}, {0, false, 0, 2, 0}, {0, true, 1, 3, 33}}},
        {"two right of three: 66, not 67", {{2, true, 1, 1, 100}, {6, true, 2, 2, 100}, {1, false, 2, 3, 66}}},
        {"a choice outside the options never hits", {{8, false, 0, 1, 0}, {-1, false, 0, 2, 0}}},
    };
    const std::int32_t drawn[] = {2, 6, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        for (std::size_t i = 0; i < c.Steps.size(); ++i) {
            const TStep& s = c.Steps[i];
            const TAnswerResult r = AnswerCard(ekColours, s.Chosen);
            EXPECT_EQ(r.Drawn, drawn[i]);
            EXPECT_EQ(r.Hit, s.Hit);
            EXPECT_EQ(r.Hits, s.Hits);
            EXPECT_EQ(r.Cards, s.Cards);
            if (s.Hits > 0) {
                EXPECT_EQ(r.Percent, s.Percent);
            }
        }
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
        SetUp();
        EXPECT_EQ(KindInfo(c.Kind).Options, c.Options);
        EXPECT_EQ(KindInfo(c.Kind).RevealMs, c.RevealMs);
        EXPECT_EQ(AnswerCard(c.Kind, 0).Drawn, c.FirstCard);
    }
}

TEST_F(ExerciseRun, KindsShareOneDrawSequenceButKeepTheirOwnCounters)
{
    EXPECT_EQ(AnswerCard(ekColours, 2).Drawn, 2);          // raw 346 mod 8
    EXPECT_EQ(AnswerCard(ekDigits, 0).Drawn, 8);           // raw 13854878 mod 10
    EXPECT_EQ(AnswerCard(ekColours, 0).Drawn, 0);          // raw 1621890440 mod 8
    EndReveal(ekColours);
    EXPECT_EQ(Counters(ekColours).Hits, 2);
    EXPECT_EQ(Counters(ekColours).Cards, 2);
    EXPECT_EQ(Counters(ekDigits).Hits, 0);
    EXPECT_EQ(Counters(ekDigits).Cards, 1);
    EXPECT_EQ(Counters(ekFigures).Cards, 0);
}

TEST_F(ExerciseRun, EndingWithoutAHitSavesNothingAndTheCountingGoesOn)
{
    for (int i = 0; i < 4; ++i)
        AnswerCard(ekColours, 7);   // 2, 6, 0, 4: never 7
    const TEndResult end = EndExercise(ekColours, Dir.File());
    EXPECT_FALSE(end.SaveAttempted);
    EXPECT_TRUE(end.Save.Ok);
    EXPECT_TRUE(Dir.Names().empty());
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
    EXPECT_EQ(LoadResults(Dir.File()), OneKind(ekFigures, 3, 9, 13, 29));
    EXPECT_EQ(Counters(ekFigures).Hits, 0);
    EXPECT_EQ(Counters(ekFigures).Cards, 0);
    EXPECT_EQ(AnswerCard(ekFigures, 0).Cards, 1);
}

TEST_F(ExerciseRun, FailedSaveKeepsTheRunForTheNextSave)
{
    SetCounters(ekDigits, {7, 10});
    WriteFile(Dir.File("plain"), "x");
    const TEndResult failed = EndExercise(ekDigits, Dir.File("plain") + "/Rezult.rzt");
    EXPECT_TRUE(failed.SaveAttempted);
    EXPECT_FALSE(failed.Save.Ok);
    EXPECT_EQ(failed.Save.Error, ENOTDIR);
    EXPECT_EQ(Counters(ekDigits).Hits, 7);
    EXPECT_EQ(Counters(ekDigits).Cards, 10);

    AnswerCard(ekDigits, 6);   // raw 346 mod 10: a hit
    const TEndResult saved = EndExercise(ekDigits, Dir.File());
    EXPECT_TRUE(saved.Save.Ok);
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

        const TEndResult second = EndExercise(ekDigits, Dir.File());
        EXPECT_FALSE(second.SaveAttempted);
        EXPECT_EQ(LoadResults(Dir.File()), OneKind(ekDigits, 7, 10, 17, 30));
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
