// Reading the journal back and what the journal window computes from it: the
// runs against guessing, the running sum above chance, the totals, and the
// faults a journal file can have.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sys/stat.h>

#include "core_support.h"
#include "journal_fixture.h"
#include "journalhistory.h"
#include "journalseries.h"

namespace velarin {
namespace {

using testing::Answers;
using testing::TFixtureJournal;
using testing::TFixtureRun;
using testing::TScratchDir;

constexpr std::int64_t T0 = 1'780'000'000'000;   // a Unix time in milliseconds

TJournalHistory Read(const std::string& path)
{
    TJournalRead r = ReadJournal(path);
    EXPECT_TRUE(r.Status.Ok) << r.Status.Detail;
    return std::move(r.History);
}

struct TExpectedPoint {
    double Percent, Low, High, Running;
    TRunEnd End;
};

struct TSeriesCase {
    const char* Name;
    std::vector<TFixtureRun> Runs;
    TJournalChoice Choice;
    std::vector<TExpectedPoint> Points;
    std::vector<double> Sums;       // after each answer
    std::vector<double> Variances;
};

// Worked by hand. Binomial(4, 1/8): P(0) = 0,586, P(≤ 1) = 0,921, P(≤ 2) = 0,993,
// so its 95 % range is 0 … 2 hits. Binomial(2, 1/2): 0 … 2. Binomial(1, 1/10): 0 … 1.
const TSeriesCase SeriesCases[] = {
    {"OneColourRun",
     {{ekColours, T0 + 9000, true, Answers(T0, "hmmh")}},
     ekColours,
     {{50, 0, 50, 50, TRunEnd::Saved}},
     {0.875, 0.75, 0.625, 1.5},
     {7.0 / 64, 14.0 / 64, 21.0 / 64, 28.0 / 64}},
    {"RunsOfDifferentKindsUnderAll",
     {{ekBlackWhite, T0 + 5000, true, Answers(T0, "hm")},
      {ekDigits, T0 + 20000, true, Answers(T0 + 10000, "h")}},
     std::nullopt,
     {{50, 0, 100, 50, TRunEnd::Saved}, {100, 0, 100, 200.0 / 3, TRunEnd::Saved}},
     {0.5, 0, 0.9},
     {0.25, 0.5, 0.59}},
    {"OneKindOutOfTwo",
     {{ekBlackWhite, T0 + 5000, true, Answers(T0, "hm")},
      {ekDigits, T0 + 20000, true, Answers(T0 + 10000, "h")}},
     ekDigits,
     {{100, 0, 100, 100, TRunEnd::Saved}},
     {0.9},
     {0.09}},
    {"RunNeverEndedAndOneEndedWithoutHit",
     {{ekBlackWhite, T0 + 5000, false, Answers(T0, "mm")},
      {ekBlackWhite, std::nullopt, false, Answers(T0 + 10000, "h")}},
     ekBlackWhite,
     {{0, 0, 100, 0, TRunEnd::NotSaved}, {100, 0, 100, 100.0 / 3, TRunEnd::Open}},
     {-0.5, -1, -0.5},
     {0.25, 0.5, 0.75}},
    {"RunOfOneCard",
     {{ekDigits, T0 + 1000, false, Answers(T0, "m")}},
     std::nullopt,
     {{0, 0, 100, 0, TRunEnd::NotSaved}},
     {-0.1},
     {0.09}},
    // Two copies of the program answered at once: the answers go by time, not by run.
    {"InterleavedRunsInTimeOrder",
     {{ekBlackWhite, T0 + 9000, true, {{T0, 0, 0}, {T0 + 4000, 0, 0}}},
      {ekBlackWhite, T0 + 9000, true, {{T0 + 2000, 0, 1}}}},
     ekBlackWhite,
     {{100, 0, 100, 100, TRunEnd::Saved}, {0, 0, 100, 200.0 / 3, TRunEnd::Saved}},
     {0.5, 0, 0.5},
     {0.25, 0.5, 0.75}},
};

class SeriesFromJournal : public ::testing::TestWithParam<TSeriesCase> {};

TEST_P(SeriesFromJournal, MatchesTheHandComputedValues)
{
    const TSeriesCase& c = GetParam();
    TScratchDir dir;
    {
        TFixtureJournal j(dir.File("journal.sqlite"));
        for (const TFixtureRun& r : c.Runs)
            j.Add(r);
    }
    const TJournalHistory h = Read(dir.File("journal.sqlite"));

    const std::vector<TRunPoint> points = RunSeries(h, c.Choice);
    ASSERT_EQ(points.size(), c.Points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(points[i].Percent, c.Points[i].Percent);
        EXPECT_DOUBLE_EQ(points[i].Low, c.Points[i].Low);
        EXPECT_DOUBLE_EQ(points[i].High, c.Points[i].High);
        EXPECT_DOUBLE_EQ(points[i].Running, c.Points[i].Running);
        EXPECT_DOUBLE_EQ(points[i].Chance, 100.0 / points[i].Options);
        EXPECT_EQ(points[i].End, c.Points[i].End);
    }

    const TExcessSeries s = ExcessSeries(h, c.Choice);
    ASSERT_EQ(s.Sum.size(), c.Sums.size());
    for (std::size_t i = 0; i < s.Sum.size(); ++i) {
        EXPECT_NEAR(s.Sum[i], c.Sums[i], 1e-12) << i;
        EXPECT_NEAR(s.Variance[i], c.Variances[i], 1e-12) << i;
    }
    // The extent holds the sum and both envelope curves.
    const double e = 1.96 * std::sqrt(c.Variances.back());
    EXPECT_NEAR(s.High, std::max(e, *std::max_element(c.Sums.begin(), c.Sums.end())), 1e-12);
    EXPECT_NEAR(s.Low, std::min(-e, *std::min_element(c.Sums.begin(), c.Sums.end())), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Journal, SeriesFromJournal, ::testing::ValuesIn(SeriesCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The exact distribution, term by term, to hold the quantiles to.
std::vector<double> Pmf(int n, double p)
{
    std::vector<double> pmf(static_cast<std::size_t>(n) + 1);
    for (int k = 0; k <= n; ++k)
        pmf[static_cast<std::size_t>(k)] = std::exp(std::lgamma(n + 1) - std::lgamma(k + 1) - std::lgamma(n - k + 1) +
                                                    k * std::log(p) + (n - k) * std::log1p(-p));
    return pmf;
}

TEST(GuessRange, IsTheNarrowestOutwardRangeHoldingNinetyFivePercent)
{
    struct TCase { int Cards, Options; };
    std::vector<TCase> cases = {{1, 2}, {1, 12}, {4, 8}, {10, 2}, {25, 3}, {40, 10}, {100, 6}, {500, 12}};
    // Every run length up to 200 of every exercise: the range is found by a
    // search from an estimate, and a few lengths need it to step down or up.
    for (const TKindInfo& kind : Kinds)
        for (int cards = 1; cards <= 200; ++cards)
            cases.push_back({cards, kind.Options});
    for (const TCase c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Cards << " cards of " << c.Options);
        const TGuessRange r = GuessRange(c.Cards, c.Options);
        const std::vector<double> pmf = Pmf(c.Cards, 1.0 / c.Options);
        double below = 0, above = 0;
        for (int k = 0; k < r.Low; ++k)
            below += pmf[static_cast<std::size_t>(k)];
        for (int k = static_cast<int>(r.High) + 1; k <= c.Cards; ++k)
            above += pmf[static_cast<std::size_t>(k)];
        // Each tail outside the range holds at most 2.5 % …
        EXPECT_LE(below, 0.025 + 1e-12);
        EXPECT_LE(above, 0.025 + 1e-12);
        // … and widening it is not needed: one more hit at either end would pass 2.5 %.
        EXPECT_GT(below + pmf[static_cast<std::size_t>(r.Low)], 0.025);
        EXPECT_GT(above + pmf[static_cast<std::size_t>(r.High)], 0.025);
    }
    EXPECT_EQ(GuessRange(0, 8).High, 0);
}

TEST(DecimateExcess, KeepsEachColumnsTrueLeastAndGreatest)
{
    // A random walk: every answer lands in exactly one column, in order, and
    // each column's extremes are those of its answers.
    std::mt19937 random(7);
    TExcessSeries s;
    double sum = 0;
    for (int i = 0; i < 10007; ++i) {
        sum += (random() % 4 == 0 ? 1.0 : 0.0) - 0.25;
        s.Sum.push_back(sum);
        s.Variance.push_back((i + 1) * 0.1875);
    }
    for (const int columns : {1, 97, 600, 10007, 20000}) {
        SCOPED_TRACE(columns);
        const std::vector<TExcessColumn> cols = DecimateExcess(s, columns);
        EXPECT_EQ(cols.size(), std::min<std::size_t>(static_cast<std::size_t>(columns), s.Sum.size()));
        std::int64_t next = 0;
        for (const TExcessColumn& c : cols) {
            ASSERT_EQ(c.First, next);
            ASSERT_LE(c.First, c.Last);
            const auto b = s.Sum.begin() + c.First, e = s.Sum.begin() + c.Last + 1;
            const auto mn = std::min_element(b, e), mx = std::max_element(b, e);
            ASSERT_EQ(c.Min, *mn);
            ASSERT_EQ(c.Max, *mx);
            // The order they came in: some least before some greatest, or the reverse.
            const auto lastMin = std::find(std::make_reverse_iterator(e), std::make_reverse_iterator(b), *mn).base() - 1;
            const auto lastMax = std::find(std::make_reverse_iterator(e), std::make_reverse_iterator(b), *mx).base() - 1;
            ASSERT_TRUE(c.MinFirst ? mn <= lastMax : mx <= lastMin);
            ASSERT_DOUBLE_EQ(c.Envelope, 1.96 * std::sqrt(s.Variance[static_cast<std::size_t>(c.Last)]));
            next = c.Last + 1;
        }
        EXPECT_EQ(next, static_cast<std::int64_t>(s.Sum.size()));
    }
    EXPECT_TRUE(DecimateExcess({}, 100).empty());
}

struct TTotalsCase {
    const char* Name;
    std::vector<TFixtureRun> Runs;
    TJournalChoice Choice;
    std::int64_t Answers, Hits, InResults, NeverEnded, NotCarried;
};

const TTotalsCase TotalsCases[] = {
    // Ending without a hit keeps the cards for the next save of that kind.
    {"CarriedIntoTheNextSave",
     {{ekColours, T0 + 5000, false, Answers(T0, "mmm")},
      {ekColours, T0 + 20000, true, Answers(T0 + 10000, "hm")}},
     ekColours, 5, 1, 5, 0, 0},
    // A save of another kind does not take them.
    {"NotCarriedByAnotherKind",
     {{ekColours, T0 + 5000, false, Answers(T0, "mmm")},
      {ekDigits, T0 + 20000, true, Answers(T0 + 10000, "hm")}},
     std::nullopt, 5, 1, 2, 0, 3},
    // A run never ended means the program closed: the kept cards went with it.
    {"LostWhenTheProgramClosed",
     {{ekColours, T0 + 5000, false, Answers(T0, "mmm")},
      {ekDigits, std::nullopt, false, Answers(T0 + 10000, "mh")},
      {ekColours, T0 + 40000, true, Answers(T0 + 30000, "h")}},
     std::nullopt, 6, 2, 1, 2, 3},
    {"NothingEnded",
     {{ekFigures, std::nullopt, false, Answers(T0, "hmm")}},
     ekFigures, 3, 1, 0, 3, 0},
};

class TotalsFromJournal : public ::testing::TestWithParam<TTotalsCase> {};

TEST_P(TotalsFromJournal, CountWhatTheResultsFileHolds)
{
    const TTotalsCase& c = GetParam();
    TScratchDir dir;
    {
        TFixtureJournal j(dir.File("journal.sqlite"));
        for (const TFixtureRun& r : c.Runs)
            j.Add(r);
    }
    const TChoiceTotals t = ChoiceTotals(Read(dir.File("journal.sqlite")), c.Choice);
    EXPECT_EQ(t.Answers, c.Answers);
    EXPECT_EQ(t.Hits, c.Hits);
    EXPECT_EQ(t.InResults, c.InResults);
    EXPECT_EQ(t.NeverEnded, c.NeverEnded);
    EXPECT_EQ(t.NotCarried, c.NotCarried);
    EXPECT_EQ(t.InResults + t.NeverEnded + t.NotCarried, t.Answers);
    EXPECT_EQ(t.Chance.Hits, c.Hits);
    EXPECT_EQ(t.Chance.Cards, c.Answers);
}

INSTANTIATE_TEST_SUITE_P(Journal, TotalsFromJournal, ::testing::ValuesIn(TotalsCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ChoiceTotals, GiveTheExactProbabilityOfOneKind)
{
    TScratchDir dir;
    {
        TFixtureJournal j(dir.File("journal.sqlite"));
        j.Add({ekColours, T0 + 99000, true, Answers(T0, "hhhmmmmmmm")});
    }
    const TChoiceTotals t = ChoiceTotals(Read(dir.File("journal.sqlite")), std::nullopt);
    ASSERT_TRUE(t.Chance.Probability);
    EXPECT_NEAR(*t.Chance.Probability, *GuessTail(3, 10, 8), 1e-15);
    EXPECT_NEAR(t.Chance.Expected, 10.0 / 8, 1e-12);
}

TEST(ReadJournal, KeepsRunsWithTheirEndsAndCounts)
{
    TScratchDir dir;
    {
        TFixtureJournal j(dir.File("journal.sqlite"));
        j.Add({ekEmotions, T0 + 5000, true, Answers(T0, "mhh")});
        j.Add({ekFigures, std::nullopt, false, {}});   // a run whose answer was never written
        j.Add({ekGreyBlackWhite, std::nullopt, false, Answers(T0 + 9000, "m")});
    }
    const TJournalHistory h = Read(dir.File("journal.sqlite"));
    ASSERT_EQ(h.Runs.size(), 2u);
    EXPECT_EQ(h.Runs[0].Kind, ekEmotions);
    EXPECT_EQ(h.Runs[0].StartedMs, T0);
    EXPECT_EQ(h.Runs[0].EndedMs, T0 + 5000);
    EXPECT_EQ(h.Runs[0].Cards, 3);
    EXPECT_EQ(h.Runs[0].Hits, 2);
    EXPECT_EQ(h.Runs[1].Kind, ekGreyBlackWhite);
    EXPECT_EQ(h.Runs[1].End(), TRunEnd::Open);
    ASSERT_EQ(h.Answers.size(), 4u);
    EXPECT_EQ(h.Answers[3].Run, 1u);
    EXPECT_FALSE(h.Answers[3].Hit);
}

TEST(ReadJournal, ReportsEachFaultAndChangesNothing)
{
    TScratchDir dir;
    const std::string path = dir.File("journal.sqlite");
    struct TCase {
        const char* Name;
        std::function<void()> Make;
        bool Ok;
        TJournalFailure Failure;
    };
    const TCase cases[] = {
        {"missing", [] {}, false, TJournalFailure::Missing},
        {"empty file", [&] { testing::WriteFile(path, ""); }, true, TJournalFailure::None},
        {"folder", [&] { ::mkdir(path.c_str(), 0700); }, false, TJournalFailure::NotRegularFile},
        // A reader opening a pipe would wait for a writer for ever.
        {"pipe", [&] { ::mkfifo(path.c_str(), 0600); }, false, TJournalFailure::NotRegularFile},
        {"link to a device", [&] { ::symlink("/dev/zero", path.c_str()); }, false, TJournalFailure::NotRegularFile},
        {"random bytes", [&] { testing::WriteFile(path, std::string(8192, '\x5a')); }, false, TJournalFailure::Damaged},
        {"newer version",
         [&] {
             TFixtureJournal j(path);
             j.Db.exec("PRAGMA user_version = 2");
         },
         false, TJournalFailure::Newer},
        {"another database",
         [&] {
             SQLite::Database db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
             db.exec("CREATE TABLE t(x)");
         },
         false, TJournalFailure::Damaged},
        // The check runs beside the read: a fault only the check finds must
        // still outweigh a read that went through.
        {"a broken page the read never touches",
         [&] {
             {
                 TFixtureJournal j(path);
                 for (int run = 0; run < 20; ++run)
                     j.Add({ekColours, T0 + run * 1'000'000 + 900'000, true,
                            Answers(T0 + run * 1'000'000, std::string(200, 'h'))});
             }
             int root = 0, pageSize = 0;
             {
                 SQLite::Database db(path, SQLite::OPEN_READONLY);
                 root = db.execAndGet("SELECT rootpage FROM sqlite_master WHERE name = 'answers_hits'").getInt();
                 pageSize = db.execAndGet("PRAGMA page_size").getInt();
             }
             std::string bytes = testing::ReadFile(path);
             std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(root - 1) * pageSize, pageSize, '\x5a');
             testing::WriteFile(path, bytes);
             // Read on their own, the runs and answers still come whole.
             SQLite::Database db(path, SQLite::OPEN_READONLY);
             SQLite::Statement q(db, "SELECT run, at_ms, chosen = drawn FROM answers");
             int rows = 0;
             while (q.executeStep())
                 ++rows;
             EXPECT_EQ(rows, 20 * 200);
             EXPECT_EQ(db.execAndGet("SELECT count(*) FROM runs").getInt(), 20);
         },
         false, TJournalFailure::Damaged},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove_all(path);
        c.Make();
        const std::string before = testing::ReadFile(path);
        const std::vector<std::string> names = dir.Names();
        const TJournalRead r = ReadJournal(path);
        EXPECT_EQ(r.Status.Ok, c.Ok) << r.Status.Detail;
        EXPECT_EQ(r.Status.Failure, c.Failure) << r.Status.Detail;
        EXPECT_TRUE(r.History.Runs.empty());
        EXPECT_TRUE(r.History.Answers.empty());
        EXPECT_EQ(testing::ReadFile(path), before);
        EXPECT_EQ(dir.Names(), names);
    }
}

} // namespace
} // namespace velarin
