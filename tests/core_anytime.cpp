// The anytime-valid figure against guessing: a guesser who plays as long as
// they like and stops the moment the figure falls below 5 % must get there at
// most 5 % of the time; and the power the table in docs/chance.md promises.
//
// For one exercise the figure depends on (hits, answers) only, so the least
// hit count that reaches the verdict after n answers is worked out once and
// the chance of ever reaching it is computed exactly (a walk over the hit
// counts, the ones past the line taken out as they cross). The simulations,
// with a fixed seed, check the same with answers drawn one by one, and for
// what no walk over one count covers: answers of several exercises in
// random order, and series of tests broken off at random points.
#include <gtest/gtest.h>

// After gtest, which needs the standard streams that this header keeps out.
#include "core/chance/boostmath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/cards/kinds.h"
#include "core/chance/anytime.h"
#include "core/chance/chance.h"

using namespace velarin;

namespace {

constexpr double Alpha = 0.05;
constexpr std::int64_t MaxAnswers = 10000;
constexpr int Guessers = 20000;

// The verdict a player is shown about these scores.
bool Verdict(std::span<const TGuessScore> parts) { return AnytimeProbability(parts) < Alpha; }
bool Verdict(const TGuessScore& s) { return Verdict(std::span(&s, 1)); }

// The least hits after n answers (n = 0 … last) that give the verdict; n + 1
// where none does. A miss never raises the figure's evidence and a hit never
// lowers it, so the line never falls and climbs at most one a step.
std::vector<std::int64_t> VerdictLine(std::int32_t options, std::int64_t last)
{
    std::vector<std::int64_t> line(static_cast<std::size_t>(last) + 1);
    std::int64_t h = 0;
    for (std::int64_t n = 0; n <= last; ++n) {
        while (h <= n && !Verdict(TGuessScore{h, n, options}))
            ++h;
        line[static_cast<std::size_t>(n)] = h;
        h = std::max<std::int64_t>(h - 1, 0);
    }
    return line;
}

// The chance that hits drawn with probability p ever reach the line within
// `last` answers, exactly; with `reach` the least n at which it is at least
// that (-1 when it is not by `last`).
struct TCrossing {
    double Ever = 0;
    std::int64_t FirstAt = -1;
};
TCrossing Crossing(const std::vector<std::int64_t>& line, double p, std::int64_t last, double reach = 2)
{
    std::vector<double> now(static_cast<std::size_t>(last) + 2, 0.0), next(now.size(), 0.0);
    now[0] = 1;
    TCrossing out;
    for (std::int64_t n = 1; n <= last; ++n) {
        next[0] = now[0] * (1 - p);
        for (std::int64_t h = 1; h <= n; ++h)
            next[static_cast<std::size_t>(h)] = now[static_cast<std::size_t>(h)] * (1 - p)
                                                + now[static_cast<std::size_t>(h - 1)] * p;
        for (std::int64_t h = line[static_cast<std::size_t>(n)]; h <= n; ++h) {
            out.Ever += next[static_cast<std::size_t>(h)];
            next[static_cast<std::size_t>(h)] = 0;
        }
        now.swap(next);
        if (out.Ever >= reach) {
            out.FirstAt = n;
            return out;
        }
    }
    return out;
}

// When to look at the figure in a simulation of many answers: it can only
// rise at a hit, and by at most the exercise's options (no likelihood ratio
// against guessing gains more from a card), and misses only lower it. So
// after a look that found the evidence at E, the next look waits until the
// hits since could have lifted it to 1/α: the figure is asked only where the
// verdict could appear (asked at every answer, 2·10⁸ answers take minutes).
class TLookAhead
{
public:
    // A hit of an exercise of `options`: true when it is time to look.
    bool Hit(std::int32_t options, std::int64_t hits = 1)
    {
        FBudget -= static_cast<double>(hits) * std::log(static_cast<double>(options));
        return FBudget <= 0;
    }
    bool Verdict(std::span<const TGuessScore> parts)
    {
        const double evidence = AnytimeEvidence(parts);
        if (evidence >= 1 / Alpha && ::Verdict(parts))
            return true;
        FBudget = std::log(1 / Alpha) - std::log(evidence);
        return false;
    }

private:
    double FBudget = std::log(1 / Alpha);
};

// How far a simulated share may lie above the true one by chance alone:
// three standard errors.
double Margin(int trials) { return 3 * std::sqrt(Alpha * (1 - Alpha) / trials); }

} // namespace

