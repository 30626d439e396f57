#include "journalseries.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "boostmath.h"

namespace velarin {

namespace {

using Binomial = QuietBinomial;

double Percent(std::int64_t part, std::int64_t whole)
{
    return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

} // namespace

bool InChoice(const TJournalRun& run, TJournalChoice choice) { return !choice || run.Kind == *choice; }

TGuessRange GuessRange(std::int64_t cards, std::int32_t options)
{
    if (cards <= 0 || options < 2)
        return {};
    const double p = 1.0 / options;
    const Binomial d(static_cast<double>(cards), p);
    const double mean = static_cast<double>(cards) * p, sd = std::sqrt(mean * (1 - p));
    // The usual quantile of a count: the least k with P(X ≤ k) ≥ q. The
    // normal approximation with its skew corrected (Cornish–Fisher) nearly
    // always lands on it, so two values of the distribution settle it where
    // Boost's general quantile search takes several times as many; a journal
    // may hold runs of a thousand different lengths.
    const auto least = [&](double q, double z) {
        const auto cdf = [&](std::int64_t k) { return boost::math::cdf(d, static_cast<double>(k)); };
        const double guess = mean + sd * z + (z * z - 1) * (1 - 2 * p) / 6 - 0.5;
        std::int64_t k = std::isfinite(guess) ? std::clamp(static_cast<std::int64_t>(std::ceil(guess)), std::int64_t{0}, cards)
                                              : std::int64_t{0};
        if (cdf(k) >= q) {
            while (k > 0 && cdf(k - 1) >= q)
                --k;
        } else {
            do
                ++k;
            while (k < cards && cdf(k) < q);
        }
        return k;
    };
    constexpr double Z = 1.959963984540054;   // the normal 97.5 % point
    return {least(0.025, -Z), least(0.975, Z)};
}

std::vector<TRunPoint> RunSeries(const TJournalHistory& history, TJournalChoice choice)
{
    std::vector<TRunPoint> out;
    std::int64_t cards = 0, hits = 0;
    // A quantile is a search, and runs repeat their lengths: each pair once.
    std::map<std::pair<std::int64_t, std::int32_t>, TGuessRange> ranges;
    for (std::size_t i = 0; i < history.Runs.size(); ++i) {
        const TJournalRun& r = history.Runs[i];
        if (!InChoice(r, choice) || r.Cards <= 0)
            continue;
        TRunPoint p;
        p.Run = static_cast<std::uint32_t>(i);
        p.StartedMs = r.StartedMs;
        p.Cards = r.Cards;
        p.Hits = r.Hits;
        p.Options = KindInfo(r.Kind).Options;
        p.Percent = Percent(r.Hits, r.Cards);
        const auto key = std::pair<std::int64_t, std::int32_t>{r.Cards, p.Options};
        auto found = ranges.find(key);
        if (found == ranges.end())
            found = ranges.emplace(key, GuessRange(r.Cards, p.Options)).first;
        const TGuessRange range = found->second;
        p.Low = Percent(range.Low, r.Cards);
        p.High = Percent(range.High, r.Cards);
        p.Chance = 100.0 / p.Options;
        cards += r.Cards;
        hits += r.Hits;
        p.Running = Percent(hits, cards);
        p.End = r.End();
        out.push_back(p);
    }
    return out;
}

TExcessSeries ExcessSeries(const TJournalHistory& history, TJournalChoice choice)
{
    // Per run: is it chosen, and what one answer adds to the sum when it
    // misses and to the variance.
    struct TRunStep {
        bool Chosen;
        double Share;
    };
    std::vector<TRunStep> steps;
    steps.reserve(history.Runs.size());
    std::size_t answers = 0;
    for (const TJournalRun& r : history.Runs) {
        steps.push_back({InChoice(r, choice), 1.0 / KindInfo(r.Kind).Options});
        if (steps.back().Chosen)
            answers += static_cast<std::size_t>(std::max(r.Cards, 0));
    }

    TExcessSeries s;
    // A million answers: grown step by step, the vectors would be copied
    // over and over.
    s.Sum.reserve(answers);
    s.Variance.reserve(answers);
    double sum = 0, variance = 0;
    for (const TJournalAnswer& a : history.Answers) {
        const TRunStep& step = steps[a.Run];
        if (!step.Chosen)
            continue;
        sum += (a.Hit ? 1.0 : 0.0) - step.Share;
        variance += step.Share * (1 - step.Share);
        s.Sum.push_back(sum);
        s.Variance.push_back(variance);
        s.Low = std::min(s.Low, sum);
        s.High = std::max(s.High, sum);
    }
    // The envelope only widens, so its last value bounds it.
    if (!s.Variance.empty()) {
        const double e = Envelope(s.Variance.back());
        s.Low = std::min(s.Low, -e);
        s.High = std::max(s.High, e);
    }
    return s;
}

std::vector<TExcessColumn> DecimateExcess(const TExcessSeries& series, int columns)
{
    const auto n = static_cast<std::int64_t>(series.Sum.size());
    std::vector<TExcessColumn> out;
    if (n == 0 || columns <= 0)
        return out;
    const std::int64_t count = std::min<std::int64_t>(n, columns);
    out.reserve(static_cast<std::size_t>(count));
    for (std::int64_t c = 0; c < count; ++c) {
        // Column c takes the answers whose place i satisfies i * count / n == c.
        const std::int64_t first = (c * n + count - 1) / count;
        const std::int64_t last = ((c + 1) * n + count - 1) / count - 1;
        if (first > last)
            continue;
        TExcessColumn col;
        col.First = first;
        col.Last = last;
        const auto begin = series.Sum.begin() + first, end = series.Sum.begin() + last + 1;
        const auto [mn, mx] = std::minmax_element(begin, end);
        col.Min = *mn;
        col.Max = *mx;
        col.MinFirst = mn <= mx;
        col.Envelope = Envelope(series.Variance[static_cast<std::size_t>(last)]);
        out.push_back(col);
    }
    return out;
}

TChoiceTotals ChoiceTotals(const TJournalHistory& history, TJournalChoice choice)
{
    // Which runs "Rezult.rzt" holds, over every kind, in the order they ran.
    std::vector<bool> held(history.Runs.size(), false);
    std::array<std::vector<std::size_t>, ExerciseKindCount> pending;
    for (std::size_t i = 0; i < history.Runs.size(); ++i) {
        const TJournalRun& r = history.Runs[i];
        auto& kept = pending[static_cast<std::size_t>(r.Kind)];
        switch (r.End()) {
        case TRunEnd::Saved:
            held[i] = true;
            for (std::size_t j : kept)
                held[j] = true;
            kept.clear();
            break;
        case TRunEnd::NotSaved:
            kept.push_back(i);
            break;
        case TRunEnd::Open:
            for (auto& p : pending)
                p.clear();
            break;
        }
    }

    TChoiceTotals t;
    std::array<TGuessScore, ExerciseKindCount> parts{};
    for (std::size_t i = 0; i < history.Runs.size(); ++i) {
        const TJournalRun& r = history.Runs[i];
        if (!InChoice(r, choice))
            continue;
        ++t.Runs;
        t.Answers += r.Cards;
        t.Hits += r.Hits;
        TGuessScore& part = parts[static_cast<std::size_t>(r.Kind)];
        part.Options = KindInfo(r.Kind).Options;
        part.Cards += r.Cards;
        part.Hits += r.Hits;
        if (held[i])
            t.InResults += r.Cards;
        else if (r.End() == TRunEnd::Open)
            t.NeverEnded += r.Cards;
        else
            t.NotCarried += r.Cards;
    }
    t.Chance = ScoreChance(parts);
    return t;
}

} // namespace velarin
