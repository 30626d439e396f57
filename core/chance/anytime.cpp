#include "core/chance/anytime.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace velarin {

namespace {

// The mixture's shares δ and their weights (summing to 1): spread over the
// gains a trainee may have, a few percentage points above chance to many.
struct TPoint {
    double Delta, Weight;
};
constexpr std::array<TPoint, 7> Mixture{{
    {0.03, 1.0 / 7}, {0.05, 1.0 / 7}, {0.08, 1.0 / 7}, {0.12, 1.0 / 7},
    {0.18, 1.0 / 7}, {0.27, 1.0 / 7}, {0.40, 1.0 / 7},
}};

bool IsScore(const TGuessScore& s)
{
    return s.Options >= 2 && s.Cards > 0 && s.Hits >= 0 && s.Hits <= s.Cards;
}

// log of the mixture, by log-sum-exp: a million cards would overflow the ratio.
double LogEvidence(std::span<const TGuessScore> parts)
{
    std::array<double, Mixture.size()> logs{};
    for (std::size_t j = 0; j < Mixture.size(); ++j) {
        const double d = Mixture[j].Delta;
        double l = std::log(Mixture[j].Weight);
        for (const TGuessScore& s : parts) {
            if (!IsScore(s))
                continue;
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
