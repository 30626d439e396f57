// Tests of fixed length in the journal: what the writer records of each (its
// plan, its cards' source, its feedback mode, how it ended), read back by the
// journal's readers and written out as CSV.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <cerrno>
#include <sstream>
#include <tuple>
#include <unistd.h>

#include "core_support.h"
#include "journal_fixture.h"
#include "core/exercise/exercise.h"
#include "core/journal/journal.h"
#include "core/journal/journalexport.h"
#include "core/journal/journalhistory.h"
#include "core/journal/journalseries.h"
#include "core/results/results.h"

using namespace velarin;
using namespace velarin::testing;

namespace {

constexpr std::int64_t T0 = 1'767'225'600'000;   // 2026-01-01T00:00:00Z

// Every test the player can choose has a length the journal holds.
static_assert(JournalMaxPlanned == TestMaxLength && TestMinLength >= 1);

// A run as read, every field in one line: a mismatch shows which.
std::string Describe(const TJournalRun& r)
{
    std::ostringstream out;
    out << "id " << r.Id << " kind " << r.Kind << " started " << r.StartedMs - T0 << " ended "
        << (r.EndedMs ? std::to_string(*r.EndedMs - T0) : "-") << " saved " << r.Saved << " cards " << r.Cards
        << " hits " << r.Hits << " end " << static_cast<int>(r.End());
    if (r.Test)
        out << " test " << r.Test->Planned << " source " << static_cast<int>(r.Test->Source) << " feedback "
            << r.Test->Feedback;
    out << " completed " << r.Completed;
    return out.str();
}

// A completed test, an exercise's run, a test broken off, a test never
// ended, a test without an answer, and a test ended as an exercise's run is.
void PlayEveryKindOfEnd(TJournal& journal)
{
    const TJournal::TRunId completed = journal.BeginTest(ekColours, {25, TCardSource::System, true});
    for (int i = 1; i <= 25; ++i)
        ASSERT_TRUE(journal.Answer(completed, i % 8, i % 3 == 0 ? i % 8 : (i + 1) % 8, 100 + i, T0 + i * 1000).Ok);
    ASSERT_TRUE(journal.EndTest(completed, true, true, T0 + 30'000).Ok);

    const TJournal::TRunId exercise = journal.BeginRun(ekDigits);
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(journal.Answer(exercise, i, i % 2, 200 + i, T0 + 100'000 + i * 1000).Ok);
    ASSERT_TRUE(journal.EndRun(exercise, false, T0 + 110'000).Ok);

    const TJournal::TRunId brokenOff = journal.BeginTest(ekFigures, {10, TCardSource::Clock, false});
    for (int i = 1; i <= 4; ++i)
        ASSERT_TRUE(journal.Answer(brokenOff, 0, i == 1 ? 0 : 1, 300 + i, T0 + 200'000 + i * 1000).Ok);
    ASSERT_TRUE(journal.EndTest(brokenOff, false, false, T0 + 210'000).Ok);

    const TJournal::TRunId open = journal.BeginTest(ekBlackWhite, {5, TCardSource::System, true});
    for (int i = 1; i <= 2; ++i)
        ASSERT_TRUE(journal.Answer(open, 0, i - 1, 400 + i, T0 + 300'000 + i * 1000).Ok);

    ASSERT_TRUE(journal.EndTest(journal.BeginTest(ekEmotions, {5, TCardSource::System, true}), true, true).Ok);

    const TJournal::TRunId endedAsARun = journal.BeginTest(ekGreyBlackWhite, {5, TCardSource::System, true});
    ASSERT_TRUE(journal.Answer(endedAsARun, 2, 2, 501, T0 + 401'000).Ok);
    ASSERT_TRUE(journal.EndRun(endedAsARun, true, T0 + 410'000).Ok);
}

} // namespace

// Every field of every run, as the rows hold it and as the journal window reads it.
TEST(JournalTests, EveryFieldOfEachTestIsReadBack)
{
    TScratchDir dir;
    const std::string path = dir.File("journal.sqlite");
    std::int64_t made = 0;
    {
        made = JournalNowMs();
        TJournal journal(path);
        PlayEveryKindOfEnd(journal);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(journal.Pending(), 0u);
    }
    EXPECT_EQ(Rows(path, "SELECT id, kind, ended_ms - 1767225600000, saved, planned, source, feedback, completed FROM runs ORDER BY id"),
              (std::vector<std::string>{"1|2|30000|1|25|1|1|1", "2|3|110000|0|NULL|0|NULL|NULL", "3|4|210000|0|10|0|0|0",
                                        "4|0|NULL|0|5|1|1|NULL", "5|1|410000|1|5|1|1|0"}));

    const TJournalRead read = ReadJournal(path);
    ASSERT_TRUE(read.Status.Ok) << read.Status.Detail;
    EXPECT_EQ(read.History.LeftOut, 0);
    std::vector<std::string> runs;
    for (const TJournalRun& r : read.History.Runs) {
        runs.push_back(Describe(r));
        ASSERT_TRUE(r.Start);
        EXPECT_EQ(r.Start->Pid, ::getpid());
        EXPECT_GE(r.Start->Ms, made);
        EXPECT_EQ(r.Start, read.History.Runs.front().Start);
    }
    EXPECT_EQ(runs, (std::vector<std::string>{
                        "id 1 kind 2 started 1000 ended 30000 saved 1 cards 25 hits 8 end 0 test 25 source 1 feedback 1 completed 1",
                        "id 2 kind 3 started 101000 ended 110000 saved 0 cards 3 hits 1 end 1 completed 0",
                        "id 3 kind 4 started 201000 ended 210000 saved 0 cards 4 hits 1 end 1 test 10 source 0 feedback 0 completed 0",
                        "id 4 kind 0 started 301000 ended - saved 0 cards 2 hits 1 end 2 test 5 source 1 feedback 1 completed 0",
                        "id 5 kind 1 started 401000 ended 410000 saved 1 cards 1 hits 1 end 0 test 5 source 1 feedback 1 completed 0",
                    }));
}

// The writer writes no row the readers would leave out: no answer past a
// test's plan, no test of a length the journal cannot hold.
TEST(JournalTests, NoAnswerPastThePlanIsWritten)
{
    TScratchDir dir;
    const std::string path = dir.File("journal.sqlite");
    TJournal journal(path);
    const TJournal::TRunId test = journal.BeginTest(ekDigits, {5, TCardSource::System, true});
    for (int i = 1; i <= 5; ++i)
        ASSERT_TRUE(journal.Answer(test, 1, 1, 10, T0 + i).Ok);
    const TJournalStatus past = journal.Answer(test, 1, 1, 10, T0 + 6);
    EXPECT_FALSE(past.Ok);
    EXPECT_EQ(past.Error, EINVAL);
    EXPECT_EQ(journal.Pending(), 0u);
    const TJournalTest unheld[] = {{0, TCardSource::System, true},
                                   {-3, TCardSource::System, true},
                                   {JournalMaxPlanned + 1, TCardSource::System, true},
                                   {5, static_cast<TCardSource>(2), true}};
    for (const TJournalTest& plan : unheld) {
        SCOPED_TRACE(plan.Planned);
        const TJournalStatus refused = journal.Answer(journal.BeginTest(ekDigits, plan), 1, 1, 10);
        EXPECT_FALSE(refused.Ok);
        EXPECT_EQ(refused.Error, EINVAL);
    }
    EXPECT_TRUE(journal.Answer(journal.BeginTest(ekDigits, {JournalMaxPlanned, TCardSource::System, true}), 1, 1, 10).Ok);
    ASSERT_TRUE(journal.EndTest(test, true, true).Ok);
    EXPECT_EQ(Rows(path, "SELECT id, planned, count(number) FROM runs JOIN answers ON run = id GROUP BY id"),
              (std::vector<std::string>{"1|5|5", "2|1000|1"}));
    const TJournalRead read = ReadJournal(path);
    ASSERT_TRUE(read.Status.Ok) << read.Status.Detail;
    EXPECT_EQ(read.History.LeftOut, 0);
    EXPECT_EQ(read.History.Runs.size(), 2u);
}

// Another journal put in place of the one a test is written to: the test goes
// on as a row of its own there, its plan and feedback mode on it, its end
// with it, and it still takes no card past its plan.
TEST(JournalTests, TestGoesOnAsANewRowWithItsPlanWhenTheFileIsReplaced)
{
    TScratchDir dir;
    const std::string path = dir.File("journal.sqlite");
    TJournal journal(path);
    const TJournal::TRunId test = journal.BeginTest(ekColours, {10, TCardSource::System, false});
    for (int i = 1; i <= 4; ++i)
        ASSERT_TRUE(journal.Answer(test, 0, 0, 10, T0 + i).Ok);
    {
        const std::string made = dir.File("other.sqlite");
        {
            TJournal other(made);
            const TJournalStatus s = other.Answer(other.BeginRun(ekEmotions), 1, 1, 1, T0);
            ASSERT_TRUE(s.Ok) << s.Detail;
        }
        ASSERT_EQ(::rename(made.c_str(), path.c_str()), 0);
    }
    for (int i = 5; i <= 10; ++i)
        ASSERT_TRUE(journal.Answer(test, 0, i % 2, 10, T0 + i).Ok);
    EXPECT_FALSE(journal.Answer(test, 0, 0, 10, T0 + 11).Ok);
    ASSERT_TRUE(journal.EndTest(test, true, true, T0 + 20).Ok);
    // Planned there: the six cards that remained, after the four before.
    EXPECT_EQ(Rows(path, "SELECT kind, started_ms - 1767225600000, planned, source, feedback, completed, saved, continued, "
                         "(SELECT group_concat(number) FROM answers WHERE run = id) FROM runs ORDER BY id"),
              (std::vector<std::string>{"5|0|NULL|0|NULL|NULL|0|NULL|1", "2|5|6|1|0|1|1|4|1,2,3,4,5,6"}));
    // One test, of the six cards this file holds, begun in the other file:
    // not one gone from this one.
    const TJournalRead read = ReadJournal(path);
    ASSERT_TRUE(read.Status.Ok) << read.Status.Detail;
    EXPECT_EQ(read.History.LeftOut, 0);
    const std::vector<TTestRow> rows = TestRows(read.History);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::tie(rows[0].Kind, rows[0].Planned, rows[0].Answered, rows[0].Hits, rows[0].Continued, rows[0].Completed,
                       rows[0].Missing),
              std::make_tuple(ekColours, 6, 6, 3, 4, true, false));
    EXPECT_EQ(Rows(path, "SELECT count(*) FROM meta WHERE key GLOB 'tests_begun.*'"), (std::vector<std::string>{"0"}));
}

// The file the writer comes to may already hold the run's own row: the
// journal replaced by a copy of itself (a backup put back, a sync tool), or
// a file it wrote before put back at the path. The run goes on in that row,
// its answers numbered as the row numbers them: one test, not an open one
// (read as broken off) and a continued one beside it.
TEST(JournalTests, TestGoesOnInItsOwnRowWhenTheFileComesBack)
{
    struct TCase {
        const char* Name;
        bool CopyOfItself;   // otherwise the file it wrote before, after another
        std::vector<std::string> Rows;   // kind, planned, completed, saved, continued, the answers' numbers
        int Answered, Hits;
    };
    const TCase cases[] = {
        // Every answer in the one row, numbered 1 to 10.
        {"replaced by a copy of itself", true, {"2|10|1|1|0|1,2,3,4,5,6,7,8,9,10"}, 10, 5},
        // The three written into the other file meanwhile are that file's;
        // this one goes on at the eighth.
        {"the file it wrote before comes back", false, {"2|10|1|1|0|1,2,3,4,8,9,10"}, 7, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScratchDir dir;
        const std::string path = dir.File("journal.sqlite"), kept = dir.File("kept.sqlite");
        TJournal journal(path);
        const TJournal::TRunId test = journal.BeginTest(ekColours, {10, TCardSource::System, true});
        // A hit at every odd card.
        const auto answer = [&](int i) { return journal.Answer(test, 0, i % 2 ? 0 : 1, 10, T0 + i).Ok; };
        for (int i = 1; i <= 4; ++i)
            ASSERT_TRUE(answer(i));
        int next = 5;
        if (c.CopyOfItself) {
            // Copied whole (its log included), then renamed over it.
            Rows(path, "VACUUM INTO '" + kept + "'");
        } else {
            // Moved away: the writer begins a new file, and goes on there...
            ASSERT_EQ(::rename(path.c_str(), kept.c_str()), 0);
            for (; next <= 7; ++next)
                ASSERT_TRUE(answer(next));
            ASSERT_EQ(Rows(path, "SELECT continued FROM runs"), (std::vector<std::string>{"4"}));
        }
        // ...until the file comes back.
        ASSERT_EQ(::rename(kept.c_str(), path.c_str()), 0);
        for (; next <= 10; ++next)
            ASSERT_TRUE(answer(next));
        ASSERT_TRUE(journal.EndTest(test, true, true, T0 + 20).Ok);
        EXPECT_EQ(Rows(path, "SELECT kind, planned, completed, saved, continued, "
                             "(SELECT group_concat(number) FROM answers WHERE run = id) FROM runs ORDER BY id"),
                  c.Rows);
        const TJournalRead read = ReadJournal(path);
        ASSERT_TRUE(read.Status.Ok) << read.Status.Detail;
        EXPECT_EQ(read.History.LeftOut, 0);
        const std::vector<TTestRow> rows = TestRows(read.History);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(std::tie(rows[0].Planned, rows[0].Answered, rows[0].Hits, rows[0].Continued, rows[0].Completed),
                  std::make_tuple(10, c.Answered, c.Hits, 0, true));
        const TTestsTotals totals = CombineTests(rows);
        EXPECT_EQ(std::tie(totals.Tests, totals.BrokenOff), std::make_tuple(std::int64_t{1}, std::int64_t{0}));
    }
}

// Its own row already ended in the file that comes back (its last planned
// answer, the save begun) is still the run's until the run ends: the end
// after the save goes into it, the save's change goes with it.
TEST(JournalTests, TheEndAfterTheSaveReachesItsRowInACopyOfTheJournal)
{
    TScratchDir dir;
    const std::string path = dir.File("journal.sqlite"), copy = dir.File("copy.sqlite");
    TJournal journal(path);
    const TJournal::TRunId test = journal.BeginTest(ekDigits, {5, TCardSource::System, true});
    for (int i = 1; i <= 5; ++i)
        ASSERT_TRUE(journal.Answer(test, 1, i == 1 ? 1 : 2, 10, T0 + i).Ok);
    TResultsTable before {};
    ASSERT_TRUE(journal.SaveBegins(test, true, {before, MergeRun(before, ekDigits, 1, 5)}, T0 + 10).Ok);
    Rows(path, "VACUUM INTO '" + copy + "'");
    ASSERT_EQ(::rename(copy.c_str(), path.c_str()), 0);
    ASSERT_TRUE(journal.EndTest(test, true, true, T0 + 20).Ok);
    EXPECT_EQ(Rows(path, "SELECT planned, completed, saved, ended_ms - 1767225600000, "
                         "(SELECT count(*) FROM answers WHERE run = id) FROM runs"),
              std::vector<std::string>{"5|1|1|20|5"});
    EXPECT_EQ(Rows(path, "SELECT count(*) FROM meta WHERE key GLOB 'save_underway.*'"), std::vector<std::string>{"0"});
}

// The journal counts the tests it begins, apart from their rows: a test
// whose row was deleted by hand is still one of them, every planned card a
// miss, and so is one whose answers were deleted but whose row is left.
TEST(JournalTests, TestsDeletedByHandCountWithEveryCardAMiss)
{
    TScratchDir dir;
    const std::string path = dir.File("journal.sqlite");
    {
        TJournal journal(path);
        for (int t = 0; t < 3; ++t) {
            const TJournal::TRunId test = journal.BeginTest(ekDigits, {25, TCardSource::System, true});
            for (int i = 1; i <= 25; ++i)
                ASSERT_TRUE(journal.Answer(test, 1, i % 3 == 0 ? 1 : 2, 10, T0 + t * 100'000 + i * 1000).Ok);
            ASSERT_TRUE(journal.EndTest(test, true, true, T0 + t * 100'000 + 30'000).Ok);
        }
        const TJournal::TRunId brokenOff = journal.BeginTest(ekColours, {10, TCardSource::System, false});
        for (int i = 1; i <= 4; ++i)
            ASSERT_TRUE(journal.Answer(brokenOff, 0, 0, 10, T0 + 400'000 + i * 1000).Ok);
        ASSERT_TRUE(journal.EndTest(brokenOff, false, false, T0 + 410'000).Ok);
        const TJournal::TRunId exercise = journal.BeginRun(ekDigits);
        ASSERT_TRUE(journal.Answer(exercise, 1, 1, 10, T0 + 500'000).Ok);
    }
    EXPECT_EQ(Rows(path, "SELECT key, value FROM meta WHERE key GLOB 'tests_begun.*' ORDER BY key"),
              (std::vector<std::string>{"tests_begun.2.10|1", "tests_begun.3.25|3"}));
    {
        SQLite::Database db(path, SQLite::OPEN_READWRITE);
        // The second digits test gone whole; the colours test's answers gone, its row left.
        db.exec("DELETE FROM answers WHERE run IN (2, 4); DELETE FROM runs WHERE id = 2");
    }
    const TJournalRead read = ReadJournal(path);
    ASSERT_TRUE(read.Status.Ok) << read.Status.Detail;
    std::vector<std::string> seen;
    for (const TTestRow& r : TestRows(read.History))
        seen.push_back(std::to_string(r.Kind) + " " + std::to_string(r.Planned) + " answered " + std::to_string(r.Answered)
                       + " hits " + std::to_string(r.Hits) + (r.Missing ? " missing" : "")
                       + (r.Run == NoTestRun ? " no run" : "") + " at " + std::to_string(r.StartedMs ? r.StartedMs - T0 : -1)
                       + " of " + std::to_string(r.Judgement.Chance.Cards));
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "3 25 answered 25 hits 8 at 1000 of 25",
                        "3 25 answered 25 hits 8 at 201000 of 25",
                        "2 10 answered 0 hits 0 no run at 401000 of 10",
                        "3 25 answered 0 hits 0 missing no run at -1 of 25",
                    }));
}

// A journal of version 3 kept no count: its tests are counted from the
// tests there are when it is brought up to this version, so that one
// deleted after is told, and none before is invented.
TEST(JournalTests, TestsOfAnEarlierVersionAreCountedWhenItIsBroughtUp)
{
    TScratchDir dir;
    const std::string path = dir.File("journal.sqlite");
    {
        TFixtureJournal v3(path, 3);
        for (int t = 0; t < 2; ++t)
            v3.Add({.Kind = ekFigures, .EndedMs = T0 + t * 100'000 + 50'000, .Saved = true,
                    .Answers = Answers(T0 + t * 100'000, "hmhmm"), .Test = TJournalTest{5, TCardSource::System, true},
                    .Completed = true});
    }
    // Read as it is: no count, no test gone.
    ASSERT_TRUE(ReadJournal(path).Status.Ok);
    EXPECT_EQ(TestRows(ReadJournal(path).History).size(), 2u);
    {
        TJournal journal(path);
        const TJournal::TRunId test = journal.BeginTest(ekFigures, {5, TCardSource::System, true});
        ASSERT_TRUE(journal.Answer(test, 1, 1, 10, T0 + 300'000).Ok);
    }
    EXPECT_EQ(Rows(path, "SELECT key, value FROM meta WHERE key GLOB 'tests_begun.*'"),
              (std::vector<std::string>{"tests_begun.4.5|3"}));
    SQLite::Database(path, SQLite::OPEN_READWRITE).exec("DELETE FROM answers WHERE run = 1; DELETE FROM runs WHERE id = 1");
    const std::vector<TTestRow> rows = TestRows(ReadJournal(path).History);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_FALSE(rows[0].Missing);
    EXPECT_FALSE(rows[1].Missing);
    EXPECT_TRUE(rows[2].Missing);
    EXPECT_EQ(rows[2].Planned, 5);
}

// The tests' fields on every answer's row, after the fields every row has.
TEST(JournalTests, CsvRowsCarryTheirTestsFields)
{
    EXPECT_EQ(CsvHeader(), "run,kind,number,time,chosen,drawn,hit,think_ms,planned,source,feedback,test_end,continued\r\n");
    TScratchDir dir;
    const std::string path = dir.File("journal.sqlite");
    {
        TJournal journal(path);
        PlayEveryKindOfEnd(journal);
        if (HasFatalFailure())
            return;
    }
    std::vector<std::string> rows;
    const TJournalStatus s = ForEachAnswer(path, std::nullopt, [&](const TAnswerRecord& a) {
        std::string row;
        AppendCsvRow(row, a);
        rows.push_back(row);
        return true;
    });
    ASSERT_TRUE(s.Ok) << s.Detail;
    ASSERT_EQ(rows.size(), 35u);
    struct TRow {
        std::size_t Index;
        const char* Csv;
    };
    const TRow expected[] = {
        {0, "1,2,1,2026-01-01T00:00:01.000Z,1,2,0,101,25,system,after_each,completed,0\r\n"},
        {24, "1,2,25,2026-01-01T00:00:25.000Z,1,2,0,125,25,system,after_each,completed,0\r\n"},
        {25, "2,3,1,2026-01-01T00:01:41.000Z,1,1,1,201,,clock,,,\r\n"},
        {28, "3,4,1,2026-01-01T00:03:21.000Z,0,0,1,301,10,clock,at_end,broken_off,0\r\n"},
        {32, "4,0,1,2026-01-01T00:05:01.000Z,0,0,1,401,5,system,after_each,not_ended,0\r\n"},
        {34, "5,1,1,2026-01-01T00:06:41.000Z,2,2,1,501,5,system,after_each,broken_off,0\r\n"},
    };
    for (const TRow& row : expected)
        EXPECT_EQ(rows[row.Index], row.Csv) << row.Index;
    // One choice: only its runs' rows, with their fields.
    rows.clear();
    ASSERT_TRUE(ForEachAnswer(path, ekFigures, [&](const TAnswerRecord& a) {
                    std::string row;
                    AppendCsvRow(row, a);
                    rows.push_back(row);
                    return true;
                }).Ok);
    ASSERT_EQ(rows.size(), 4u);
    for (const std::string& row : rows)
        EXPECT_TRUE(row.starts_with("3,4,") && row.ends_with(",10,clock,at_end,broken_off,0\r\n")) << row;
}
