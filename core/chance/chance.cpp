#include "core/chance/chance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "core/chance/anytime.h"
#include "core/chance/boostmath.h"

#include "core/cards/kinds.h"

namespace velarin {

namespace {

using Binomial = QuietBinomial;
using Normal = QuietNormal;

bool IsScore(const TGuessScore& s)
{
    return s.Options >= 2 && s.Cards > 0 && s.Hits >= 0 && s.Hits <= s.Cards;
}

double Share(std::int32_t options) { return 1.0 / options; }

// Binomial(n, p) for one option count each: parts sharing an option count add
// up to one binomial, so fewer distributions need combining.
std::vector<std::pair<std::int64_t, double>> Groups(std::span<const TGuessScore> parts)
{
    std::vector<std::pair<std::int32_t, std::int64_t>> byOptions;
    for (const TGuessScore& s : parts) {
        auto it = std::find_if(byOptions.begin(), byOptions.end(),
                               [&](const auto& g) { return g.first == s.Options; });
        if (it == byOptions.end())
            byOptions.push_back({s.Options, s.Cards});
        else
            it->second += s.Cards;
    }
    std::vector<std::pair<std::int64_t, double>> groups;
    for (const auto& [options, cards] : byOptions)
        groups.push_back({cards, Share(options)});
    return groups;
}

// Binomial(n, p) term by term: the mode from Boost.Math, the rest by the ratio
// of neighbouring terms, outwards, which costs a multiplication a term instead
// of a library call (the calls cost more than the whole convolution) and loses
// no more than n rounding errors.
std::vector<double> Distribution(std::int64_t n, double p)
{
    const Binomial d(static_cast<double>(n), p);
    const auto size = static_cast<std::size_t>(n) + 1;
    std::vector<double> pmf(size, 0.0);
    const auto mode = std::min(static_cast<std::size_t>(std::floor((static_cast<double>(n) + 1) * p)), size - 1);
    pmf[mode] = boost::math::pdf(d, static_cast<double>(mode));
    const double odds = p / (1 - p);
    for (std::size_t k = mode; k + 1 < size && pmf[k] > 0; ++k)
        pmf[k + 1] = pmf[k] * (static_cast<double>(size - 1 - k) / static_cast<double>(k + 1)) * odds;
    for (std::size_t k = mode; k > 0 && pmf[k] > 0; --k)
        pmf[k - 1] = pmf[k] * (static_cast<double>(k) / static_cast<double>(size - k)) / odds;
    return pmf;
}

std::vector<double> Convolve(const std::vector<double>& x, const std::vector<double>& y)
{
    std::vector<double> out(x.size() + y.size() - 1, 0.0);
    const double* __restrict in = y.data();   // distinct vectors: lets the compiler vectorise
    const std::size_t m = y.size();
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double a = x[i];
        if (a == 0)   // underflowed far in a tail
            continue;
        double* __restrict o = out.data() + i;
        for (std::size_t j = 0; j < m; ++j)
            o[j] += a * in[j];
    }
    return out;
}

// Standard deviations from the mean within which the skew-corrected normal
// curve stands in for the saddlepoint approximation.
constexpr double EdgeworthBand = 1.0;

double Softplus(double y) { return y > 0 ? y + std::log1p(std::exp(-y)) : std::log1p(std::exp(y)); }
double Logistic(double y) { return 1 / (1 + std::exp(-y)); }
double Logit(double p) { return std::log(p / (1 - p)); }

} // namespace

std::optional<double> GuessTail(std::int64_t hits, std::int64_t cards, std::int32_t options)
{
    const TGuessScore s{hits, cards, options};
    if (!IsScore(s))
        return std::nullopt;
    if (hits == 0)
        return 1.0;
    const Binomial d(static_cast<double>(cards), Share(options));
    // P(X ≥ h) = P(X > h − 1).
    const double p = boost::math::cdf(boost::math::complement(d, static_cast<double>(hits - 1)));
    if (!std::isfinite(p))
        return std::nullopt;
    return std::clamp(p, 0.0, 1.0);
}

