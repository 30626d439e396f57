#include "core/journal/journalseries.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "core/chance/boostmath.h"

namespace velarin {

namespace {

using Binomial = QuietBinomial;

double Percent(std::int64_t part, std::int64_t whole)
{
    return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

constexpr double Outside = 0.025;             // what each side beyond the range may hold
constexpr double Z = 1.959963984540054;       // the normal 97.5 % point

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

// The distribution of the hits of some answers: P(X = k) at k for k in
// First … Last, zero (or negligible) outside; P may hold anything there.
struct TPmf {
    std::vector<double> P{1.0};
    std::size_t First = 0, Last = 0;
    std::vector<double> Next;   // the next one is built here, then the two swap
};

// One more answer, guessed right with chance p, added to the distribution:
// P'(k) = P(k)·(1 − p) + P(k − 1)·p. Every term is a sum of positive ones, so
// nothing cancels. Terms below 10⁻³⁰ are dropped, and the tails they leave
// are not worked on: thousands of them cannot move a sum that is compared
// with 2.5 %, and left alone they would sink into subnormal numbers, on
// which the arithmetic is many times slower. At two thousand answers the
// walk took 16 M instructions with every term, 6 M with these left out.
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

// The range of a count whose distribution is `d`. A pool can put exactly
// 2.5 % on a side (1/4 · 1/10); sums that close to it are taken as equal to
// it, and such a tie widens the range, whichever way the sum's last bit fell.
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

// The guess range after the first answers of a series, asked for with a
// count of answers that never falls from one call to the next: the pooled
// exercises' exact distribution is then grown by one answer at a time (a
// term per possible count), where working it out afresh for each of a few
// hundred columns would convolve the whole of it each time.
class TEnvelopeWalk
{
public:
    explicit TEnvelopeWalk(const std::vector<std::uint8_t>& kinds) : FKinds(kinds) {}

    TGuessRange RangeAfter(std::int64_t answers)
    {
        for (; FCounted < answers; ++FCounted)
            ++FCounts[FKinds[static_cast<std::size_t>(FCounted)]];
        std::vector<TGuessScore> parts;
        for (int k = 0; k < ExerciseKindCount; ++k)
            if (FCounts[static_cast<std::size_t>(k)] > 0)
                parts.push_back({0, FCounts[static_cast<std::size_t>(k)], Kinds[static_cast<std::size_t>(k)].Options});
        if (parts.empty())
            return {};
        if (parts.size() == 1)
            return GuessRange(parts.front().Cards, parts.front().Options);
        if (answers > ExactPoolLimit)
            return PooledGuessRange(parts);
        for (; FGrown < answers; ++FGrown)
            AddAnswer(FPmf, 1.0 / Kinds[FKinds[static_cast<std::size_t>(FGrown)]].Options);
        return RangeOf(FPmf);
    }

    // The hits guessing gives on average over the answers counted so far.
    double Expected() const
    {
        double e = 0;
        for (int k = 0; k < ExerciseKindCount; ++k)
            e += static_cast<double>(FCounts[static_cast<std::size_t>(k)]) / Kinds[static_cast<std::size_t>(k)].Options;
        return e;
    }

private:
    const std::vector<std::uint8_t>& FKinds;
    std::int64_t FCounted = 0;
    std::array<std::int64_t, ExerciseKindCount> FCounts{};
    std::int64_t FGrown = 0;
    TPmf FPmf;
};

} // namespace

bool InChoice(const TJournalRun& run, TJournalChoice choice) { return !choice || run.Kind == *choice; }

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
    std::size_t answers = 0;
    for (const TJournalRun& r : history.Runs)
        if (InChoice(r, choice))
            answers += static_cast<std::size_t>(std::max(r.Cards, 0));

