#include "core/chance/guessrange.h"

#include <algorithm>
#include <cmath>

#include "core/chance/boostmath.h"

namespace velarin {

namespace {

using Binomial = QuietBinomial;

constexpr double Outside = 0.025;             // what each side beyond the range may hold
constexpr double Z = 1.959963984540054;       // the normal 97.5 % point
// What a test's score must fall below to be called unlikely by guessing, and
// the normal points above which as much lies.
constexpr double Unlikely5 = 0.05, Z5 = 1.6448536269514722;
constexpr double Unlikely1 = 0.01, Z1 = 2.3263478740408408;

// The least k in 0 … cards for which `holds(k)` (false below some k, true
// from there up; true at cards), searched from `guess`: a quantile's normal
// approximation with its skew corrected (Cornish–Fisher) nearly always lands
// on it, so a value or two of the distribution settle it where a general
// quantile search takes several times as many.
template <class THolds>
std::int64_t Least(double guess, std::int64_t cards, const THolds& holds)
{
    std::int64_t k = std::isfinite(guess) ? std::clamp(static_cast<std::int64_t>(std::ceil(guess)), std::int64_t{0}, cards)
                                          : std::int64_t{0};
    if (holds(k)) {
        while (k > 0 && holds(k - 1))
            --k;
    } else {
        do
            ++k;
        while (k < cards && !holds(k));
    }
    return k;
}

// The estimate of a count's quantile at the normal point z, from its first
// three cumulants.
double Estimate(double mean, double variance, double third, double z)
{
    return mean + std::sqrt(variance) * z + (z * z - 1) * third / (6 * variance) - 0.5;
}

} // namespace

void AddAnswer(TPmf& d, double p)
{
    constexpr double Negligible = 1e-30;
    const double q = 1 - p;
    d.Next.resize(d.P.size() + 1);
    const double* __restrict in = d.P.data();   // distinct vectors: lets the compiler vectorise
    double* __restrict out = d.Next.data();
    out[d.First] = in[d.First] * q;
    for (std::size_t k = d.First + 1; k <= d.Last; ++k)
        out[k] = in[k] * q + in[k - 1] * p;
    out[d.Last + 1] = in[d.Last] * p;
    std::swap(d.P, d.Next);
    d.Last += 1;
    while (d.First < d.Last && d.P[d.First] < Negligible)
        ++d.First;
    while (d.Last > d.First && d.P[d.Last] < Negligible)
        --d.Last;
}

TGuessRange RangeOf(const TPmf& d)
{
    constexpr double Tie = Outside * (1 - 1e-12);
    const auto first = static_cast<std::int64_t>(d.First), last = static_cast<std::int64_t>(d.Last);
    TGuessRange r{last, first};
    // Each side summed from its own end, smallest terms first.
    double below = 0;   // P(X ≤ k)
    for (std::int64_t k = first; k <= last; ++k) {
        below += d.P[static_cast<std::size_t>(k)];
        if (below >= Tie) {
            r.Low = k;
            break;
        }
    }
    double above = 0;   // P(X ≥ k), that is P(X > k − 1)
    for (std::int64_t k = last; k > first; --k) {
        above += d.P[static_cast<std::size_t>(k)];
        if (above >= Tie) {
            r.High = k;
            break;
        }
    }
    return r;
}

TGuessRange GuessRange(std::int64_t cards, std::int32_t options)
{
    if (cards <= 0 || options < 2)
        return {};
    const double p = 1.0 / options;
    const Binomial d(static_cast<double>(cards), p);
    const double mean = static_cast<double>(cards) * p, variance = mean * (1 - p), third = variance * (1 - 2 * p);
    // The usual quantile of a count: the least k with P(X ≤ k) ≥ q.
    const auto least = [&](double q, double z) {
        return Least(Estimate(mean, variance, third, z), cards,
                     [&](std::int64_t k) { return boost::math::cdf(d, static_cast<double>(k)) >= q; });
    };
    return {least(Outside, -Z), least(1 - Outside, Z)};
}

TGuessRange PooledGuessRange(std::span<const TGuessScore> parts)
{
    std::int64_t cards = 0;
    double mean = 0, variance = 0, third = 0;
    std::vector<TGuessScore> counted;
    for (const TGuessScore& s : parts) {
        if (s.Cards <= 0 || s.Options < 2)
            continue;
        const double p = 1.0 / s.Options, n = static_cast<double>(s.Cards);
        cards += s.Cards;
        mean += n * p;
        variance += n * p * (1 - p);
        third += n * p * (1 - p) * (1 - 2 * p);
        // Parts of one option count are one binomial, as the probabilities take them.
        const auto same = std::find_if(counted.begin(), counted.end(), [&](const TGuessScore& c) { return c.Options == s.Options; });
        if (same == counted.end())
            counted.push_back({0, s.Cards, s.Options});
        else
            same->Cards += s.Cards;
    }
    if (counted.empty())
        return {};
    if (counted.size() == 1)
        return GuessRange(cards, counted.front().Options);
    if (cards <= ExactPoolLimit) {
        TPmf pmf;
        for (const TGuessScore& s : counted)
            for (std::int64_t i = 0; i < s.Cards; ++i)
                AddAnswer(pmf, 1.0 / s.Options);
        return RangeOf(pmf);
    }
    // P(X ≤ k) ≥ q, that is P(X ≥ k + 1) ≤ 1 − q.
    const auto least = [&](double q, double z) {
        return Least(Estimate(mean, variance, third, z), cards,
                     [&](std::int64_t k) { return PooledTailApprox(counted, k + 1) <= 1 - q; });
    };
    return {least(Outside, -Z), least(1 - Outside, Z)};
}

TNeededHits NeededHits(std::int64_t cards, std::int32_t options)
{
    if (cards <= 0 || options < 2)
        return {cards + 1, cards + 1};
    const double p = 1.0 / options;
    const Binomial d(static_cast<double>(cards), p);
    const double mean = static_cast<double>(cards) * p, variance = mean * (1 - p), third = variance * (1 - 2 * p);
    // P(X ≥ k) falls as k grows, and is 0 past the cards: the least k with
    // P(X ≥ k) < alpha is one past the quantile at 1 − alpha, which the
    // estimate finds to within a step or two.
    const auto least = [&](double alpha, double z) {
        return Least(Estimate(mean, variance, third, z) + 1, cards + 1, [&](std::int64_t k) {
            return k > cards
                   || (k > 0 && boost::math::cdf(boost::math::complement(d, static_cast<double>(k - 1))) < alpha);
        });
    };
    return {least(Unlikely5, Z5), least(Unlikely1, Z1)};
}

TTestJudgement JudgeTest(std::int64_t hits, std::int64_t cards, std::int32_t options)
{
    TTestJudgement j;
    j.Chance = ScoreChance(TGuessScore{hits, cards, options});
    j.Range = GuessRange(cards, options);
    const TNeededHits needed = NeededHits(cards, options);
    j.Verdict = hits >= needed.At1 ? TTestVerdict::Unlikely1
        : hits >= needed.At5       ? TTestVerdict::Unlikely5
        : hits < j.Range.Low       ? TTestVerdict::BelowGuessing
                                   : TTestVerdict::LikeGuessing;
    return j;
}

} // namespace velarin
