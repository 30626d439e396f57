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
};

// Pooled cards up to this many are convolved exactly; more are approximated.
inline constexpr std::int64_t ExactPoolLimit = 2000;

// P(X ≥ hits) for X ~ Binomial(cards, 1/options); empty for values that
// cannot be a score.
std::optional<double> GuessTail(std::int64_t hits, std::int64_t cards, std::int32_t options);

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

// Beside each of the chart values, in the same order (TStatistics): per
// exercise and overall, last runs and all runs.
struct TStatisticsChance {
    std::array<TChance, CategoryCount> Last;
    std::array<TChance, CategoryCount> Average;
};
TStatisticsChance ComputeChances(const TResultsTable& table);

} // namespace velarin