// Every exercise alone: the exact chance of ever seeing the verdict in
// 10 000 answers of pure guessing, then 20 000 guessers drawn answer by
// answer (many answers at once where the line is too far to reach).
TEST(Anytime, GuessingOneExerciseRarelyEverSeesTheVerdict)
{
    std::mt19937_64 random(39);
    for (const TKindInfo& kind : Kinds) {
        SCOPED_TRACE("options " + std::to_string(kind.Options));
        const auto line = VerdictLine(kind.Options, MaxAnswers);
        const double p = 1.0 / kind.Options;
        const double exact = Crossing(line, p, MaxAnswers).Ever;
        EXPECT_LE(exact, Alpha);

        int seen = 0;
        for (int g = 0; g < Guessers; ++g) {
            std::int64_t n = 0, hits = 0;
            while (n < MaxAnswers) {
                // Fewer hits to the line than answers to come: none of those
                // answers can reach it (the line never falls).
                const std::int64_t gap = line[static_cast<std::size_t>(n)] - hits;
                const std::int64_t step = std::clamp<std::int64_t>(gap - 1, 1, MaxAnswers - n);
                hits += std::binomial_distribution<std::int64_t>(step, p)(random);
                n += step;
                if (hits >= line[static_cast<std::size_t>(n)]) {
                    EXPECT_TRUE(Verdict(TGuessScore{hits, n, kind.Options}));
                    ++seen;
                    break;
                }
            }
        }
        const double share = static_cast<double>(seen) / Guessers;
        EXPECT_LE(share, Alpha + Margin(Guessers));
        // The walk and the draws speak of the same thing.
        EXPECT_NEAR(share, exact, 4 * std::sqrt(exact * (1 - exact) / Guessers));
        std::printf("options %2d: guessing ever sees the verdict in %d answers: %.4f exactly, %.4f of %d drawn\n",
                    kind.Options, static_cast<int>(MaxAnswers), exact, share, Guessers);
    }
}

// Answers of every exercise, each answer's exercise drawn at random, judged
// on the totals of all of them together.
TEST(Anytime, GuessingAMixOfExercisesRarelyEverSeesTheVerdict)
{
    std::mt19937_64 random(3939);
    int seen = 0;
    for (int g = 0; g < Guessers; ++g) {
        std::array<TGuessScore, ExerciseKindCount> parts{};
        for (int k = 0; k < ExerciseKindCount; ++k)
            parts[static_cast<std::size_t>(k)].Options = Kinds[static_cast<std::size_t>(k)].Options;
        TLookAhead look;
        for (std::int64_t n = 0; n < MaxAnswers; ++n) {
            // One draw: the exercise from its high half, the card from its low one.
            const std::uint64_t r = random();
            TGuessScore& part = parts[static_cast<std::size_t>(((r >> 32) * ExerciseKindCount) >> 32)];
            ++part.Cards;
            if ((r & 0xffffffffu) * static_cast<std::uint64_t>(part.Options) >= (std::uint64_t{1} << 32))
                continue;
            ++part.Hits;
            if (look.Hit(part.Options) && look.Verdict(parts)) {
                ++seen;
                break;
            }
        }
    }
    const double share = static_cast<double>(seen) / Guessers;
    EXPECT_LE(share, Alpha + Margin(Guessers));
    std::printf("a mix of exercises: %.4f of %d guessers ever see the verdict in %d answers\n", share, Guessers,
                static_cast<int>(MaxAnswers));
}

namespace {

constexpr int TestCards = 25;
constexpr int MaxTests = 100;

// The combined verdict over a series of tests: every planned card of every
// test counts, the unanswered ones as misses.
bool SeriesVerdict(std::span<const TGuessScore> plannedPerExercise) { return Verdict(plannedPerExercise); }

} // namespace