std::optional<double> GuessLowerTail(std::int64_t hits, std::int64_t cards, std::int32_t options)
{
    const TGuessScore s{hits, cards, options};
    if (!IsScore(s))
        return std::nullopt;
    if (hits == cards)
        return 1.0;
    const Binomial d(static_cast<double>(cards), Share(options));
    const double p = boost::math::cdf(d, static_cast<double>(hits));
    if (!std::isfinite(p))
        return std::nullopt;
    return std::clamp(p, 0.0, 1.0);
}

double PooledTailExact(std::span<const TGuessScore> parts, std::int64_t hits)
{
    if (hits <= 0)
        return 1.0;
    // Two halves of about equal cards, each convolved in full; the tail of
    // their sum then needs one pass, not a last convolution. Less than half
    // the work of convolving everything, at two thousand cards.
    auto groups = Groups(parts);
    std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<double> a{1.0}, b{1.0};
    for (const auto& [n, p] : groups) {
        std::vector<double>& half = a.size() <= b.size() ? a : b;
        half = Convolve(half, Distribution(n, p));
    }
    // tailB[j] = P(B ≥ j), 1 for j ≤ 0 and 0 beyond B's largest value.
    std::vector<double> tailB(b.size() + 1, 0.0);
    for (std::size_t j = b.size(); j-- > 0;)
        tailB[j] = tailB[j + 1] + b[j];   // smallest terms first
    double tail = 0;
    for (std::size_t i = a.size(); i-- > 0;) {
        const std::int64_t need = hits - static_cast<std::int64_t>(i);
        const double rest = need <= 0                                          ? 1.0
                            : need >= static_cast<std::int64_t>(tailB.size()) ? 0.0
                                                                              : tailB[static_cast<std::size_t>(need)];
        tail += a[i] * rest;
    }
    return std::min(tail, 1.0);
}

double PooledTailApprox(std::span<const TGuessScore> parts, std::int64_t hits)
{
    // The normal approximation alone is off by half or more in the tails
    // below 10⁻⁵ at two thousand cards (the sums are skewed when guessing
    // among many options); the saddlepoint approximation (Lugannani–Rice,
    // with Daniels' continuity correction) keeps within 10⁻⁴ there.
    const auto groups = Groups(parts);
    double total = 0, mean = 0, variance = 0;
    double minLogit = std::numeric_limits<double>::infinity(), maxLogit = -minLogit;
    for (const auto& [n, p] : groups) {
        total += static_cast<double>(n);
        mean += static_cast<double>(n) * p;
        variance += static_cast<double>(n) * p * (1 - p);
        minLogit = std::min(minLogit, Logit(p));
        maxLogit = std::max(maxLogit, Logit(p));
    }
    if (hits <= 0)
        return 1.0;
    if (static_cast<double>(hits) > total)
        return 0.0;

    const double x = static_cast<double>(hits) - 0.5;   // the continuity correction
    const Normal normal;
    const double sd = std::sqrt(variance);
    const double z = (x - mean) / sd;
    // Near the mean the saddlepoint formula is a small difference of large
    // sums (K(t) runs to the total of the cards, t·x − K(t) is about z²/2, and
    // 1/u − 1/w nearly cancels): at millions of cards rounding swamps it, and
    // the tail came out as 0 or 1, even rising with the hits. Within one
    // standard deviation the normal curve corrected for skewness (the first
    // Edgeworth term) is as accurate as the saddlepoint is further out, and
    // has nothing to cancel.
    if (std::abs(z) < EdgeworthBand) {
        double third = 0;   // the third cumulant
        for (const auto& [n, p] : groups)
            third += static_cast<double>(n) * p * (1 - p) * (1 - 2 * p);
        const double skew = third / (variance * sd);
        const double tail = boost::math::cdf(boost::math::complement(normal, z))
                            + boost::math::pdf(normal, z) * skew / 6 * (z * z - 1);
        return std::clamp(tail, 0.0, 1.0);
    }

    // The cumulant generating function K(t) = Σ n·log(1 − p + p·eᵗ) and its
    // first two derivatives, written with the logistic function so that no
    // exponential overflows.
    auto K = [&](double t) {
        double k = 0;
        for (const auto& [n, p] : groups)
            k += static_cast<double>(n) * (Softplus(t + Logit(p)) - Softplus(Logit(p)));
        return k;
    };
    auto K1K2 = [&](double t) {
        double k1 = 0, k2 = 0;
        for (const auto& [n, p] : groups) {
            const double s = Logistic(t + Logit(p));
            k1 += static_cast<double>(n) * s;
            k2 += static_cast<double>(n) * s * (1 - s);
        }
        return std::pair(k1, k2);
    };

    // The saddlepoint K'(t) = x lies where the most and the least likely
    // option, each alone, would give the share x / total.
    const double lo = Logit(x / total) - maxLogit, hi = Logit(x / total) - minLogit;
    const double guess = std::clamp((x - mean) / variance, lo, hi);
    std::uintmax_t iterations = 100;
    const double t = boost::math::tools::newton_raphson_iterate(
        [&](double t) {
            const auto [k1, k2] = K1K2(t);
            return std::pair(k1 - x, k2);
        },
        guess, lo - 1, hi + 1, std::numeric_limits<double>::digits - 4, iterations);

    const double w2 = 2 * (t * x - K(t));
    if (!(w2 > 0))
        return boost::math::cdf(boost::math::complement(normal, z));
    const double w = std::copysign(std::sqrt(w2), t);
    const double u = 2 * std::sinh(t / 2) * std::sqrt(K1K2(t).second);
    const double tail = boost::math::cdf(boost::math::complement(normal, w))
                        + boost::math::pdf(normal, w) * (1 / u - 1 / w);
    return std::clamp(tail, 0.0, 1.0);
}

