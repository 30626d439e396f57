// A test of fixed length judged at its end: the hits it needs to be called
// unlikely by guessing (exact binomial tail below 5 % and below 1 %), and the
// verdict on a score.
//
// The spot values were worked out with integers (the tail as a sum of
// C(N, j)·(options − 1)^(N − j) over options^N, compared with 1/20 and 1/100
// exactly). The sweep compares every length a test may have, for every
// exercise, with the binomial distribution summed term by term in long
// double; over all of them no tail lies nearer to 5 % or 1 % than a relative
// 1.7·10⁻⁵, so that sum decides every case.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/cards/kinds.h"
#include "core/chance/chance.h"
#include "core/exercise/exercise.h"

using namespace velarin;

namespace {

// P(X ≥ k) for k = 0 … cards + 1, X ~ Binomial(cards, 1/options), in long
// double: each term from the one before, by the ratio of neighbours.
std::vector<long double> Tails(std::int64_t cards, std::int32_t options)
{
    const long double p = 1.0L / options, q = 1 - p;
    std::vector<long double> pmf(static_cast<std::size_t>(cards) + 1);
    pmf[0] = std::pow(q, static_cast<long double>(cards));
    for (std::int64_t k = 0; k < cards; ++k)
        pmf[static_cast<std::size_t>(k) + 1] =
            pmf[static_cast<std::size_t>(k)] * static_cast<long double>(cards - k) / static_cast<long double>(k + 1) * p / q;
    std::vector<long double> tail(static_cast<std::size_t>(cards) + 2, 0.0L);
    for (std::int64_t k = cards; k >= 0; --k)   // smallest terms first
        tail[static_cast<std::size_t>(k)] = tail[static_cast<std::size_t>(k) + 1] + pmf[static_cast<std::size_t>(k)];
    return tail;
}

std::int64_t LeastBelow(const std::vector<long double>& tail, long double level)
{
    std::int64_t k = 0;
    while (!(tail[static_cast<std::size_t>(k)] < level))
        ++k;
    return k;   // tail[cards + 1] is 0
}

} // namespace