// Tests of 25 digits, judged together after each: the chance that guessing
// ever gets the combined verdict in 100 tests, exactly, over the hits after
// each test.
TEST(Anytime, GuessingASeriesOfDigitTestsRarelyGetsTheCombinedVerdict)
{
    const std::int32_t options = KindInfo(ekDigits).Options;
    const double p = 1.0 / options;
    std::vector<double> test(TestCards + 1);
    for (int h = 0; h <= TestCards; ++h)
        test[static_cast<std::size_t>(h)] = boost::math::pdf(QuietBinomial(TestCards, p), h);
    std::vector<double> now{1.0};
    double ever = 0;
    for (int t = 1; t <= MaxTests; ++t) {
        std::vector<double> next(now.size() + TestCards, 0.0);
        for (std::size_t a = 0; a < now.size(); ++a)
            for (std::size_t b = 0; b < test.size(); ++b)
                next[a + b] += now[a] * test[b];
        for (std::size_t h = 0; h < next.size(); ++h) {
            const TGuessScore planned{static_cast<std::int64_t>(h), std::int64_t{t} * TestCards, options};
            if (SeriesVerdict(std::span(&planned, 1))) {
                ever += next[h];
                next[h] = 0;
            }
        }
        now.swap(next);
    }
    EXPECT_LE(ever, Alpha);
    std::printf("tests of 25 digits: guessing ever gets the combined verdict in %d tests: %.4f\n", MaxTests, ever);
}

// Guessers playing tests of 25 of one exercise (digits) or of exercises
// drawn at random, some broken off at a random card, judged together after
// each test on its planned cards.
TEST(Anytime, GuessingSeriesOfBrokenOffTestsRarelyGetTheCombinedVerdict)
{
    std::mt19937_64 random(25);
    std::uniform_int_distribution<int> pickKind(0, ExerciseKindCount - 1);
    std::uniform_int_distribution<int> breakAt(0, TestCards - 1);
    std::bernoulli_distribution brokenOff(0.2);
    for (const bool mixed : {false, true}) {
        SCOPED_TRACE(mixed ? "a mix of exercises" : "digits");
        int seen = 0;
        for (int g = 0; g < Guessers; ++g) {
            std::array<TGuessScore, ExerciseKindCount> planned{};
            for (int k = 0; k < ExerciseKindCount; ++k)
                planned[static_cast<std::size_t>(k)].Options = Kinds[static_cast<std::size_t>(k)].Options;
            TLookAhead look;
            for (int t = 0; t < MaxTests; ++t) {
                TGuessScore& part = planned[static_cast<std::size_t>(mixed ? pickKind(random) : ekDigits)];
                const int answered = brokenOff(random) ? breakAt(random) : TestCards;
                const int hits = std::binomial_distribution<int>(answered, 1.0 / part.Options)(random);
                part.Cards += TestCards;
                part.Hits += hits;
                if (look.Hit(part.Options, hits) && look.Verdict(planned)) {
                    ++seen;
                    break;
                }
            }
        }
        const double share = static_cast<double>(seen) / Guessers;
        EXPECT_LE(share, Alpha + Margin(Guessers));
        std::printf("%s: %.4f of %d guessers ever get the combined verdict in %d tests of %d\n",
                    mixed ? "tests of a mix of exercises" : "tests of digits", share, Guessers, MaxTests, TestCards);
    }
}

namespace {

// The fixed-length test's sample size for 80 % power at 5 %: the least
// number of cards whose exact one-sided test at 5 % (NeededHits) a player
// with hit rate 1/K + excess passes at least 80 % of the time.
std::int64_t FixedLengthCards(std::int32_t options, double excess)
{
    for (std::int64_t n = 1;; ++n) {
        const std::int64_t needed = NeededHits(n, options).At5;
        const QuietBinomial player(static_cast<double>(n), 1.0 / options + excess);
        if (needed <= n && boost::math::cdf(boost::math::complement(player, static_cast<double>(needed - 1))) >= 0.8)
            return n;
    }
}

struct TPowerRow {
    std::int32_t Options = 0;
    std::int64_t Anytime5 = 0, Fixed5 = 0, Anytime10 = 0, Fixed10 = 0;
    bool operator==(const TPowerRow&) const = default;
};

std::string Describe(const TPowerRow& r)
{
    std::ostringstream s;
    s << "| " << r.Options << " | " << r.Anytime5 << " | " << r.Fixed5 << " | " << r.Anytime10 << " | "
      << r.Fixed10 << " |";
    return s.str();
}

// The documented table: the rows after its marker, options first.
std::vector<TPowerRow> DocumentedTable()
{
    std::ifstream file(VELARIN_POWER_TABLE);
    std::string line;
    bool inTable = false;
    std::vector<TPowerRow> rows;
    const std::regex row(R"(^\|[^|]*\|\s*(\d+)\s*\|\s*(\d+)\s*\|\s*(\d+)\s*\|\s*(\d+)\s*\|\s*(\d+)\s*\|)");
    while (std::getline(file, line)) {
        if (line.find("<!-- anytime power table") != std::string::npos) {
            inTable = true;
            continue;
        }
        if (!inTable)
            continue;
        std::smatch m;
        if (std::regex_search(line, m, row))
            rows.push_back({std::stoi(m[1]), std::stoll(m[2]), std::stoll(m[3]), std::stoll(m[4]), std::stoll(m[5])});
        else if (!rows.empty() && line.rfind('|', 0) != 0)
            break;
    }
    return rows;
}

} // namespace