TChance ScoreChance(std::span<const TGuessScore> parts)
{
    TChance c;
    std::vector<TGuessScore> counted;
    bool valid = true, positive = true;
    double expected = 0;
    for (const TGuessScore& s : parts) {
        if (s.Cards == 0 && s.Hits == 0)
            continue;
        valid = valid && IsScore(s);
        positive = positive && s.Cards > 0 && s.Options >= 2;
        // Counts read from a file may be anything: a sum past the largest
        // count is no score, and is kept at that largest count.
        if (__builtin_add_overflow(c.Hits, s.Hits, &c.Hits)) {
            c.Hits = s.Hits < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
            valid = false;
        }
        if (__builtin_add_overflow(c.Cards, s.Cards, &c.Cards)) {
            c.Cards = s.Cards < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
            valid = positive = false;
        }
        if (s.Options >= 2)
            expected += static_cast<double>(s.Cards) * Share(s.Options);
        counted.push_back(s);
    }
    if (counted.empty())
        return c;
    if (positive) {
        c.Expected = expected;
        c.Level = expected / static_cast<double>(c.Cards);
    }
    if (!valid) {
        c.Status = TChanceStatus::Contradictory;
        return c;
    }
    c.Status = TChanceStatus::Ok;
    c.Anytime = AnytimeProbability(counted);
    const auto groups = Groups(counted);
    if (groups.size() == 1) {
        c.Probability = GuessTail(c.Hits, c.Cards, counted.front().Options);
    } else if (c.Cards <= ExactPoolLimit) {
        c.Probability = PooledTailExact(counted, c.Hits);
    } else {
        c.Probability = PooledTailApprox(counted, c.Hits);
        c.Approximate = true;
    }
    return c;
}

TStatisticsChance ComputeChances(const TResultsTable& table)
{
    TStatisticsChance out;
    std::vector<TGuessScore> lastPool, allPool;
    for (int k = 0; k < ExerciseKindCount; ++k) {
        const std::int32_t options = Kinds[static_cast<std::size_t>(k)].Options;
        const TGuessScore last{table[Slot(k, LastHits)], table[Slot(k, LastCards)], options};
        const TGuessScore all{table[Slot(k, TotalHits)], table[Slot(k, TotalCards)], options};
        out.Last[k] = ScoreChance(last);
        out.Average[k] = ScoreChance(all);
        // The overall values pool only the exercises that have cards, as the
        // chart's overall percentages do.
        if (last.Cards != 0)
            lastPool.push_back(last);
        if (all.Cards != 0)
            allPool.push_back(all);
    }
    out.Last[OverallCategory] = ScoreChance(lastPool);
    out.Average[OverallCategory] = ScoreChance(allPool);
    return out;
}

} // namespace velarin