    TExcessSeries s;
    // A million answers: grown step by step, the vectors would be copied
    // over and over.
    s.Sum.reserve(answers);
    s.Kinds.reserve(answers);
    double sum = 0;
    for (const TJournalAnswer& a : history.Answers) {
        const TJournalRun& r = history.Runs[a.Run];
        if (!InChoice(r, choice))
            continue;
        sum += (a.Hit ? 1.0 : 0.0) - 1.0 / KindInfo(r.Kind).Options;
        s.Hits += a.Hit;
        s.Sum.push_back(sum);
        s.Kinds.push_back(static_cast<std::uint8_t>(r.Kind));
        s.Low = std::min(s.Low, sum);
        s.High = std::max(s.High, sum);
    }
    TEnvelopeWalk walk(s.Kinds);
    s.Range = walk.RangeAfter(static_cast<std::int64_t>(s.Kinds.size()));
    s.Expected = walk.Expected();
    if (!s.Sum.empty()) {
        s.Low = std::min(s.Low, static_cast<double>(s.Range.Low) - s.Expected);
        s.High = std::max(s.High, static_cast<double>(s.Range.High) - s.Expected);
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
    TEnvelopeWalk walk(series.Kinds);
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
        const TGuessRange range = walk.RangeAfter(last + 1);
        const double expected = walk.Expected();
        col.Lower = static_cast<double>(range.Low) - expected;
        col.Upper = static_cast<double>(range.High) - expected;
        out.push_back(col);
    }
    return out;
}

TChoiceTotals ChoiceTotals(const TJournalHistory& history, TJournalChoice choice)
{
    // Which runs "Rezult.rzt" holds: each start of the program keeps a
    // kind's answers in its counters until a save of that kind takes them
    // all. A run whose start is not known (version 1) holds its own answers
    // when it was saved; whether a later save took those of one ended unsaved
    // cannot be told.
    std::vector<bool> held(history.Runs.size(), false);
    std::map<std::pair<TRunStart, int>, std::vector<std::size_t>> counters;
    for (std::size_t i = 0; i < history.Runs.size(); ++i) {
        const TJournalRun& r = history.Runs[i];
        if (!r.Start) {
            held[i] = r.End() == TRunEnd::Saved;
            continue;
        }
        auto& kept = counters[{*r.Start, static_cast<int>(r.Kind)}];
        if (r.End() == TRunEnd::Saved) {
            held[i] = true;
            for (std::size_t j : kept)
                held[j] = true;
            kept.clear();
        } else {
            kept.push_back(i);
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
        else if (r.Start)
            t.NotCarried += r.Cards;
        else
            t.Unplaced += r.Cards;
    }
    t.Chance = ScoreChance(parts);
    return t;
}

} // namespace velarin

namespace velarin {

std::vector<TTestRow> TestRows(const TJournalHistory& history)
{
    std::vector<TTestRow> rows;
    for (std::size_t i = 0; i < history.Runs.size(); ++i) {
        const TJournalRun& run = history.Runs[i];
        if (!run.Test)
            continue;
        TTestRow row;
        row.Run = static_cast<std::uint32_t>(i);
        row.StartedMs = run.StartedMs;
        row.Kind = run.Kind;
        row.Planned = run.Test->Planned;
        row.Answered = run.Cards;
        row.Hits = run.Hits;
        row.Feedback = run.Test->Feedback;
        row.Completed = run.Completed;
        row.Judgement = JudgeTest(row.Hits, row.Planned, KindInfo(row.Kind).Options);
        rows.push_back(row);
    }
    return rows;
}

TTestsTotals CombineTests(std::span<const TTestRow> tests)
{
    TTestsTotals t;
    std::vector<TGuessScore> parts;
    for (const TTestRow& row : tests) {
        ++t.Tests;
        if (!row.Completed)
            ++t.BrokenOff;
        t.Planned += row.Planned;
        t.Hits += row.Hits;
        parts.push_back({row.Hits, row.Planned, KindInfo(row.Kind).Options});
    }
    t.Chance = ScoreChance(parts);
    t.Range = PooledGuessRange(parts);
    return t;
}

} // namespace velarin