TEST(NeededHits, MatchExactTailsForEveryExerciseAndLength)
{
    int checked = 0;
    for (const TKindInfo& kind : Kinds) {
        for (std::int64_t cards = TestMinLength; cards <= TestMaxLength; ++cards) {
            const auto tail = Tails(cards, kind.Options);
            const std::int64_t at5 = LeastBelow(tail, 0.05L), at1 = LeastBelow(tail, 0.01L);
            // The reference decides only where no tail is a rounding away
            // from the level.
            for (const auto& [k, level] : {std::pair{at5, 0.05L}, std::pair{at1, 0.01L}})
                for (std::int64_t j : {k - 1, k}) {
                    if (j >= 0) {
                        ASSERT_GT(std::fabs(tail[static_cast<std::size_t>(j)] / level - 1), 1e-9L)
                            << cards << " cards of " << kind.Options;
                    }
                }
            const TNeededHits needed = NeededHits(cards, kind.Options);
            EXPECT_EQ(needed.At5, at5) << cards << " cards of " << kind.Options;
            EXPECT_EQ(needed.At1, at1) << cards << " cards of " << kind.Options;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 6 * 996);
}

TEST(NeededHits, ExactValuesAndLengthsWhereNoCountReachesTheLevel)
{
    struct TCase {
        std::int64_t Cards;
        std::int32_t Options;
        std::int64_t At5, At1;
    };
    const TCase cases[] = {
        // Two options: all 5 is 1/32 ≈ 3.1 %, below 5 % but not 1 %; all 6
        // is 1/64 ≈ 1.6 %; all 7 is 1/128 ≈ 0.8 %.
        {5, 2, 5, 6},
        {6, 2, 6, 7},
        {7, 2, 7, 7},
        {5, 3, 4, 5},
        {5, 12, 3, 3},
        // The usual lengths.
        {24, 2, 17, 19}, {25, 2, 18, 19},
        {24, 3, 13, 15}, {25, 3, 13, 15},
        {24, 8, 7, 8},   {25, 8, 7, 8},
        {24, 10, 6, 7},  {25, 10, 6, 7},
        {24, 6, 8, 10},  {25, 6, 8, 10},
        {24, 12, 5, 7},  {25, 12, 6, 7},
        // Tails nearest the levels of all lengths: 6 options at 680 cards
        // (5 %) and at 534 (1 %), within 2·10⁻⁵ and 6·10⁻⁵ of them.
        {680, 6, 130, 137},
        {534, 6, 104, 110},
    };
    for (const TCase& c : cases) {
        const TNeededHits needed = NeededHits(c.Cards, c.Options);
        EXPECT_EQ(needed.At5, c.At5) << c.Cards << " cards of " << c.Options;
        EXPECT_EQ(needed.At1, c.At1) << c.Cards << " cards of " << c.Options;
    }
}

TEST(NeededHits, NothingToJudgeNeedsMoreThanAllCards)
{
    EXPECT_EQ(NeededHits(0, 2).At5, 1);
    EXPECT_EQ(NeededHits(0, 2).At1, 1);
    EXPECT_EQ(NeededHits(10, 1).At5, 11);
    EXPECT_EQ(NeededHits(10, 0).At1, 11);
    // One card of two: all of it is still 50 %.
    EXPECT_EQ(NeededHits(1, 2).At5, 2);
}

TEST(JudgeTest, Verdicts)
{
    struct TCase {
        std::int64_t Hits, Cards;
        std::int32_t Options;
        TTestVerdict Verdict;
    };
    // 10 cards of two: the guess range is 2 … 8; 9 of 10 is 1.1 %, 10 of 10 0.1 %.
    // 25 cards of ten: 6 hits are 3.3 %, 7 are 0.95 %.
    const TCase cases[] = {
        {0, 10, 2, TTestVerdict::BelowGuessing},
        {1, 10, 2, TTestVerdict::BelowGuessing},
        {2, 10, 2, TTestVerdict::LikeGuessing},
        {8, 10, 2, TTestVerdict::LikeGuessing},
        {9, 10, 2, TTestVerdict::Unlikely5},
        {10, 10, 2, TTestVerdict::Unlikely1},
        {5, 5, 2, TTestVerdict::Unlikely5},   // no count reaches 1 %
        {0, 25, 10, TTestVerdict::LikeGuessing},   // 7 % of guessers get none
        {5, 25, 10, TTestVerdict::LikeGuessing},
        {6, 25, 10, TTestVerdict::Unlikely5},
        {7, 25, 10, TTestVerdict::Unlikely1},
    };
    for (const TCase& c : cases) {
        const TTestJudgement j = JudgeTest(c.Hits, c.Cards, c.Options);
        EXPECT_EQ(j.Verdict, c.Verdict) << c.Hits << " of " << c.Cards << " of " << c.Options;
        ASSERT_EQ(j.Chance.Status, TChanceStatus::Ok);
        EXPECT_FALSE(j.Chance.Approximate);
        EXPECT_EQ(j.Chance.Hits, c.Hits);
        EXPECT_EQ(j.Chance.Cards, c.Cards);
    }
    const TTestJudgement ten = JudgeTest(5, 10, 2);
    EXPECT_EQ(ten.Range.Low, 2);
    EXPECT_EQ(ten.Range.High, 8);
    EXPECT_NEAR(*ten.Chance.Probability, 638.0 / 1024, 1e-12);
}

// The verdict says what the probability shown beside it says: unlikely below
// 5 % and 1 % exactly, at every score of every exercise at the usual lengths.
TEST(JudgeTest, VerdictFollowsTheExactProbability)
{
    for (const TKindInfo& kind : Kinds) {
        for (std::int32_t cards : TestLengths) {
            const auto tail = Tails(cards, kind.Options);
            for (std::int64_t hits = 0; hits <= cards; ++hits) {
                const TTestJudgement j = JudgeTest(hits, cards, kind.Options);
                const long double p = tail[static_cast<std::size_t>(hits)];
                const TTestVerdict expected = p < 0.01L   ? TTestVerdict::Unlikely1
                                              : p < 0.05L ? TTestVerdict::Unlikely5
                                              : hits < j.Range.Low ? TTestVerdict::BelowGuessing
                                                                   : TTestVerdict::LikeGuessing;
                EXPECT_EQ(j.Verdict, expected) << hits << " of " << cards << " of " << kind.Options;
                EXPECT_NEAR(*j.Chance.Probability, static_cast<double>(p), 1e-9 * static_cast<double>(p))
                    << hits << " of " << cards << " of " << kind.Options;
            }
        }
    }
}
