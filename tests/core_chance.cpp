// Scores against guessing: chance levels and the probability of scoring at
// least as many hits by guessing alone.
//
// The expected probabilities were computed exactly with rational arithmetic
// (Python's fractions module: the binomial sums, and for the pooled values the
// convolution of the six distributions, all as fractions) and are written here
// to twelve significant digits; the code is allowed a relative error of 1e-9.
#include <gtest/gtest.h>

#include <limits>

#include <climits>
#include <cmath>
#include <vector>

#include "core/chance/anytime.h"
#include "core/chance/chance.h"
#include "core/results/results.h"

using namespace velarin;

namespace {

constexpr double Tolerance = 1e-9;

void ExpectNear(double actual, double expected)
{
    EXPECT_NEAR(actual, expected, expected * Tolerance) << "expected " << expected << ", got " << actual;
}

TResultsTable Parse(const char* text) { return ParseResults(text); }

// The example file: black-and-white last 1 of 3, all 5 of 12; grey 2 of 3,
// 4 of 9; colours 1 of 8, 3 of 20; digits 7 of 10 twice; no figures;
// emotions 3 of 12, 13 of 36.
const char* const ExampleFile = "1 3 5 12 2 3 4 9 1 8 3 20 7 10 7 10 0 0 0 0 3 12 13 36";

} // namespace

TEST(Chance, TailMatchesExactValues)
{
    struct TCase {
        const char* Name;
        std::int64_t Hits, Cards;
        std::int32_t Options;
        double Expected;
    };
    const TCase cases[] = {
        {"7 of 10 digits", 7, 10, 10, 9.121600000000e-06},
        {"37 of 70 colours", 37, 70, 8, 5.370013431544e-16},
        {"5 of 12 black and white", 5, 12, 2, 8.061523437500e-01},
        {"3 of 20 colours", 3, 20, 8, 4.646914372384e-01},
        {"13 of 36 emotions", 13, 36, 12, 3.421098657543e-06},
        {"2600 of 10000 at 1 in 4", 2600, 10000, 4, 1.101648837947e-02},
        {"no hits: certain", 0, 10, 2, 1.0},
        {"every card: 1 in 2 ten times", 10, 10, 2, 9.765625000000e-04},
        {"every card: 1 in 12 thirty-six times", 36, 36, 12, 1.410831482381e-39},
        // n = 2³¹ − 1 is odd, so by symmetry at least half the cards is exactly 1/2.
        {"2^31-1 cards, at least half", 1073741824, INT32_MAX, 2, 0.5},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::optional<double> p = GuessTail(c.Hits, c.Cards, c.Options);
        ASSERT_TRUE(p.has_value());
        ExpectNear(*p, c.Expected);
    }
}

TEST(Chance, TailAtTheLimitsStaysAProbability)
{
    // (1/2)^(2³¹−1) is far below the smallest double: 0, not NaN.
    const std::optional<double> all = GuessTail(INT32_MAX, INT32_MAX, 2);
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(*all, 0.0);
    const std::optional<double> one = GuessTail(1, INT32_MAX, 12);
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(*one, 1.0);
}

TEST(Chance, ValuesThatCannotBeAScoreHaveNoProbability)
{
    struct TCase {
        const char* Name;
        std::int64_t Hits, Cards;
        std::int32_t Options;
    };
    const TCase cases[] = {
        {"no cards", 0, 0, 2},
        {"hits without cards", 3, 0, 2},
        {"more hits than cards", 11, 10, 10},
        {"negative hits", -1, 10, 10},
        {"negative cards", 0, -10, 10},
        {"both negative", -5, -10, 10},
        {"no options", 1, 2, 0},
        {"one option is no guess", 1, 2, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_FALSE(GuessTail(c.Hits, c.Cards, c.Options).has_value());
    }
}

TEST(Chance, ExerciseLevelsAreOneInTheirOptions)
{
    const TStatisticsChance c = ComputeChances(Parse(ExampleFile));
    const double levels[] = {1.0 / 2, 1.0 / 3, 1.0 / 8, 1.0 / 10, 1.0 / 6, 1.0 / 12};
    const double expectedAll[] = {6, 3, 2.5, 1, 0, 3};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        if (k == 4) { // figures: nothing saved
            EXPECT_EQ(c.Last[k].Status, TChanceStatus::NoCards);
            EXPECT_FALSE(c.Last[k].Level.has_value());
            EXPECT_FALSE(c.Average[k].Probability.has_value());
            continue;
        }
        ASSERT_TRUE(c.Last[k].Level && c.Average[k].Level);
        EXPECT_DOUBLE_EQ(*c.Last[k].Level, levels[k]);
        EXPECT_DOUBLE_EQ(*c.Average[k].Level, levels[k]);
        EXPECT_DOUBLE_EQ(c.Average[k].Expected, expectedAll[k]);
        EXPECT_EQ(c.Average[k].Status, TChanceStatus::Ok);
        EXPECT_FALSE(c.Average[k].Approximate);
    }
    ExpectNear(*c.Average[3].Probability, 9.121600000000e-06);
    ExpectNear(*c.Average[5].Probability, 3.421098657543e-06);
}

