#include "core/chance/anytime.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace velarin {

namespace {

// The mixture's excess hit rates e (percentage points above chance: the
// share known beyond chance is δ = e / (1 − 1/K), the hit rate 1/K + e) and
// their weights, summing to 1. Fixed once for every exercise, so one e is
// one martingale over answers of any exercises in any order. Most weight
// sits on the gains a trainee is likely to have (4 … 9 points): seven
// values from 3 to 40 points weighed alike needed about a tenth more answers
// for the same verdict; 14, 22 and 35 points keep a strong player's quick. The
// table in docs/chance.md gives what it costs each exercise (tests/core_anytime.cpp
// works it out again).
struct TPoint {
    double Excess, Weight;
};
constexpr std::array<TPoint, 6> Mixture{{
    {0.04, 0.20}, {0.06, 0.30}, {0.09, 0.30}, {0.14, 0.10}, {0.22, 0.05}, {0.35, 0.05},
}};
constexpr double WeightSum()
{
    double sum = 0;
    for (const TPoint& p : Mixture)
        sum += p.Weight;
    return sum;
}
// Above 1, the mixture would no longer be a martingale's start at 1.
static_assert(WeightSum() > 1 - 1e-12 && WeightSum() < 1 + 1e-12, "the weights sum to 1");

bool IsScore(const TGuessScore& s)
{
    return s.Options >= 2 && s.Cards > 0 && s.Hits >= 0 && s.Hits <= s.Cards;
}

// log of the mixture, by log-sum-exp: a million cards would overflow the ratio.
double LogEvidence(std::span<const TGuessScore> parts)
{
    std::array<double, Mixture.size()> logs{};
    for (std::size_t j = 0; j < Mixture.size(); ++j) {
        double l = std::log(Mixture[j].Weight);
        for (const TGuessScore& s : parts) {
            if (!IsScore(s))
                continue;
            const double d = Mixture[j].Excess * s.Options / (s.Options - 1);
            l += static_cast<double>(s.Hits) * std::log1p(d * (s.Options - 1))
                 + static_cast<double>(s.Cards - s.Hits) * std::log1p(-d);
        }
        logs[j] = l;
    }
    const double top = *std::max_element(logs.begin(), logs.end());
    double sum = 0;
    for (double l : logs)
        sum += std::exp(l - top);
    return top + std::log(sum);
}

} // namespace

double AnytimeEvidence(std::span<const TGuessScore> parts)
{
    return std::exp(LogEvidence(parts));
}

double AnytimeProbability(std::span<const TGuessScore> parts)
{
    return std::min(1.0, std::exp(-LogEvidence(parts)));
}

} // namespace velarin
