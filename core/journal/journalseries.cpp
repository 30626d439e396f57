#include "core/journal/journalseries.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "core/chance/anytime.h"
#include "core/chance/guessrange.h"

namespace velarin {

namespace {

double Percent(std::int64_t part, std::int64_t whole)
{
    return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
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
    // A save the program stopped during took all of them, or none.
    std::vector<bool> held(history.Runs.size(), false), unknown(history.Runs.size(), false);
    std::map<std::pair<TRunStart, int>, std::vector<std::size_t>> counters;
    for (std::size_t i = 0; i < history.Runs.size(); ++i) {
        const TJournalRun& r = history.Runs[i];
        if (!r.Start) {
            held[i] = r.End() == TRunEnd::Saved;
            unknown[i] = r.End() == TRunEnd::SaveUnknown;
            continue;
        }
        auto& kept = counters[{*r.Start, static_cast<int>(r.Kind)}];
        if (r.End() == TRunEnd::Saved || r.End() == TRunEnd::SaveUnknown) {
            auto& to = r.End() == TRunEnd::Saved ? held : unknown;
            to[i] = true;
            for (std::size_t j : kept)
                to[j] = true;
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
        else if (unknown[i])
            t.SaveUnknown += r.Cards;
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
    // The tests there are, by exercise and length: what the journal's count
    // of tests begun has more of is gone.
    std::map<std::pair<int, std::int32_t>, std::int64_t> there;
    const auto add = [&](const TJournalRun& run, std::uint32_t index) {
        TTestRow row;
        row.Run = index;
        row.StartedMs = run.StartedMs;
        row.Kind = run.Kind;
        row.Planned = run.Test->Planned;
        row.Answered = run.Cards;
        row.Hits = run.Hits;
        row.Feedback = run.Test->Feedback;
        row.Completed = run.Completed;
        row.Continued = run.Continued;
        row.Judgement = JudgeTest(row.Hits, row.Planned, KindInfo(row.Kind).Options);
        rows.push_back(row);
        // A test gone on from an earlier file was begun (and counted) there.
        if (run.Continued == 0)
            ++there[{static_cast<int>(run.Kind), run.Test->Planned}];
    };
    for (std::size_t i = 0; i < history.Runs.size(); ++i)
        if (history.Runs[i].Test)
            add(history.Runs[i], static_cast<std::uint32_t>(i));
    for (const TJournalRun& run : history.EmptyTests)
        add(run, NoTestRun);
    // Oldest first; a test without answers among them by its row's time.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TTestRow& a, const TTestRow& b) { return a.StartedMs < b.StartedMs; });
    for (const TTestsBegun& begun : history.TestsBegun) {
        const auto found = there.find({static_cast<int>(begun.Kind), begun.Planned});
        const std::int64_t missing = begun.Count - (found == there.end() ? 0 : found->second);
        for (std::int64_t m = 0; m < missing; ++m) {
            TTestRow row;
            row.Run = NoTestRun;
            row.Kind = begun.Kind;
            row.Planned = begun.Planned;
            row.Completed = false;
            row.Missing = true;
            row.Judgement = JudgeTest(0, row.Planned, KindInfo(row.Kind).Options);
            rows.push_back(row);
        }
    }
    return rows;
}

TTestsTotals CombineTests(std::span<const TTestRow> tests)
{
    TTestsTotals t;
    std::vector<TGuessScore> parts;
    for (const TTestRow& row : tests) {
        ++t.Tests;
        // A test gone from the journal has no answers left: every planned card a miss.
        const std::int32_t hits = row.Missing ? 0 : row.Hits;
        if (row.Missing)
            ++t.Missing;
        else if (!row.Completed)
            ++t.BrokenOff;
        t.Planned += row.Planned;
        t.Hits += hits;
        parts.push_back({hits, row.Planned, KindInfo(row.Kind).Options});
    }
    t.Chance = ScoreChance(parts);
    t.Range = PooledGuessRange(parts);
    // Unanswered planned cards are misses in it as well: stopping a test early
    // never lifts the figure.
    t.Anytime = AnytimeProbability(parts);
    return t;
}

} // namespace velarin
