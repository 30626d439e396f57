// Reading the journal back and what the journal window computes from it: the
// runs against guessing, the running sum above chance, the totals, and the
// faults a journal file can have.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <sys/stat.h>
#include <tuple>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core_support.h"
#include "journal_fixture.h"
#include "core/journal/journalexport.h"
#include "core/journal/journalread.h"
#include "core/journal/journalhistory.h"
#include "core/journal/journalseries.h"

namespace velarin {
namespace {

using testing::Answers;
using testing::TFixtureJournal;
using testing::TFixtureRun;
using testing::TScratchDir;

constexpr std::int64_t T0 = 1'780'000'000'000;   // a Unix time in milliseconds

TJournalHistory Read(const std::string& path)
{
    TJournalRead r = ReadJournal(path);
    EXPECT_TRUE(r.Status.Ok) << r.Status.Detail;
    return std::move(r.History);
}

struct TExpectedPoint {
    double Percent, Low, High, Running;
    TRunEnd End;
};

struct TSeriesCase {
    const char* Name;
    std::vector<TFixtureRun> Runs;
    TJournalChoice Choice;
    std::vector<TExpectedPoint> Points;
    std::vector<double> Sums;       // after each answer
    std::int64_t Hits;
    double Expected;
    TGuessRange Range;              // after the last answer
};

// Worked by hand. Binomial(4, 1/8): P(0) = 0,586, P(≤ 1) = 0,921, P(≤ 2) = 0,993,
// so its 95 % range is 0 … 2 hits. Binomial(2, 1/2): 0 … 2. Binomial(1, 1/10): 0 … 1.
// Binomial(3, 1/2): 0 … 3. Two black-and-white answers and a digit put
// exactly 1/4 · 1/10 = 2,5 % on 3 hits, so the pool's range takes 3 in.
const TSeriesCase SeriesCases[] = {
    {"OneColourRun",
     {{ekColours, T0 + 9000, true, Answers(T0, "hmmh")}},
     ekColours,
     {{50, 0, 50, 50, TRunEnd::Saved}},
     {0.875, 0.75, 0.625, 1.5},
     2, 0.5, {0, 2}},
    {"RunsOfDifferentKindsUnderAll",
     {{ekBlackWhite, T0 + 5000, true, Answers(T0, "hm")},
      {ekDigits, T0 + 20000, true, Answers(T0 + 10000, "h")}},
     std::nullopt,
     {{50, 0, 100, 50, TRunEnd::Saved}, {100, 0, 100, 200.0 / 3, TRunEnd::Saved}},
     {0.5, 0, 0.9},
     2, 1.1, {0, 3}},
    {"OneKindOutOfTwo",
     {{ekBlackWhite, T0 + 5000, true, Answers(T0, "hm")},
      {ekDigits, T0 + 20000, true, Answers(T0 + 10000, "h")}},
     ekDigits,
     {{100, 0, 100, 100, TRunEnd::Saved}},
     {0.9},
     1, 0.1, {0, 1}},
    {"RunNeverEndedAndOneEndedWithoutHit",
     {{ekBlackWhite, T0 + 5000, false, Answers(T0, "mm")},
      {ekBlackWhite, std::nullopt, false, Answers(T0 + 10000, "h")}},
     ekBlackWhite,
     {{0, 0, 100, 0, TRunEnd::NotSaved}, {100, 0, 100, 100.0 / 3, TRunEnd::Open}},
     {-0.5, -1, -0.5},
     1, 1.5, {0, 3}},
    {"RunOfOneCard",
     {{ekDigits, T0 + 1000, false, Answers(T0, "m")}},
     std::nullopt,
     {{0, 0, 100, 0, TRunEnd::NotSaved}},
     {-0.1},
     0, 0.1, {0, 1}},
    // Two copies of the program answered at once: the answers go by time, not by run.
    {"InterleavedRunsInTimeOrder",
     {{ekBlackWhite, T0 + 9000, true, {{T0, 0, 0}, {T0 + 4000, 0, 0}}},
      {ekBlackWhite, T0 + 9000, true, {{T0 + 2000, 0, 1}}}},
     ekBlackWhite,
     {{100, 0, 100, 100, TRunEnd::Saved}, {0, 0, 100, 200.0 / 3, TRunEnd::Saved}},
     {0.5, 0, 0.5},
     2, 1.5, {0, 3}},
};

class SeriesFromJournal : public ::testing::TestWithParam<TSeriesCase> {};

TEST_P(SeriesFromJournal, MatchesTheHandComputedValues)
{
    const TSeriesCase& c = GetParam();
    TScratchDir dir;
    {
        TFixtureJournal j(dir.File("journal.sqlite"));
        for (const TFixtureRun& r : c.Runs)
            j.Add(r);
    }
    const TJournalHistory h = Read(dir.File("journal.sqlite"));

    const std::vector<TRunPoint> points = RunSeries(h, c.Choice);
    ASSERT_EQ(points.size(), c.Points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(points[i].Percent, c.Points[i].Percent);
        EXPECT_DOUBLE_EQ(points[i].Low, c.Points[i].Low);
        EXPECT_DOUBLE_EQ(points[i].High, c.Points[i].High);
        EXPECT_DOUBLE_EQ(points[i].Running, c.Points[i].Running);
        EXPECT_DOUBLE_EQ(points[i].Chance, 100.0 / points[i].Options);
        EXPECT_EQ(points[i].End, c.Points[i].End);
    }

    const TExcessSeries s = ExcessSeries(h, c.Choice);
    ASSERT_EQ(s.Sum.size(), c.Sums.size());
    for (std::size_t i = 0; i < s.Sum.size(); ++i)
        EXPECT_NEAR(s.Sum[i], c.Sums[i], 1e-12) << i;
    EXPECT_EQ(s.Hits, c.Hits);
    EXPECT_NEAR(s.Expected, c.Expected, 1e-12);
    EXPECT_EQ(s.Range.Low, c.Range.Low);
    EXPECT_EQ(s.Range.High, c.Range.High);
    // The extent holds the sum and both envelope curves at the end.
    const double upper = static_cast<double>(c.Range.High) - c.Expected;
    const double lower = static_cast<double>(c.Range.Low) - c.Expected;
    EXPECT_NEAR(s.High, std::max({0.0, upper, *std::max_element(c.Sums.begin(), c.Sums.end())}), 1e-12);
    EXPECT_NEAR(s.Low, std::min({0.0, lower, *std::min_element(c.Sums.begin(), c.Sums.end())}), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Journal, SeriesFromJournal, ::testing::ValuesIn(SeriesCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The exact distribution, term by term, to hold the quantiles to.
std::vector<double> Pmf(int n, double p)
{
    std::vector<double> pmf(static_cast<std::size_t>(n) + 1);
    for (int k = 0; k <= n; ++k)
        pmf[static_cast<std::size_t>(k)] = std::exp(std::lgamma(n + 1) - std::lgamma(k + 1) - std::lgamma(n - k + 1) +
                                                    k * std::log(p) + (n - k) * std::log1p(-p));
    return pmf;
}

TEST(GuessRange, IsTheNarrowestOutwardRangeHoldingNinetyFivePercent)
{
    struct TCase { int Cards, Options; };
    std::vector<TCase> cases = {{1, 2}, {1, 12}, {4, 8}, {10, 2}, {25, 3}, {40, 10}, {100, 6}, {500, 12}};
    // Every run length up to 200 of every exercise: the range is found by a
    // search from an estimate, and a few lengths need it to step down or up.
    for (const TKindInfo& kind : Kinds)
        for (int cards = 1; cards <= 200; ++cards)
            cases.push_back({cards, kind.Options});
    for (const TCase c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Cards << " cards of " << c.Options);
        const TGuessRange r = GuessRange(c.Cards, c.Options);
        const std::vector<double> pmf = Pmf(c.Cards, 1.0 / c.Options);
        double below = 0, above = 0;
        for (int k = 0; k < r.Low; ++k)
            below += pmf[static_cast<std::size_t>(k)];
        for (int k = static_cast<int>(r.High) + 1; k <= c.Cards; ++k)
            above += pmf[static_cast<std::size_t>(k)];
        // Each tail outside the range holds at most 2.5 % …
        EXPECT_LE(below, 0.025 + 1e-12);
        EXPECT_LE(above, 0.025 + 1e-12);
        // … and widening it is not needed: one more hit at either end would pass 2.5 %.
        EXPECT_GT(below + pmf[static_cast<std::size_t>(r.Low)], 0.025);
        EXPECT_GT(above + pmf[static_cast<std::size_t>(r.High)], 0.025);
    }
    EXPECT_EQ(GuessRange(0, 8).High, 0);
}

// The exact points of a count whose distribution is `pmf`, from its sums,
// each side summed from its own end: the least k with P(X ≤ k) ≥ 2.5 % and
// the least k with P(X > k) < 2.5 %. A side within 10⁻⁹ of 2.5 % is a tie
// (a pool of black-and-white cards and digits can hold exactly 1/40), and a
// tie widens the range.
TGuessRange ExactRange(const std::vector<double>& pmf)
{
    const double tie = 0.025 * (1 - 1e-9);
    const auto n = static_cast<std::int64_t>(pmf.size()) - 1;
    TGuessRange r{n, n};
    double below = 0;
    for (std::int64_t k = 0; k <= n; ++k)
        if ((below += pmf[static_cast<std::size_t>(k)]) >= tie) {
            r.Low = k;
            break;
        }
    for (std::int64_t k = 0; k <= n; ++k) {
        double above = 0;
        for (std::int64_t j = k + 1; j <= n; ++j)
            above += pmf[static_cast<std::size_t>(n - (j - k - 1))];   // smallest first
        if (above < tie) {
            r.High = k;
            break;
        }
    }
    return r;
}

std::vector<double> Convolve(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> out(a.size() + b.size() - 1, 0.0);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j)
            out[i + j] += a[i] * b[j];
    return out;
}

// A series of answers of the given exercises, in that order; the sums do not
// matter to the envelope.
TExcessSeries SeriesOfKinds(const std::vector<std::uint8_t>& kinds)
{
    TExcessSeries s;
    s.Kinds = kinds;
    s.Sum.assign(kinds.size(), 0.0);
    return s;
}

// The envelope after n answers of one exercise is its binomial range less
// the n/N guessing gives: every exercise, every count of answers to 500.
TEST(ExcessEnvelope, IsTheExactRangeOfEveryExerciseToFiveHundredAnswers)
{
    constexpr int Answers = 500;
    for (int kind = 0; kind < ExerciseKindCount; ++kind) {
        const int options = Kinds[static_cast<std::size_t>(kind)].Options;
        const std::vector<TExcessColumn> cols =
            DecimateExcess(SeriesOfKinds(std::vector<std::uint8_t>(Answers, static_cast<std::uint8_t>(kind))), Answers);
        ASSERT_EQ(cols.size(), std::size_t{Answers});
        for (int n = 1; n <= Answers; ++n) {
            SCOPED_TRACE(::testing::Message() << n << " answers of " << options);
            const std::vector<double> pmf = Pmf(n, 1.0 / options);
            const TGuessRange exact = ExactRange(pmf);
            const TExcessColumn& c = cols[static_cast<std::size_t>(n - 1)];
            const double expected = static_cast<double>(n) / options;
            ASSERT_NEAR(c.Upper, static_cast<double>(exact.High) - expected, 1e-9);
            ASSERT_NEAR(c.Lower, static_cast<double>(exact.Low) - expected, 1e-9);
        }
    }
}

// Several exercises in one series: the pool's exact distribution, by
// convolving each exercise's binomial, up to the exact limit of the
// probabilities; beyond it the approximation may differ by a hit only where
// the exact side is within a thousandth of 2.5 %.
TEST(ExcessEnvelope, PoolsTheExercisesExactlyToTheLimitAndCloselyBeyond)
{
    // Emotions alone at first, then every exercise at random.
    std::vector<std::uint8_t> kinds(40, ekEmotions);
    std::mt19937 random(3);
    while (kinds.size() < 2400)
        kinds.push_back(static_cast<std::uint8_t>(random() % ExerciseKindCount));
    const std::vector<TExcessColumn> cols = DecimateExcess(SeriesOfKinds(kinds), static_cast<int>(kinds.size()));
    ASSERT_EQ(cols.size(), kinds.size());

    std::vector<std::int64_t> at;
    for (std::int64_t n = 1; n <= 80; ++n)
        at.push_back(n);
    for (std::int64_t n = 137; n < 2400; n += 61)
        at.push_back(n);
    for (const std::int64_t n : {1999, 2000, 2001, 2002, 2400})
        at.push_back(n);
    for (const std::int64_t n : at) {
        SCOPED_TRACE(::testing::Message() << n << " answers");
        std::array<int, ExerciseKindCount> counts{};
        for (std::int64_t i = 0; i < n; ++i)
            ++counts[kinds[static_cast<std::size_t>(i)]];
        std::vector<double> pmf{1.0};
        double expected = 0;
        for (int k = 0; k < ExerciseKindCount; ++k) {
            const double p = 1.0 / Kinds[static_cast<std::size_t>(k)].Options;
            pmf = Convolve(pmf, Pmf(counts[static_cast<std::size_t>(k)], p));
            expected += counts[static_cast<std::size_t>(k)] * p;
        }
        const TGuessRange exact = ExactRange(pmf);
        const TExcessColumn& c = cols[static_cast<std::size_t>(n - 1)];
        const auto high = static_cast<std::int64_t>(std::llround(c.Upper + expected));
        const auto low = static_cast<std::int64_t>(std::llround(c.Lower + expected));
        ASSERT_NEAR(c.Upper, static_cast<double>(high) - expected, 1e-9);
        ASSERT_NEAR(c.Lower, static_cast<double>(low) - expected, 1e-9);
        if (n <= ExactPoolLimit) {
            EXPECT_EQ(high, exact.High);
            EXPECT_EQ(low, exact.Low);
            continue;
        }
        // P(X > k) and P(X ≤ k) from the exact distribution.
        const auto above = [&](std::int64_t k) {
            double sum = 0;
            for (std::size_t j = pmf.size(); j-- > static_cast<std::size_t>(k + 1);)
                sum += pmf[j];
            return sum;
        };
        const auto below = [&](std::int64_t k) {
            double sum = 0;
            for (std::int64_t j = 0; j <= k; ++j)
                sum += pmf[static_cast<std::size_t>(j)];
            return sum;
        };
        EXPECT_LE(std::abs(high - exact.High), 1);
        EXPECT_LE(std::abs(low - exact.Low), 1);
        if (high != exact.High) {
            EXPECT_NEAR(above(std::min(high, exact.High)), 0.025, 0.025e-3);
        }
        if (low != exact.Low) {
            EXPECT_NEAR(below(std::min(low, exact.Low)), 0.025, 0.025e-3);
        }
    }
}

// Above the envelope means what the totals' probability says: guessing gets
// as many hits or more less than 2.5 % of the time; below it, as few or
// fewer. One exercise at every count to 500, and pools on both sides of the
// exact limit, with the probability the window's totals show.
TEST(ExcessEnvelope, AboveMeansAsManyOrMoreByGuessingBelowTwoAndAHalfPercent)
{
    std::vector<std::vector<TGuessScore>> pools;
    for (const TKindInfo& kind : Kinds)
        for (std::int64_t n = 1; n <= 500; ++n)
            pools.push_back({{0, n, kind.Options}});
    pools.push_back({{0, 2, 2}, {0, 1, 10}});   // exactly 2,5 % on 3 hits
    pools.push_back({{0, 30, 2}, {0, 20, 10}});
    pools.push_back({{0, 700, 8}, {0, 900, 12}, {0, 300, 6}});
    pools.push_back({{0, 1000, 2}, {0, 1000, 12}});
    pools.push_back({{0, 1000, 2}, {0, 1001, 12}});
    pools.push_back({{0, 400, 2}, {0, 400, 3}, {0, 400, 8}, {0, 400, 10}, {0, 400, 6}, {0, 400, 12}});
    pools.push_back({{0, 1500, 10}, {0, 1500, 6}});
    pools.push_back({{0, 1987, 12}, {0, 1988, 12}});   // one exercise in two parts: its binomial
    for (const std::vector<TGuessScore>& pool : pools) {
        std::int64_t cards = 0;
        for (const TGuessScore& s : pool)
            cards += s.Cards;
        SCOPED_TRACE(::testing::Message() << pool.size() << " exercises, " << cards << " cards, the first of "
                                          << pool.front().Options);
        // P(at least h hits by guessing), as ScoreChance gives it.
        const auto atLeast = [&](std::int64_t h) {
            std::vector<TGuessScore> scored = pool;
            std::int64_t left = h;
            for (TGuessScore& s : scored) {
                s.Hits = std::min(left, s.Cards);
                left -= s.Hits;
            }
            return h <= 0 ? 1.0 : h > cards ? 0.0 : *ScoreChance(scored).Probability;
        };
        const TGuessRange r = PooledGuessRange(pool);
        ASSERT_LE(0, r.Low);
        ASSERT_LE(r.Low, r.High);
        ASSERT_LE(r.High, cards);
        // Above: High + 1 hits or more is rarer than 2,5 %; High or more is not.
        EXPECT_LT(atLeast(r.High + 1), 0.025);
        EXPECT_GE(atLeast(r.High), 0.025 * (1 - 1e-9));
        // Below: fewer than Low (Low − 1 or fewer) is rarer than 2,5 %; Low or fewer is not.
        EXPECT_LT(1 - atLeast(r.Low), 0.025);
        EXPECT_GE(1 - atLeast(r.Low + 1), 0.025 * (1 - 1e-9));
    }
}

TEST(DecimateExcess, KeepsEachColumnsTrueLeastAndGreatest)
{
    // A random walk: every answer lands in exactly one column, in order, and
    // each column's extremes are those of its answers.
    std::mt19937 random(7);
    TExcessSeries s;
    double sum = 0;
    for (int i = 0; i < 10007; ++i) {
        sum += (random() % 8 == 0 ? 1.0 : 0.0) - 0.125;
        s.Sum.push_back(sum);
        s.Kinds.push_back(ekColours);
    }
    for (const int columns : {1, 97, 600, 10007, 20000}) {
        SCOPED_TRACE(columns);
        const std::vector<TExcessColumn> cols = DecimateExcess(s, columns);
        EXPECT_EQ(cols.size(), std::min<std::size_t>(static_cast<std::size_t>(columns), s.Sum.size()));
        std::int64_t next = 0;
        for (const TExcessColumn& c : cols) {
            ASSERT_EQ(c.First, next);
            ASSERT_LE(c.First, c.Last);
            const auto b = s.Sum.begin() + c.First, e = s.Sum.begin() + c.Last + 1;
            const auto mn = std::min_element(b, e), mx = std::max_element(b, e);
            ASSERT_EQ(c.Min, *mn);
            ASSERT_EQ(c.Max, *mx);
            // The order they came in: some least before some greatest, or the reverse.
            const auto lastMin = std::find(std::make_reverse_iterator(e), std::make_reverse_iterator(b), *mn).base() - 1;
            const auto lastMax = std::find(std::make_reverse_iterator(e), std::make_reverse_iterator(b), *mx).base() - 1;
            ASSERT_TRUE(c.MinFirst ? mn <= lastMax : mx <= lastMin);
            // The envelope after the column's last answer.
            const TGuessRange range = GuessRange(c.Last + 1, 8);
            ASSERT_DOUBLE_EQ(c.Upper, static_cast<double>(range.High) - static_cast<double>(c.Last + 1) / 8);
            ASSERT_DOUBLE_EQ(c.Lower, static_cast<double>(range.Low) - static_cast<double>(c.Last + 1) / 8);
            next = c.Last + 1;
        }
        EXPECT_EQ(next, static_cast<std::int64_t>(s.Sum.size()));
    }
    EXPECT_TRUE(DecimateExcess({}, 100).empty());
}

struct TTotalsCase {
    const char* Name;
    std::vector<TFixtureRun> Runs;
    TJournalChoice Choice;
    std::int64_t Answers, Hits, InResults, NeverEnded, NotCarried, Unplaced;
    std::int64_t SaveUnknown = 0;
};

// The fixture's runs are of one start of the program unless a case gives
// another (start_ms, pid); none marks a run of version 1, whose start is
// not known.
const TTotalsCase TotalsCases[] = {
    // Ending without a hit keeps the cards for the next save of that kind.
    {"CarriedIntoTheNextSave",
     {{ekColours, T0 + 5000, false, Answers(T0, "mmm")},
      {ekColours, T0 + 20000, true, Answers(T0 + 10000, "hm")}},
     ekColours, 5, 1, 5, 0, 0, 0},
    // A save of another kind does not take them, nor empty their counters.
    {"NotCarriedByAnotherKind",
     {{ekColours, T0 + 5000, false, Answers(T0, "mmm")},
      {ekDigits, T0 + 20000, true, Answers(T0 + 10000, "hm")}},
     std::nullopt, 5, 1, 2, 0, 3, 0},
    {"CarriedPastAnotherKindsSave",
     {{ekColours, T0 + 5000, false, Answers(T0, "mmm")},
      {ekDigits, T0 + 20000, true, Answers(T0 + 10000, "hm")},
      {ekColours, T0 + 40000, true, Answers(T0 + 30000, "h")}},
     std::nullopt, 6, 2, 6, 0, 0, 0},
    // The program closed during a run: the next start counts afresh.
    {"LostWhenTheProgramClosed",
     {{ekColours, T0 + 5000, false, Answers(T0, "mmm")},
      {ekDigits, std::nullopt, false, Answers(T0 + 10000, "mh")},
      {ekColours, T0 + 40000, true, Answers(T0 + 30000, "h"), 0, 2}},
     std::nullopt, 6, 2, 1, 2, 3, 0},
    // Closed the usual way, nothing left open: still another start.
    {"RestartedAfterAnEndedRun",
     {{ekColours, T0 + 30'000, false, Answers(T0, std::string(30, 'm'))},
      {ekColours, T0 + 90'000'000, true, Answers(T0 + 86'400'000, "hhh" + std::string(17, 'm')), 0, 2}},
     ekColours, 50, 3, 20, 0, 30, 0},
    // Two copies started in the same millisecond are told apart by their process.
    {"AnotherCopyInTheSameMillisecond",
     {{ekColours, T0 + 5000, false, Answers(T0, "mmm"), 0, 7, 100},
      {ekColours, T0 + 20000, true, Answers(T0 + 10000, "hm"), 0, 7, 101}},
     ekColours, 5, 1, 2, 0, 3, 0},
    // Runs from before the journal kept its starts: a saved one holds its own
    // answers; for one ended unsaved, whether a later save took them cannot be told.
    {"StartNotKnown",
     {{ekColours, T0 + 5000, false, Answers(T0, "mmm"), 0, std::nullopt},
      {ekColours, T0 + 20000, true, Answers(T0 + 10000, "hm"), 0, std::nullopt},
      {ekDigits, std::nullopt, false, Answers(T0 + 30000, "mh"), 0, std::nullopt},
      {ekColours, T0 + 50000, false, Answers(T0 + 40000, "m")}},
     std::nullopt, 8, 2, 2, 2, 1, 3},
    {"NothingEnded",
     {{ekFigures, std::nullopt, false, Answers(T0, "hmm")}},
     ekFigures, 3, 1, 0, 3, 0, 0},
    // The program stopped while it saved (saved 2): that save took the run and
    // the cards carried into it, or none of them; the next start counts afresh.
    {"SaveUnderwayWhenTheProgramStopped",
     {{ekColours, T0 + 5000, false, Answers(T0, "mmm")},
      {ekColours, T0 + 20000, 2, Answers(T0 + 10000, "hm")},
      {ekColours, T0 + 40000, true, Answers(T0 + 30000, "h"), 0, 2}},
     ekColours, 6, 2, 1, 0, 0, 0, 5},
    {"SaveUnderwayStartNotKnown",
     {{ekColours, T0 + 5000, 2, Answers(T0, "hm"), 0, std::nullopt}},
     ekColours, 2, 1, 0, 0, 0, 0, 2},
};

class TotalsFromJournal : public ::testing::TestWithParam<TTotalsCase> {};

TEST_P(TotalsFromJournal, CountWhatTheResultsFileHolds)
{
    const TTotalsCase& c = GetParam();
    TScratchDir dir;
    {
        TFixtureJournal j(dir.File("journal.sqlite"));
        for (const TFixtureRun& r : c.Runs)
            j.Add(r);
    }
    const TChoiceTotals t = ChoiceTotals(Read(dir.File("journal.sqlite")), c.Choice);
    EXPECT_EQ(t.Answers, c.Answers);
    EXPECT_EQ(t.Hits, c.Hits);
    EXPECT_EQ(t.InResults, c.InResults);
    EXPECT_EQ(t.NeverEnded, c.NeverEnded);
    EXPECT_EQ(t.NotCarried, c.NotCarried);
    EXPECT_EQ(t.Unplaced, c.Unplaced);
    EXPECT_EQ(t.SaveUnknown, c.SaveUnknown);
    EXPECT_EQ(t.InResults + t.NeverEnded + t.NotCarried + t.Unplaced + t.SaveUnknown, t.Answers);
    EXPECT_EQ(t.Chance.Hits, c.Hits);
    EXPECT_EQ(t.Chance.Cards, c.Answers);
}

INSTANTIATE_TEST_SUITE_P(Journal, TotalsFromJournal, ::testing::ValuesIn(TotalsCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// As the program plays it: a colour run ended without a hit, the program
// closed; the next day 20 answers with 3 hits, saved. "Rezult.rzt" holds 20.
TEST(ChoiceTotals, AProgramStartedAgainHoldsOnlyItsOwnCards)
{
    TScratchDir dir;
    const std::string path = dir.File("journal.sqlite");
    std::int64_t firstMade = 0;
    {
        TJournal journal(path);
        firstMade = JournalNowMs();
        const TJournal::TRunId run = journal.BeginRun(ekColours);
        for (int i = 0; i < 30; ++i)
            ASSERT_TRUE(journal.Answer(run, 0, 1, 700).Ok);
        ASSERT_TRUE(journal.EndRun(run, false).Ok);
    }
    while (JournalNowMs() <= firstMade)
        ::usleep(500);
    {
        TJournal journal(path);
        const TJournal::TRunId run = journal.BeginRun(ekColours);
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(journal.Answer(run, 0, i < 3 ? 0 : 1, 700).Ok);
        ASSERT_TRUE(journal.EndRun(run, true).Ok);
    }
    const TChoiceTotals t = ChoiceTotals(Read(path), ekColours);
    EXPECT_EQ(t.Answers, 50);
    EXPECT_EQ(t.InResults, 20);
    EXPECT_EQ(t.NotCarried, 30);
}

TEST(ChoiceTotals, GiveTheExactProbabilityOfOneKind)
{
    TScratchDir dir;
    {
        TFixtureJournal j(dir.File("journal.sqlite"));
        j.Add({ekColours, T0 + 99000, true, Answers(T0, "hhhmmmmmmm")});
    }
    const TChoiceTotals t = ChoiceTotals(Read(dir.File("journal.sqlite")), std::nullopt);
    ASSERT_TRUE(t.Chance.Probability);
    EXPECT_NEAR(*t.Chance.Probability, *GuessTail(3, 10, 8), 1e-15);
    EXPECT_NEAR(t.Chance.Expected, 10.0 / 8, 1e-12);
}

TEST(ReadJournal, KeepsRunsWithTheirEndsAndCounts)
{
    TScratchDir dir;
    {
        TFixtureJournal j(dir.File("journal.sqlite"));
        j.Add({ekEmotions, T0 + 5000, true, Answers(T0, "mhh")});
        j.Add({ekFigures, std::nullopt, false, {}});   // a run whose answer was never written
        j.Add({ekGreyBlackWhite, std::nullopt, false, Answers(T0 + 9000, "m")});
    }
    const TJournalHistory h = Read(dir.File("journal.sqlite"));
    ASSERT_EQ(h.Runs.size(), 2u);
    EXPECT_EQ(h.Runs[0].Kind, ekEmotions);
    EXPECT_EQ(h.Runs[0].StartedMs, T0);
    EXPECT_EQ(h.Runs[0].EndedMs, T0 + 5000);
    EXPECT_EQ(h.Runs[0].Cards, 3);
    EXPECT_EQ(h.Runs[0].Hits, 2);
    EXPECT_EQ(h.Runs[1].Kind, ekGreyBlackWhite);
    EXPECT_EQ(h.Runs[1].End(), TRunEnd::Open);
    ASSERT_EQ(h.Answers.size(), 4u);
    EXPECT_EQ(h.Answers[3].Run, 1u);
    EXPECT_FALSE(h.Answers[3].Hit);
}

// Two windows answered in turn within the same milliseconds: the answers go
// by time, and among equal times in the order of the file, the first run's
// before the second's. Enough of them that a sort that is not stable would
// mix them up.
// A run whose program stopped during its save (saved 2) is told from
// "Rezult.rzt" beside the journal by the change its end recorded: the file as
// the save makes it, saved; as before it, not saved; otherwise, or with no
// change recorded (an earlier release's row), unknown. The totals follow.
TEST(ReadJournal, TellsASaveUnderwayFromTheResultsFile)
{
    enum TFile { AsAfter, AsBefore, Other, Missing };
    struct TCase {
        const char* Name;
        bool Test;           // a test's run, or an exercise's
        TFile File;          // what "Rezult.rzt" holds when the journal is read
        bool OldRow;         // the change gone: saved 2 alone, as an earlier release wrote it
        TRunEnd End;
    };
    const TCase cases[] = {
        {"an exercise's run, the file saved", false, AsAfter, false, TRunEnd::Saved},
        {"an exercise's run, the file as before", false, AsBefore, false, TRunEnd::NotSaved},
        {"a test, the file saved", true, AsAfter, false, TRunEnd::Saved},
        {"a test, the file as before", true, AsBefore, false, TRunEnd::NotSaved},
        {"a test, another copy saved since", true, Other, false, TRunEnd::SaveUnknown},
        {"a test, the file gone", true, Missing, false, TRunEnd::SaveUnknown},
        {"an earlier release's row, the file saved", true, AsAfter, true, TRunEnd::SaveUnknown},
    };
    TResultsTable before {};
    before[Slot(ekDigits, TotalHits)] = 7;
    before[Slot(ekDigits, TotalCards)] = 40;
    const TResultsTable after = MergeRun(before, ekDigits, 2, 3), other = MergeRun(after, ekDigits, 1, 1);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScratchDir dir;
        const std::string results = dir.File(), path = dir.File(JournalFileName);
        testing::WriteFile(results, FormatResults(before));
        {
            TJournalOptions options;
            options.ResultsPath = results;
            TJournal journal(path, options);
            const TJournal::TRunId run =
                c.Test ? journal.BeginTest(ekDigits, {3, TCardSource::System, true}) : journal.BeginRun(ekDigits);
            for (int i = 0; i < 3; ++i)
                ASSERT_TRUE(journal.Answer(run, i % 2, 0, 100, T0 + i * 1000).Ok);
            ASSERT_TRUE(journal.SaveBegins(run, true, {before, after}, T0 + 5000).Ok);
            // The program stops here: no end after the save.
        }
        EXPECT_EQ(testing::Rows(path, "SELECT key, value FROM meta WHERE key GLOB 'save_underway.*'"),
                  std::vector<std::string>{"save_underway.1|" + FormatResults(before) + "\n" + FormatResults(after)});
        if (c.OldRow) {
            SQLite::Database db(path, SQLite::OPEN_READWRITE);
            db.exec("DELETE FROM meta WHERE key GLOB 'save_underway.*'");
        }
        if (c.File == Missing)
            ASSERT_EQ(std::remove(results.c_str()), 0);
        else
            testing::WriteFile(results, FormatResults(c.File == AsAfter ? after : c.File == AsBefore ? before : other));
        const TJournalHistory h = Read(path);
        ASSERT_EQ(h.Runs.size(), 1u);
        EXPECT_EQ(h.Runs[0].End(), c.End);
        const TChoiceTotals t = ChoiceTotals(h, std::nullopt);
        EXPECT_EQ(std::tie(t.InResults, t.SaveUnknown),
                  std::make_tuple(std::int64_t{c.End == TRunEnd::Saved ? 3 : 0},
                                  std::int64_t{c.End == TRunEnd::SaveUnknown ? 3 : 0}));
    }
}

// The end after the save says how it went and takes the change away with it,
// in the same file; a save that changes nothing records no change.
TEST(JournalWriter, TheEndAfterTheSaveDropsTheChange)
{
    TScratchDir dir;
    const std::string path = dir.File(JournalFileName);
    TResultsTable before {};
    const TResultsTable after = MergeRun(before, ekColours, 1, 2);
    const auto changes = [&] { return testing::Rows(path, "SELECT key FROM meta WHERE key GLOB 'save_underway.*'"); };
    TJournal journal(path);
    const TJournal::TRunId saved = journal.BeginRun(ekColours), same = journal.BeginRun(ekEmotions);
    ASSERT_TRUE(journal.Answer(saved, 1, 1, 100, T0).Ok);
    ASSERT_TRUE(journal.Answer(saved, 1, 2, 100, T0 + 1).Ok);
    ASSERT_TRUE(journal.Answer(same, 1, 2, 100, T0 + 2).Ok);
    ASSERT_TRUE(journal.SaveBegins(saved, false, {before, after}).Ok);
    ASSERT_TRUE(journal.SaveBegins(same, false, {after, after}).Ok);
    EXPECT_EQ(changes(), std::vector<std::string>{"save_underway.1"});
    ASSERT_TRUE(journal.EndRun(saved, true).Ok);
    EXPECT_EQ(changes(), std::vector<std::string>{});
    EXPECT_EQ(testing::Rows(path, "SELECT id, saved FROM runs ORDER BY id"), (std::vector<std::string>{"1|1", "2|2"}));
}

TEST(ReadJournal, EqualTimesKeepTheirOrder)
{
    TScratchDir dir;
    constexpr int PerRun = 40;
    std::vector<testing::TFixtureAnswer> hits, misses;
    for (int i = 0; i < PerRun; ++i) {
        hits.push_back({T0 + 10 * i, 0, 0});
        misses.push_back({T0 + 10 * i, 0, 1});
    }
    {
        TFixtureJournal j(dir.File("journal.sqlite"));
        j.Add({ekBlackWhite, T0 + 9000, true, hits});
        j.Add({ekBlackWhite, T0 + 9000, true, misses});
    }
    const TJournalHistory h = Read(dir.File("journal.sqlite"));
    ASSERT_EQ(h.Runs.size(), 2u);
    ASSERT_EQ(h.Answers.size(), 2u * PerRun);
    for (std::size_t i = 0; i < h.Answers.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(h.Answers[i].AtMs, T0 + 10 * static_cast<std::int64_t>(i / 2));
        EXPECT_EQ(h.Answers[i].Run, i % 2);
        EXPECT_EQ(h.Answers[i].Hit, i % 2 == 0);
    }
}

TEST(ReadJournal, ReportsEachFaultAndChangesNothing)
{
    TScratchDir dir;
    const std::string path = dir.File("journal.sqlite");
    struct TCase {
        const char* Name;
        std::function<void()> Make;
        bool Ok;
        TJournalFailure Failure;
    };
    const TCase cases[] = {
        {"missing", [] {}, false, TJournalFailure::Missing},
        {"empty file", [&] { testing::WriteFile(path, ""); }, true, TJournalFailure::None},
        {"folder", [&] { ::mkdir(path.c_str(), 0700); }, false, TJournalFailure::NotRegularFile},
        // A reader opening a pipe would wait for a writer for ever.
        {"pipe", [&] { ::mkfifo(path.c_str(), 0600); }, false, TJournalFailure::NotRegularFile},
        {"link to a device", [&] { ::symlink("/dev/zero", path.c_str()); }, false, TJournalFailure::NotRegularFile},
        {"random bytes", [&] { testing::WriteFile(path, std::string(8192, '\x5a')); }, false, TJournalFailure::Damaged},
        {"newer version",
         [&] {
             TFixtureJournal j(path);
             j.Db.exec("PRAGMA user_version = " + std::to_string(JournalVersion + 1));
         },
         false, TJournalFailure::Newer},
        {"another database",
         [&] {
             SQLite::Database db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
             db.exec("CREATE TABLE t(x)");
         },
         false, TJournalFailure::Damaged},
        // The check runs beside the read: a fault only the check finds must
        // still outweigh a read that went through.
        {"a broken page the read never touches",
         [&] {
             {
                 TFixtureJournal j(path);
                 for (int run = 0; run < 20; ++run)
                     j.Add({ekColours, T0 + run * 1'000'000 + 900'000, true,
                            Answers(T0 + run * 1'000'000, std::string(200, 'h'))});
             }
             int root = 0, pageSize = 0;
             {
                 SQLite::Database db(path, SQLite::OPEN_READONLY);
                 root = db.execAndGet("SELECT rootpage FROM sqlite_master WHERE name = 'answers_hits'").getInt();
                 pageSize = db.execAndGet("PRAGMA page_size").getInt();
             }
             std::string bytes = testing::ReadFile(path);
             std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(root - 1) * pageSize, pageSize, '\x5a');
             testing::WriteFile(path, bytes);
             // Read on their own, the runs and answers still come whole.
             SQLite::Database db(path, SQLite::OPEN_READONLY);
             SQLite::Statement q(db, "SELECT run, at_ms, chosen = drawn FROM answers");
             int rows = 0;
             while (q.executeStep())
                 ++rows;
             EXPECT_EQ(rows, 20 * 200);
             EXPECT_EQ(db.execAndGet("SELECT count(*) FROM runs").getInt(), 20);
         },
         false, TJournalFailure::Damaged},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove_all(path);
        c.Make();
        const std::string before = testing::ReadFile(path);
        const std::vector<std::string> names = dir.Names();
        const TJournalRead r = ReadJournal(path);
        EXPECT_EQ(r.Status.Ok, c.Ok) << r.Status.Detail;
        EXPECT_EQ(r.Status.Failure, c.Failure) << r.Status.Detail;
        EXPECT_TRUE(r.History.Runs.empty());
        EXPECT_TRUE(r.History.Answers.empty());
        EXPECT_EQ(testing::ReadFile(path), before);
        EXPECT_EQ(dir.Names(), names);
    }
}

// The journal's tables with their columns and keys, but without NOT NULL: a
// file another tool wrote may hold anything in them.
constexpr const char* LooseTables =
    "CREATE TABLE runs(id INTEGER PRIMARY KEY, kind, started_ms, ended_ms, saved DEFAULT 0, start_ms, pid, planned, "
    "source DEFAULT 0, feedback, completed, continued);"
    "CREATE TABLE answers(run, number, at_ms, chosen, drawn, think_ms, PRIMARY KEY (run, number)) WITHOUT ROWID;"
    "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT);"
    "CREATE INDEX answers_hits ON answers(run, chosen, drawn) WHERE chosen = drawn;";

// Every reader counts the same rows, one answer a row whatever its number,
// and leaves out each row that breaks the schema's rules.
TEST(JournalReaders, CountSoundRowsAndLeaveOutTheRest)
{
    struct TCase {
        const char* Name;
        std::string Plant;   // SQL over a colour run (id 1) of 3 answers numbered 1 … 3, 1 hit
        std::int64_t Answers, Hits, LeftOut;
    };
    const std::string run2 = "INSERT INTO answers VALUES (2, 1, 1000, 0, 0, 5), (2, 2, 2000, 0, 1, 5);";
    // Run 2 a colour test (or an exercise's run, planned NULL) with the two answers of run2.
    const auto test2 = [&](const char* planned, const char* source, const char* feedback, const char* completed,
                           const char* ended = "3000") {
        return std::string("INSERT INTO runs(id, kind, started_ms, ended_ms, planned, source, feedback, completed) VALUES (2, 2, 1000, ")
               + ended + ", " + planned + ", " + source + ", " + feedback + ", " + completed + ");" + run2;
    };
    const TCase cases[] = {
        {"sound", "", 3, 1, 0},
        {"a gap in the numbers", "UPDATE answers SET number = 4 WHERE number = 3", 3, 1, 0},
        {"a number past 2^62", "UPDATE answers SET number = 4611686018427387904 WHERE number = 3", 3, 1, 0},
        {"the largest number", "UPDATE answers SET number = 9223372036854775807 WHERE number = 3", 3, 1, 0},
        {"a negative number", "INSERT INTO answers VALUES (1, -1, 9000, 0, 0, 5)", 3, 1, 1},
        {"number 0", "INSERT INTO answers VALUES (1, 0, 9000, 0, 0, 5)", 3, 1, 1},
        {"a number as text", "INSERT INTO answers VALUES (1, 'four', 9000, 0, 0, 5)", 3, 1, 1},
        {"a fractional number", "INSERT INTO answers VALUES (1, 3.5, 9000, 0, 0, 5)", 3, 1, 1},
        {"no kind", "INSERT INTO runs(id, kind, started_ms) VALUES (2, NULL, 1000);" + run2, 3, 1, 3},
        {"a kind as text", "INSERT INTO runs(id, kind, started_ms) VALUES (2, 'zero', 1000);" + run2, 3, 1, 3},
        {"a fractional kind", "INSERT INTO runs(id, kind, started_ms) VALUES (2, 0.5, 1000);" + run2, 3, 1, 3},
        {"a kind past the exercises", "INSERT INTO runs(id, kind, started_ms) VALUES (2, 6, 1000);" + run2, 3, 1, 3},
        {"a negative kind", "INSERT INTO runs(id, kind, started_ms) VALUES (2, -1, 1000);" + run2, 3, 1, 3},
        // A test's columns (version 3): the run is left out whole, its answers with it.
        {"a test of no cards", test2("0", "1", "1", "1"), 3, 1, 3},
        {"a test past the longest", test2("1001", "1", "1", "1"), 3, 1, 3},
        {"a plan as text", test2("'25'", "1", "1", "1"), 3, 1, 3},
        {"a fractional plan", test2("2.5", "1", "1", "1"), 3, 1, 3},
        {"a source past the two", test2("25", "2", "1", "1"), 3, 1, 3},
        {"a negative source", test2("25", "-1", "1", "1"), 3, 1, 3},
        {"no source", test2("25", "NULL", "1", "1"), 3, 1, 3},
        {"a source as text", test2("25", "'1'", "1", "1"), 3, 1, 3},
        {"a test without its feedback", test2("25", "1", "NULL", "1"), 3, 1, 3},
        {"feedback past 1", test2("25", "1", "2", "1"), 3, 1, 3},
        {"feedback as text", test2("25", "1", "'1'", "1"), 3, 1, 3},
        {"an exercise's run with feedback", test2("NULL", "0", "1", "NULL"), 3, 1, 3},
        {"an exercise's run completed", test2("NULL", "0", "NULL", "1"), 3, 1, 3},
        {"completed past 1", test2("25", "1", "1", "2"), 3, 1, 3},
        {"completed as text", test2("25", "1", "1", "'1'"), 3, 1, 3},
        {"completed without an end", test2("25", "1", "1", "1", "NULL"), 3, 1, 3},
        {"broken off without an end", test2("25", "1", "1", "0", "NULL"), 3, 1, 3},
        // A test gone on from an earlier file (version 4): what came before and
        // its plan here together within the longest.
        {"continued past the longest", test2("25", "1", "1", "1") + "UPDATE runs SET continued = 976 WHERE id = 2", 3, 1, 3},
        {"continued below 0", test2("25", "1", "1", "1") + "UPDATE runs SET continued = -1 WHERE id = 2", 3, 1, 3},
        {"continued as text", test2("25", "1", "1", "1") + "UPDATE runs SET continued = '3' WHERE id = 2", 3, 1, 3},
        {"an exercise's run continued", test2("NULL", "0", "NULL", "NULL") + "UPDATE runs SET continued = 0 WHERE id = 2",
         3, 1, 3},
        {"continued to the longest", test2("25", "1", "1", "1") + "UPDATE runs SET continued = 975 WHERE id = 2", 5, 2, 0},
        {"begun in this file", test2("25", "1", "1", "1") + "UPDATE runs SET continued = 0 WHERE id = 2", 5, 2, 0},
        // Counted as sound: tests of every kind of end, the longest, the clock's cards.
        {"a test completed at its last card", test2("2", "1", "1", "1"), 5, 2, 0},
        {"a test broken off", test2("25", "1", "0", "0"), 5, 2, 0},
        {"a test never ended", test2("25", "1", "1", "NULL", "NULL"), 5, 2, 0},
        {"the longest test", test2("1000", "0", "0", "1"), 5, 2, 0},
        {"an exercise's run of the system's cards", test2("NULL", "1", "NULL", "NULL"), 5, 2, 0},
        // A test's answer past its plan is left out alone; its first planned answers count.
        {"more answers than planned", test2("1", "1", "1", "1"), 4, 2, 1},
        {"an answer numbered past the plan", test2("2", "1", "1", "1") + "UPDATE answers SET number = 5 WHERE run = 2 AND number = 2",
         4, 2, 1},
        {"a test's answer numbered as text", test2("2", "1", "1", "1") + "INSERT INTO answers VALUES (2, 'x', 9000, 0, 0, 5)",
         5, 2, 1},
        {"chosen past the options", "INSERT INTO answers VALUES (1, 4, 9000, 8, 8, 5)", 3, 1, 1},
        {"drawn below 0", "INSERT INTO answers VALUES (1, 4, 9000, 0, -1, 5)", 3, 1, 1},
        {"chosen as text", "INSERT INTO answers VALUES (1, 4, 9000, 'red', 'red', 5)", 3, 1, 1},
        {"chosen missing", "INSERT INTO answers VALUES (1, 4, 9000, NULL, 0, 5)", 3, 1, 1},
        {"an answer of no run", "INSERT INTO answers VALUES (9, 1, 9000, 0, 0, 5)", 3, 1, 1},
        // Counted as sound: the last option of a kind, another exercise's run.
        {"the last option", "INSERT INTO answers VALUES (1, 4, 9000, 7, 7, 5)", 4, 2, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScratchDir dir;
        const std::string path = dir.File("journal.sqlite");
        {
            SQLite::Database db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            db.exec(LooseTables);
            db.exec("PRAGMA user_version = " + std::to_string(JournalVersion));
            db.exec("INSERT INTO runs(id, kind, started_ms, ended_ms, saved, start_ms, pid) VALUES (1, 2, 500, 9000, 1, 1, 1);"
                    "INSERT INTO answers VALUES (1, 1, 500, 3, 3, 5), (1, 2, 600, 3, 4, 5), (1, 3, 700, 0, 1, 5);");
            if (!c.Plant.empty())
                db.exec(c.Plant);
        }
        TJournalReader reader = OpenJournalForReading(path);
        ASSERT_TRUE(reader.Status.Ok) << reader.Status.Detail;
        const TJournalTotals totals = ReadJournalTotals(*reader.Db);
        reader.Db.reset();
        const TJournalHistory h = Read(path);
        std::int64_t shown = 0, shownHits = 0;
        for (const TJournalRun& r : h.Runs) {
            EXPECT_EQ(r.Kind, ekColours);
            shown += r.Cards;
            shownHits += r.Hits;
        }
        std::int64_t rows = 0;
        const TJournalStatus exported = ForEachAnswer(path, std::nullopt, [&](const TAnswerRecord&) { return ++rows, true; });
        EXPECT_TRUE(exported.Ok) << exported.Detail;
        for (int k = 0; k < ExerciseKindCount; ++k)
            EXPECT_EQ(totals[static_cast<std::size_t>(k)].Answers, k == ekColours ? c.Answers : 0) << k;
        EXPECT_EQ(totals[ekColours].Answers, c.Answers);
        EXPECT_EQ(totals[ekColours].Hits, c.Hits);
        EXPECT_EQ(shown, c.Answers);
        EXPECT_EQ(shownHits, c.Hits);
        EXPECT_EQ(static_cast<std::int64_t>(h.Answers.size()), c.Answers);
        EXPECT_EQ(rows, c.Answers);
        EXPECT_EQ(h.LeftOut, c.LeftOut);
        const TChoiceTotals t = ChoiceTotals(h, std::nullopt);
        EXPECT_EQ(t.Chance.Status, TChanceStatus::Ok);
    }
}

} // namespace
} // namespace velarin
