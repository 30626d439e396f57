// The journal's tests as the journal window shows them: a row a test with
// its judgement over its planned cards, and the verdict over every test
// started, with the broken-off ones' unanswered cards counted as misses.
// Worked out from a history held in memory, as the reader hands it over.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/chance/chance.h"
#include "core/journal/journalhistory.h"
#include "core/journal/journalseries.h"

namespace velarin {
namespace {

constexpr std::int64_t T0 = 1'780'000'000'000;   // a Unix time in milliseconds

TJournalRun Exercise(TExerciseKind kind, std::int32_t hits, std::int32_t cards, std::int64_t startedMs)
{
    TJournalRun r;
    r.Kind = kind;
    r.StartedMs = startedMs;
    r.EndedMs = startedMs + 60'000;
    r.Saved = hits > 0;
    r.Cards = cards;
    r.Hits = hits;
    r.Start = TRunStart{T0 - 1000, 42};
    return r;
}

// `ended` false: the program closed while the test was open.
TJournalRun Test(TExerciseKind kind, std::int32_t planned, bool feedback, std::int32_t hits, std::int32_t answered,
                 bool completed, bool ended, std::int64_t startedMs)
{
    TJournalRun r = Exercise(kind, hits, answered, startedMs);
    r.Test = TJournalTest{planned, TCardSource::System, feedback};
    r.Completed = completed;
    if (!ended) {
        r.EndedMs.reset();
        r.Saved = false;
    }
    return r;
}

// The exact distribution of a sum of binomials, in long double, convolved
// term by term: P(X ≥ hits).
long double PooledTail(const std::vector<TGuessScore>& parts, std::int64_t hits)
{
    std::vector<long double> pmf{1.0L};
    for (const TGuessScore& s : parts) {
        const long double p = 1.0L / s.Options;
        for (std::int64_t i = 0; i < s.Cards; ++i) {
            std::vector<long double> next(pmf.size() + 1, 0.0L);
            for (std::size_t k = 0; k < pmf.size(); ++k) {
                next[k] += pmf[k] * (1 - p);
                next[k + 1] += pmf[k] * p;
            }
            pmf.swap(next);
        }
    }
    long double tail = 0;
    for (std::size_t k = pmf.size(); k-- > static_cast<std::size_t>(std::max<std::int64_t>(hits, 0));)
        tail += pmf[k];
    return tail;
}

// An exercise run, a completed test, one broken off, one never ended, and
// another exercise run.
TJournalHistory History()
{
    TJournalHistory h;
    h.Runs = {
        Exercise(ekColours, 5, 20, T0),
        Test(ekDigits, 25, true, 7, 25, true, true, T0 + 100'000),
        Test(ekBlackWhite, 50, false, 14, 20, false, true, T0 + 200'000),
        Exercise(ekFigures, 3, 12, T0 + 300'000),
        Test(ekEmotions, 10, true, 1, 3, false, false, T0 + 400'000),
    };
    return h;
}

} // namespace

TEST(TestRows, ARowATestWithEveryFieldAndTheExercisesLeftOut)
{
    const TJournalHistory history = History();
    const std::vector<TTestRow> rows = TestRows(history);
    ASSERT_EQ(rows.size(), 3u);

    struct TExpected {
        std::uint32_t Run;
        std::int64_t StartedMs;
        TExerciseKind Kind;
        std::int32_t Planned, Answered, Hits;
        bool Feedback, Completed;
        TTestVerdict Verdict;
    };
    const TExpected expected[] = {
        // 7 of 25 of ten: 0.95 % by guessing.
        {1, T0 + 100'000, ekDigits, 25, 25, 7, true, true, TTestVerdict::Unlikely1},
        // 14 of 50 of two (30 not answered): below the guess range, 18 … 32.
        {2, T0 + 200'000, ekBlackWhite, 50, 20, 14, false, false, TTestVerdict::BelowGuessing},
        // Never ended: broken off. 1 of 10 of twelve.
        {4, T0 + 400'000, ekEmotions, 10, 3, 1, true, false, TTestVerdict::LikeGuessing},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const TTestRow& r = rows[i];
        const TExpected& e = expected[i];
        EXPECT_EQ(r.Run, e.Run);
        EXPECT_EQ(r.StartedMs, e.StartedMs);
        EXPECT_EQ(r.Kind, e.Kind);
        EXPECT_EQ(r.Planned, e.Planned);
        EXPECT_EQ(r.Answered, e.Answered);
        EXPECT_EQ(r.Hits, e.Hits);
        EXPECT_EQ(r.Feedback, e.Feedback);
        EXPECT_EQ(r.Completed, e.Completed);
        EXPECT_EQ(r.Judgement.Verdict, e.Verdict);
        // Judged over the planned cards, exactly.
        const std::int32_t options = KindInfo(e.Kind).Options;
        ASSERT_EQ(r.Judgement.Chance.Status, TChanceStatus::Ok);
        EXPECT_EQ(r.Judgement.Chance.Cards, e.Planned);
        EXPECT_FALSE(r.Judgement.Chance.Approximate);
        const long double tail = PooledTail({{0, e.Planned, options}}, e.Hits);
        EXPECT_NEAR(*r.Judgement.Chance.Probability, static_cast<double>(tail), 1e-12 * static_cast<double>(tail));
        EXPECT_NEAR(r.Judgement.Chance.Expected, static_cast<double>(e.Planned) / options, 1e-12);
    }
    EXPECT_EQ(rows[1].Judgement.Range.Low, 18);
    EXPECT_EQ(rows[1].Judgement.Range.High, 32);
}

TEST(TestRows, NoTestsNoRows)
{
    TJournalHistory h;
    EXPECT_TRUE(TestRows(h).empty());
    h.Runs = {Exercise(ekColours, 5, 20, T0), Exercise(ekDigits, 0, 3, T0 + 1000)};
    EXPECT_TRUE(TestRows(h).empty());
    const TTestsTotals t = CombineTests({});
    EXPECT_EQ(t.Tests, 0);
    EXPECT_EQ(t.Chance.Status, TChanceStatus::NoCards);
    EXPECT_FALSE(t.Chance.Probability);
}

TEST(CombineTests, EveryTestStartedPooledOverItsPlannedCards)
{
    const std::vector<TTestRow> rows = TestRows(History());
    const TTestsTotals t = CombineTests(rows);
    EXPECT_EQ(t.Tests, 3);
    EXPECT_EQ(t.BrokenOff, 2);
    EXPECT_EQ(t.Planned, 85);
    EXPECT_EQ(t.Hits, 22);

    const std::vector<TGuessScore> planned{{0, 25, 10}, {0, 50, 2}, {0, 10, 12}};
    ASSERT_EQ(t.Chance.Status, TChanceStatus::Ok);
    EXPECT_EQ(t.Chance.Hits, 22);
    EXPECT_EQ(t.Chance.Cards, 85);
    EXPECT_FALSE(t.Chance.Approximate);
    const long double tail = PooledTail(planned, 22);
    EXPECT_NEAR(*t.Chance.Probability, static_cast<double>(tail), 1e-12 * static_cast<double>(tail));
    EXPECT_DOUBLE_EQ(*t.Chance.Probability, PooledTailExact(planned, 22));
    EXPECT_NEAR(t.Chance.Expected, 2.5 + 25 + 10.0 / 12, 1e-12);
    const TGuessRange range = PooledGuessRange(planned);
    EXPECT_EQ(t.Range.Low, range.Low);
    EXPECT_EQ(t.Range.High, range.High);

    // Counted over the answered cards only, the broken-off test's 14 of 20
    // would read well above guessing; over its planned cards it does not.
    const std::vector<TGuessScore> answered{{0, 25, 10}, {0, 20, 2}, {0, 3, 12}};
    EXPECT_LT(PooledTailExact(answered, 22), 0.05);
    EXPECT_GT(*t.Chance.Probability, 0.5);
}

TEST(CombineTests, ExactUpToThePoolLimitAndApproximatedOnlyBeyond)
{
    struct TCase {
        const char* Name;
        std::vector<TGuessScore> Tests;   // hits, planned, options
        bool Approximate;
    };
    const TCase cases[] = {
        {"two options and three at the limit", {{520, 1000, 2}, {350, 1000, 3}}, false},
        {"one card past it", {{520, 1000, 2}, {350, 999, 3}, {1, 2, 12}}, true},
        {"past it, but one exercise: one binomial", {{520, 1000, 2}, {510, 1000, 2}, {490, 1000, 2}}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<TTestRow> rows;
        std::int64_t hits = 0;
        for (const TGuessScore& s : c.Tests) {
            TTestRow row;
            row.Kind = s.Options == 2 ? ekBlackWhite : s.Options == 3 ? ekGreyBlackWhite : ekEmotions;
            row.Planned = static_cast<std::int32_t>(s.Cards);
            row.Answered = row.Planned;
            row.Hits = static_cast<std::int32_t>(s.Hits);
            row.Completed = true;
            rows.push_back(row);
            hits += s.Hits;
        }
        const TTestsTotals t = CombineTests(rows);
        ASSERT_TRUE(t.Chance.Probability);
        EXPECT_EQ(t.Chance.Approximate, c.Approximate);
        const double exact = PooledTailExact(c.Tests, hits);
        if (c.Approximate) {
            EXPECT_DOUBLE_EQ(*t.Chance.Probability, PooledTailApprox(c.Tests, hits));
            EXPECT_NEAR(*t.Chance.Probability, exact, 1e-3 * exact);
        } else {
            EXPECT_NEAR(*t.Chance.Probability, exact, 1e-12 * exact);
        }
    }
}

} // namespace velarin

namespace velarin {

namespace {
// Test, as the suite's tests see it (inside one, the name is GoogleTest's).
TJournalRun TestRun(TExerciseKind kind, std::int32_t planned, std::int32_t hits, std::int32_t answered, std::int64_t startedMs)
{
    return Test(kind, planned, true, hits, answered, answered == planned, true, startedMs);
}
} // namespace

// The journal's count of tests begun against the rows there are: a test
// gone on from an earlier file was begun (and counted) there, so it stands
// in for none of the tests counted here; what the count has more of comes
// last, every planned card a miss.
TEST(TestRows, TestsBegunAndNoLongerThereComeLastAsMisses)
{
    TJournalHistory h;
    // A test of 30 digits that went on here after 5: 25 planned here, as
    // many as the tests counted.
    TJournalRun continued = TestRun(ekDigits, 25, 6, 25, T0 + 100'000);
    continued.Continued = 5;
    h.Runs = {continued, TestRun(ekDigits, 25, 9, 25, T0 + 200'000), TestRun(ekColours, 10, 3, 10, T0 + 300'000)};
    h.EmptyTests = {TestRun(ekDigits, 25, 0, 0, T0 + 150'000)};
    h.TestsBegun = {{ekColours, 10, 1}, {ekDigits, 25, 4}, {ekEmotions, 50, 0}};
    const std::vector<TTestRow> rows = TestRows(h);
    std::vector<std::string> seen;
    for (const TTestRow& r : rows)
        seen.push_back(std::to_string(r.Kind) + " " + std::to_string(r.Planned) + " hits " + std::to_string(r.Hits)
                       + " continued " + std::to_string(r.Continued) + (r.Missing ? " missing" : "")
                       + (r.Run == NoTestRun ? "" : " run " + std::to_string(r.Run)));
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "3 25 hits 6 continued 5 run 0",
                        "3 25 hits 0 continued 0",
                        "3 25 hits 9 continued 0 run 1",
                        "2 10 hits 3 continued 0 run 2",
                        "3 25 hits 0 continued 0 missing",
                        "3 25 hits 0 continued 0 missing",
                    }));
    // Combined, each missing test's planned cards are misses.
    const TTestsTotals totals = CombineTests(rows);
    EXPECT_EQ(totals.Planned, 25 + 25 + 25 + 10 + 25 + 25);
    EXPECT_EQ(totals.Hits, 6 + 9 + 3);
}

} // namespace velarin