TEST(Chance, OverallPoolsTheExercisesExactly)
{
    const TStatisticsChance c = ComputeChances(Parse(ExampleFile));

    const TChance& all = c.Average[6];
    EXPECT_EQ(all.Status, TChanceStatus::Ok);
    EXPECT_EQ(all.Hits, 32);
    EXPECT_EQ(all.Cards, 87);
    // (12/2 + 9/3 + 20/8 + 10/10 + 36/12) / 87 = 15.5 / 87
    ASSERT_TRUE(all.Level.has_value());
    EXPECT_DOUBLE_EQ(*all.Level, 15.5 / 87);
    EXPECT_DOUBLE_EQ(all.Expected, 15.5);
    ASSERT_TRUE(all.Probability.has_value());
    ExpectNear(*all.Probability, 3.894633292747e-06);
    EXPECT_FALSE(all.Approximate);

    const TChance& last = c.Last[6];
    EXPECT_EQ(last.Hits, 14);
    EXPECT_EQ(last.Cards, 36);
    // (3/2 + 3/3 + 8/8 + 10/10 + 12/12) / 36 = 5.5 / 36
    EXPECT_DOUBLE_EQ(*last.Level, 5.5 / 36);
    ExpectNear(*last.Probability, 2.157387935660e-04);
}

TEST(Chance, OneExerciseAloneMakesTheOverallItsOwn)
{
    // Only the digits saved, 7 of 10: the overall is that binomial, exactly.
    const TStatisticsChance c = ComputeChances(Parse("0 0 0 0 0 0 0 0 0 0 0 0 7 10 7 10"));
    for (const TChance& overall : {c.Last[6], c.Average[6]}) {
        EXPECT_DOUBLE_EQ(*overall.Level, 0.1);
        ExpectNear(*overall.Probability, 9.121600000000e-06);
    }
}