// How many answers a player 5 and 10 points above chance needs before the
// verdict appears with 80 % probability, beside the fixed-length test's
// sample, as the documented table has them; at +10 points at most twice the
// fixed length.
TEST(Anytime, PowerIsAsDocumented)
{
    std::vector<TPowerRow> computed;
    for (const TKindInfo& kind : Kinds) {
        const std::int64_t last = 3000;
        const auto line = VerdictLine(kind.Options, last);
        TPowerRow r;
        r.Options = kind.Options;
        r.Anytime5 = Crossing(line, 1.0 / kind.Options + 0.05, last, 0.8).FirstAt;
        r.Anytime10 = Crossing(line, 1.0 / kind.Options + 0.10, last, 0.8).FirstAt;
        r.Fixed5 = FixedLengthCards(kind.Options, 0.05);
        r.Fixed10 = FixedLengthCards(kind.Options, 0.10);
        EXPECT_GT(r.Anytime10, 0);
        EXPECT_LE(r.Anytime10, 2 * r.Fixed10) << Describe(r);
        computed.push_back(r);
    }
    std::vector<TPowerRow> documented = DocumentedTable();
    std::sort(documented.begin(), documented.end(), [](const auto& a, const auto& b) { return a.Options < b.Options; });
    std::sort(computed.begin(), computed.end(), [](const auto& a, const auto& b) { return a.Options < b.Options; });
    std::string rows;
    for (const TPowerRow& r : computed)
        rows += Describe(r) + "\n";
    EXPECT_EQ(documented, computed)
        << "the table in docs/chance.md (options, +5 anytime, +5 fixed, +10 anytime, +10 fixed) should read:\n"
        << rows;
}

// The figure's own arithmetic where it is easy to see: no cards is no
// evidence, a miss never raises it, a hit never lowers it, parts that are no
// score are left out, and a million cards neither overflow nor vanish.
TEST(Anytime, EvidenceBehavesAtItsEdges)
{
    EXPECT_DOUBLE_EQ(AnytimeEvidence(TGuessScore{0, 0, 10}), 1.0);
    EXPECT_DOUBLE_EQ(AnytimeProbability(std::span<const TGuessScore>{}), 1.0);
    for (const TKindInfo& kind : Kinds)
        for (const std::int64_t n : {1, 10, 100, 1000}) {
            const TGuessScore s{n / 2, n, kind.Options};
            EXPECT_LE(AnytimeEvidence(TGuessScore{s.Hits, s.Cards + 1, s.Options}), AnytimeEvidence(s));
            EXPECT_GE(AnytimeEvidence(TGuessScore{s.Hits + 1, s.Cards + 1, s.Options}), AnytimeEvidence(s));
        }
    const std::vector<TGuessScore> withJunk{{5, 10, 2}, {3, 2, 10}, {4, 4, 1}, {0, 0, 6}};
    EXPECT_DOUBLE_EQ(AnytimeEvidence(withJunk), AnytimeEvidence(TGuessScore{5, 10, 2}));
    const double strong = AnytimeProbability(TGuessScore{600'000, 1'000'000, 2});
    EXPECT_EQ(strong, 0.0);
    const double weak = AnytimeProbability(TGuessScore{500'000, 1'000'000, 2});
    EXPECT_DOUBLE_EQ(weak, 1.0);
    EXPECT_TRUE(std::isfinite(AnytimeEvidence(TGuessScore{0, 1'000'000, 12})));
}
