#pragma once
// Scores against guessing: the share of cards that guessing alone gets right,
// and how likely it is to score at least as many hits by guessing alone.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "core/results/results.h"
#include "core/chance/statistics.h"

namespace velarin {

// Some hits out of some cards, each card one of `Options` equally likely ones.
struct TGuessScore {
    std::int64_t Hits = 0;
    std::int64_t Cards = 0;
    std::int32_t Options = 0;
};

enum class TChanceStatus {
    Ok,
    NoCards,        // nothing was answered: no level, no probability
    Contradictory,  // numbers that cannot be a score (more hits than cards, negatives)
};

struct TChance {
    TChanceStatus Status = TChanceStatus::NoCards;
    std::int64_t Hits = 0, Cards = 0;   // together, over every part that has cards
    // The share of cards guessing gets right on average (0 … 1) and the hits
    // that gives; empty when the cards give no such share (none, or negative).
    std::optional<double> Level;
    double Expected = 0;
    // P(at least Hits by guessing); present only when Status is Ok.
    std::optional<double> Probability;
    bool Approximate = false;           // Probability is an approximation, not exact
    // The anytime-valid probability of these parts by guessing (anytime.h):
    // the figure of free play, whose length nobody fixed; present only when
    // Status is Ok.
    std::optional<double> Anytime;
};

// Pooled cards up to this many are convolved exactly; more are approximated.
inline constexpr std::int64_t ExactPoolLimit = 2000;

// P(X ≥ hits) for X ~ Binomial(cards, 1/options); empty for values that
// cannot be a score.
std::optional<double> GuessTail(std::int64_t hits, std::int64_t cards, std::int32_t options);
// P(X ≤ hits), the other side, for a score below what guessing gives.
std::optional<double> GuessLowerTail(std::int64_t hits, std::int64_t cards, std::int32_t options);

// P(X₁ + … + Xₖ ≥ hits), each Xᵢ ~ Binomial(Cardsᵢ, 1/Optionsᵢ) (the parts'
// own hits are not used), by exact convolution of the distributions. The
// parts must be valid scores; the cost grows with the square of the cards.
double PooledTailExact(std::span<const TGuessScore> parts, std::int64_t hits);
// The same tail by the saddlepoint approximation with continuity correction;
// any number of cards.
double PooledTailApprox(std::span<const TGuessScore> parts, std::int64_t hits);

// One score or several pooled (hits and cards summed, the level weighted by
// cards). A part with neither hits nor cards is left out; one part that
// cannot be a score (hits without cards among them) makes the whole
// contradictory.
TChance ScoreChance(std::span<const TGuessScore> parts);
inline TChance ScoreChance(const TGuessScore& score) { return ScoreChance(std::span(&score, 1)); }

// The range of hits a pure guesser lands in at least 95 % of the time,
// rounded outwards to whole hits: Low is the least count with P(X ≤ Low) ≥
// 2.5 % and High the least with P(X > High) < 2.5 % (one exercise never puts
// exactly 2.5 % on a side; a pool may, and the range then takes it in). So a
// count below Low is one guessing gets or falls under less than 2.5 % of the
// time, and a count above High one it gets or passes less than 2.5 % of the
// time: the same as its probability of as many hits or more below 2.5 %.
struct TGuessRange {
    std::int64_t Low = 0, High = 0;
};
// One exercise: the binomial quantiles.
TGuessRange GuessRange(std::int64_t cards, std::int32_t options);
// Several exercises pooled (each part's Cards and Options; its Hits are not
// used): from the exact distribution up to ExactPoolLimit cards, as the
// probabilities are, and from the saddlepoint approximation beyond.
TGuessRange PooledGuessRange(std::span<const TGuessScore> parts);

// What a test of `cards` cards, each one of `options`, needs to be called
// unlikely by guessing: the least hits whose exact probability of at least
// as many by guessing is below 5 % (At5) and below 1 % (At1); cards + 1
// where no count gets there.
struct TNeededHits {
    std::int64_t At5 = 0, At1 = 0;
};
TNeededHits NeededHits(std::int64_t cards, std::int32_t options);

enum class TTestVerdict {
    LikeGuessing,   // within what guessing gives
    BelowGuessing,  // below the guess range
    Unlikely5,      // at least NeededHits().At5
    Unlikely1,      // at least NeededHits().At1
};
// A test's score judged at its end: `hits` of `cards` planned cards (cards
// not answered count as misses), against guessing.
struct TTestJudgement {
    TChance Chance;         // exact: a test is at most TestMaxLength cards
    TGuessRange Range;
    TTestVerdict Verdict = TTestVerdict::LikeGuessing;
};
TTestJudgement JudgeTest(std::int64_t hits, std::int64_t cards, std::int32_t options);

// Beside each of the chart values, in the same order (TStatistics): per
// exercise and overall, last runs and all runs.
struct TStatisticsChance {
    std::array<TChance, CategoryCount> Last;
    std::array<TChance, CategoryCount> Average;
};
TStatisticsChance ComputeChances(const TResultsTable& table);

} // namespace velarin