TEST(Chance, HandEditedFilesGiveNoProbability)
{
    struct TCase {
        const char* Name;
        const char* File;
        int Kind;                      // the kind whose values are odd
        TChanceStatus KindStatus, OverallStatus;  // of the all-runs values
        bool OverallLevel;
    };
    const TCase cases[] = {
        {"more hits than cards", "0 0 0 0 0 0 0 0 0 0 0 0 0 0 12 10 0 0 3 6", 3,
         TChanceStatus::Contradictory, TChanceStatus::Contradictory, true},
        {"negative hits", "0 0 -4 10 0 0 1 3", 0,
         TChanceStatus::Contradictory, TChanceStatus::Contradictory, true},
        {"negative cards: no level either", "0 0 4 -10 0 0 1 3", 0,
         TChanceStatus::Contradictory, TChanceStatus::Contradictory, false},
        {"cards cancelling out", "0 0 1 5 0 0 1 -5", 1,
         TChanceStatus::Contradictory, TChanceStatus::Contradictory, false},
        // The overall values leave out a kind without cards, as the chart does.
        {"hits without cards", "0 0 5 0 0 0 1 3", 0,
         TChanceStatus::Contradictory, TChanceStatus::Ok, true},
        {"nothing saved", "", 0, TChanceStatus::NoCards, TChanceStatus::NoCards, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The same odd numbers as the last run too: the last runs are pooled
        // on their own, with a guard of their own.
        TResultsTable table = Parse(c.File);
        for (int k = 0; k < ExerciseKindCount; ++k) {
            table[Slot(k, LastHits)] = table[Slot(k, TotalHits)];
            table[Slot(k, LastCards)] = table[Slot(k, TotalCards)];
        }
        const TStatisticsChance s = ComputeChances(table);
        for (const auto* series : {&s.Last, &s.Average}) {
            SCOPED_TRACE(series == &s.Last ? "last runs" : "all runs");
            const TChance& kind = (*series)[c.Kind];
            const TChance& overall = (*series)[6];
            EXPECT_EQ(kind.Status, c.KindStatus);
            EXPECT_EQ(overall.Status, c.OverallStatus);
            EXPECT_EQ(overall.Level.has_value(), c.OverallLevel);
            EXPECT_FALSE(kind.Probability.has_value());
            EXPECT_EQ(overall.Probability.has_value(), c.OverallStatus == TChanceStatus::Ok);
            for (const TChance& v : {kind, overall}) {
                if (v.Level) {
                    EXPECT_TRUE(std::isfinite(*v.Level) && *v.Level > 0 && *v.Level < 1);
                }
            }
        }
    }
}

// Counts read from a file may be as large as a count can be: pooled, they
// must neither overflow nor reach the exact convolution's memory.
TEST(Chance, CountsWhoseSumPassesTheLargestAreNoScore)
{
    constexpr std::int64_t Huge = std::int64_t{1} << 62, Largest = std::numeric_limits<std::int64_t>::max();
    const std::vector<std::vector<TGuessScore>> overflowing = {
        {{0, Huge, 2}, {0, Huge, 8}},
        {{Huge, Huge, 2}, {Huge, Huge, 2}, {1, 3, 10}},
        {{1, Largest, 2}, {1, 1, 12}},
        {{0, 5, 2}, {-Largest, 1, 3}, {-Largest, 1, 8}},
    };
    for (const auto& parts : overflowing) {
        SCOPED_TRACE(parts.size());
        TChance c;
        EXPECT_NO_THROW(c = ScoreChance(parts));
        EXPECT_EQ(c.Status, TChanceStatus::Contradictory);
        EXPECT_FALSE(c.Probability);
    }
    // Large but summable: a probability, from the approximation.
    const TChance c = ScoreChance(std::vector<TGuessScore>{{0, Huge / 2, 2}, {0, Huge / 2, 8}});
    EXPECT_EQ(c.Status, TChanceStatus::Ok);
    ASSERT_TRUE(c.Probability);
    EXPECT_DOUBLE_EQ(*c.Probability, 1.0);
}

TEST(Chance, PoolsUpToTwoThousandCardsAreExactAndLargerOnesApproximate)
{
    for (const std::int64_t cards : {ExactPoolLimit, ExactPoolLimit + 1}) {
        SCOPED_TRACE(cards);
        const std::vector<TGuessScore> parts = {{cards / 4, cards / 2, 2}, {cards / 8, cards - cards / 2, 8}};
        const TChance c = ScoreChance(parts);
        EXPECT_EQ(c.Approximate, cards > ExactPoolLimit);
        ASSERT_TRUE(c.Probability.has_value());
        const double exact = PooledTailExact(parts, c.Hits);
        EXPECT_NEAR(*c.Probability, exact, exact * (c.Approximate ? 1e-2 : 1e-12));
    }
    // One option count throughout is a single binomial, exact at any size.
    const std::vector<TGuessScore> same = {{600, 2000, 10}, {400, 2000, 10}};
    const TChance c = ScoreChance(same);
    EXPECT_FALSE(c.Approximate);
    ExpectNear(*c.Probability, *GuessTail(1000, 4000, 10));
}

TEST(Chance, ApproximationFollowsTheConvolutionNearTheSwitch)
{
    // Every tail probability above 10⁻⁶, from well below the mean upwards,
    // for pools just below and just above two thousand cards: evenly spread,
    // nearly all on one skewed exercise, and nearly all on the even one.
    struct TCase {
        const char* Name;
        std::vector<TGuessScore> Parts;
    };
    const TCase cases[] = {
        {"all six, 1990 cards", {{0, 332, 2}, {0, 332, 3}, {0, 332, 8}, {0, 332, 10}, {0, 331, 6}, {0, 331, 12}}},
        {"all six, 2010 cards", {{0, 335, 2}, {0, 335, 3}, {0, 335, 8}, {0, 335, 10}, {0, 335, 6}, {0, 335, 12}}},
        {"emotions and a few colours", {{0, 1990, 12}, {0, 20, 8}}},
        {"black and white and a few digits", {{0, 1995, 2}, {0, 10, 10}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        double mean = 0, variance = 0;
        for (const TGuessScore& s : c.Parts) {
            mean += static_cast<double>(s.Cards) / s.Options;
            variance += static_cast<double>(s.Cards) / s.Options * (1 - 1.0 / s.Options);
        }
        // Five standard deviations below the mean both are 1 to within 10⁻⁶.
        int checked = 0;
        for (auto h = static_cast<std::int64_t>(mean - 5 * std::sqrt(variance));; ++h) {
            const double exact = PooledTailExact(c.Parts, h);
            if (exact < 1e-6)
                break;
            const double approx = PooledTailApprox(c.Parts, h);
            ASSERT_LT(std::abs(approx - exact), 0.05 * exact) << "at " << h << " hits";
            ++checked;
        }
        EXPECT_GT(checked, 100);
    }
}

TEST(Chance, HugePoolsStayProbabilities)
{
    std::vector<TGuessScore> parts;
    for (std::int32_t options : {2, 3, 8, 10, 6, 12})
        parts.push_back({0, INT32_MAX, options});
    EXPECT_EQ(PooledTailApprox(parts, 0), 1.0);
    double previous = 1.0;
    // From below the mean to every card right: falling, never NaN.
    const std::int64_t all = 6LL * INT32_MAX;
    for (std::int64_t h : {all / 10, all / 5, all / 5 + 1000, all / 5 + 100000, all / 2, all})
    {
        SCOPED_TRACE(h);
        const double p = PooledTailApprox(parts, h);
        EXPECT_TRUE(p >= 0 && p <= previous);
        previous = p;
    }
    EXPECT_EQ(PooledTailApprox(parts, all + 1), 0.0);

    for (TGuessScore& s : parts)
        s.Hits = INT32_MAX / 4;
    const TChance c = ScoreChance(parts);
    EXPECT_EQ(c.Status, TChanceStatus::Ok);
    EXPECT_TRUE(c.Approximate);
    ASSERT_TRUE(c.Probability.has_value());
    EXPECT_TRUE(std::isfinite(*c.Probability));
}

namespace {

// P(A + B ≥ h) for two binomials, by summing the exact terms over the ±10
// standard deviations where they are not negligible: each term straight from
// the log-gamma function, nothing shared with the code under test.
class TTwoBinomialTail {
public:
    TTwoBinomialTail(TGuessScore a, TGuessScore b) : A(Terms(a)), B(Terms(b))
    {
        // TailB[j] = P(B ≥ FirstB + j), smallest terms first.
        TailB.assign(B.Pmf.size() + 1, 0.0);
        for (std::size_t j = B.Pmf.size(); j-- > 0;)
            TailB[j] = TailB[j + 1] + B.Pmf[j];
    }

    double operator()(std::int64_t h) const
    {
        double tail = 0;
        for (std::size_t i = 0; i < A.Pmf.size(); ++i) {
            const std::int64_t need = h - (A.First + static_cast<std::int64_t>(i)) - B.First;
            const double rest = need <= 0 ? 1.0 : need >= static_cast<std::int64_t>(TailB.size()) ? 0.0 : TailB[need];
            tail += A.Pmf[i] * rest;
        }
        return tail;
    }

private:
    struct TTerms {
        std::int64_t First = 0;
        std::vector<double> Pmf;
    };
    static TTerms Terms(TGuessScore s)
    {
        const double n = static_cast<double>(s.Cards), p = 1.0 / s.Options;
        const double sd = std::sqrt(n * p * (1 - p));
        TTerms t;
        t.First = std::max<std::int64_t>(0, static_cast<std::int64_t>(n * p - 10 * sd));
        const auto last = std::min<std::int64_t>(s.Cards, static_cast<std::int64_t>(n * p + 10 * sd));
        for (std::int64_t k = t.First; k <= last; ++k) {
            const double kk = static_cast<double>(k);
            t.Pmf.push_back(std::exp(std::lgamma(n + 1) - std::lgamma(kk + 1) - std::lgamma(n - kk + 1)
                                     + kk * std::log(p) + (n - kk) * std::log1p(-p)));
        }
        return t;
    }

    TTerms A, B;
    std::vector<double> TailB;
};

} // namespace

TEST(Chance, PooledTailNearTheMeanStaysRightAtAnySize)
{
    // Black-and-white and emotions, the most and the least even of the
    // exercises, half the cards each.
    struct TCase {
        const char* Name;
        std::int64_t CardsEach;
    };
    const TCase cases[] = {
        {"10^6 cards", 500'000},
        {"10^8 cards", 50'000'000},
        {"the largest pool", INT32_MAX},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TGuessScore bw{0, c.CardsEach, 2}, emotions{0, c.CardsEach, 12};
        const std::vector<TGuessScore> parts{bw, emotions};
        const TTwoBinomialTail exact(bw, emotions);
        const double n = static_cast<double>(c.CardsEach);
        const double mean = n / 2 + n / 12, sd = std::sqrt(n / 4 + n / 12 * 11 / 12);
        // Within ±0.1 standard deviation on a fine grid (every hit where the
        // grid is finer than that); then across ±1.5, over the switch to the
        // saddlepoint at ±1.
        for (const double reach : {0.1, 1.5}) {
            const auto lo = static_cast<std::int64_t>(std::floor(mean - reach * sd));
            const auto hi = static_cast<std::int64_t>(std::ceil(mean + reach * sd));
            const std::int64_t step = std::max<std::int64_t>(1, (hi - lo) / 200);
            double previous = 1.0;
            for (std::int64_t h = lo; h <= hi; h += step) {
                const double p = PooledTailApprox(parts, h);
                const double truth = exact(h);
                ASSERT_TRUE(p >= 0 && p <= 1) << h;
                ASSERT_LE(p, previous) << "rose at " << h << " hits";
                ASSERT_NEAR(p, truth, 0.01 * truth) << "at " << h << " hits";
                previous = p;
            }
        }
    }

    // 25 000 000 of 50 000 000 black-and-white, 4 166 663 of 50 000 000 emotions:
    // a hair below chance, not far above it.
    const std::vector<TGuessScore> file = {{25'000'000, 50'000'000, 2}, {4'166'663, 50'000'000, 12}};
    const TChance chance = ScoreChance(file);
    ASSERT_TRUE(chance.Probability.has_value());
    EXPECT_NEAR(*chance.Probability, 0.5004, 0.0001);
}

// The other side of a test's score: P(X ≤ hits), for a result below what
// guessing gives, exact at the ends and the complement of the upper tail.
TEST(GuessLowerTail, IsTheComplementOfTheUpperTailAndExactAtTheEnds)
{
    EXPECT_DOUBLE_EQ(*GuessLowerTail(0, 10, 2), 1.0 / 1024);
    EXPECT_EQ(*GuessLowerTail(10, 10, 2), 1.0);
    EXPECT_DOUBLE_EQ(*GuessLowerTail(0, 25, 10), std::pow(0.9, 25));
    EXPECT_FALSE(GuessLowerTail(11, 10, 2));
    EXPECT_FALSE(GuessLowerTail(0, 10, 1));
    for (const std::int32_t options : {2, 3, 6, 8, 10, 12})
        for (std::int64_t hits = 0; hits < 50; ++hits)
            EXPECT_NEAR(*GuessLowerTail(hits, 50, options) + *GuessTail(hits + 1, 50, options), 1.0, 1e-12)
                << hits << " of 50 at 1/" << options;
    // Below the guess range exactly when it is below 2.5 %, as the result's lower verdict says.
    for (const std::int32_t options : {2, 10})
        for (std::int64_t cards = 5; cards <= 200; ++cards)
            for (std::int64_t hits = 0; hits <= cards / options; ++hits)
                EXPECT_EQ(hits < GuessRange(cards, options).Low, *GuessLowerTail(hits, cards, options) < 0.025)
                    << hits << " of " << cards << " at 1/" << options;
}

// No hits is a certainty for guessing, whatever sums gave the figure; every
// score that can be judged carries the anytime figure of its parts.
TEST(ScoreChance, NoHitsIsCertainAndEveryScoreHasItsAnytimeFigure)
{
    const std::vector<TGuessScore> none{{0, 700, 2}, {0, 900, 12}, {0, 5000, 3}};
    EXPECT_EQ(*ScoreChance(none).Probability, 1.0);
    EXPECT_EQ(*ScoreChance(TGuessScore{0, 7, 8}).Probability, 1.0);
    const std::vector<TGuessScore> some{{60, 100, 2}, {9, 40, 8}};
    EXPECT_EQ(*ScoreChance(some).Anytime, AnytimeProbability(some));
    EXPECT_FALSE(ScoreChance(TGuessScore{12, 10, 10}).Anytime);
    EXPECT_FALSE(ScoreChance(TGuessScore{0, 0, 2}).Anytime);
}
