// Journals of every earlier version, as those versions wrote them (the
// committed files in tests/fixtures): read as they are, brought up to this
// version at their first write, all of it or nothing.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <sstream>

#include "core_support.h"
#include "journal_fixture.h"
#include "core/journal/journal.h"
#include "core/journal/journalexport.h"
#include "core/journal/journalhistory.h"
#include "core/journal/journalread.h"

using namespace velarin;
using namespace velarin::testing;

namespace {

// Each fixture's version: every version before this one.
constexpr int EarlierVersions[] = {1, 2, 3};
static_assert(std::size(EarlierVersions) == JournalVersion - 1, "a fixture for every earlier version");

std::string Fixture(int version)
{
    return std::string(VELARIN_JOURNAL_FIXTURES) + "/journal-v" + std::to_string(version) + ".sqlite";
}

// The fixture copied into `dir` as journal.sqlite, as the user's own file.
std::string CopyFixture(const TScratchDir& dir, int version)
{
    const std::string path = dir.File("journal.sqlite");
    std::filesystem::copy_file(Fixture(version), path);
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    return path;
}

int UserVersionOf(const std::string& path)
{
    SQLite::Database db(path, SQLite::OPEN_READONLY);
    return db.execAndGet("PRAGMA user_version").getInt();
}

// The runs' columns each version had.
std::string RunColumns(int version)
{
    return version == 1   ? "id, kind, started_ms, ended_ms, saved"
           : version == 2 ? "id, kind, started_ms, ended_ms, saved, start_ms, pid"
                          : "id, kind, started_ms, ended_ms, saved, start_ms, pid, planned, source, feedback, completed";
}

std::string TableInfo(const std::string& path, const char* table)
{
    std::string seen;
    for (const std::string& row : Rows(path, std::string("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('")
                                                 + table + "')"))
        seen += row + "\n";
    return seen;
}

} // namespace

// The fixtures are what their versions made: the tables in those versions'
// words, the version number, no log beside them.
TEST(JournalVersions, FixturesHoldTheTablesOfTheirVersion)
{
    for (const int version : EarlierVersions) {
        SCOPED_TRACE(version);
        const std::string path = Fixture(version);
        EXPECT_EQ(UserVersionOf(path), version);
        std::vector<std::string> made;
        std::istringstream schema(SchemaOfVersion(version));
        for (std::string statement; std::getline(schema, statement);)
            made.push_back(statement.substr(0, statement.rfind(';')));
        EXPECT_EQ(Rows(path, "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid"), made);
        EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
        EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
    }
}

// Read as it is, the file untouched; at the first answer every step to this
// version, the old rows as they were, the runs before with no test, the new
// run with its own.
TEST(JournalVersions, EachEarlierVersionIsReadAsItIsAndBroughtUpAtItsFirstWrite)
{
    for (const int version : EarlierVersions) {
        SCOPED_TRACE(version);
        TScratchDir dir;
        const std::string path = CopyFixture(dir, version);
        const std::string bytes = ReadFile(path);
        const auto oldRuns = Rows(path, "SELECT " + RunColumns(version) + " FROM runs ORDER BY id");
        const auto oldAnswers = Rows(path, "SELECT * FROM answers ORDER BY run, number");
        const auto oldMeta = Rows(path, "SELECT * FROM meta ORDER BY key");
        ASSERT_EQ(oldRuns.size(), 4u);

        // Three runs of exercises; the fourth, of a kind no exercise has, left out with its answer.
        const TJournalRead before = ReadJournal(path);
        ASSERT_TRUE(before.Status.Ok) << before.Status.Detail;
        ASSERT_EQ(before.History.Runs.size(), 3u);
        EXPECT_EQ(before.History.LeftOut, 2);
        for (const TJournalRun& r : before.History.Runs) {
            EXPECT_FALSE(r.Test);
            EXPECT_FALSE(r.Completed);
        }
        EXPECT_EQ(before.History.Runs[0].Cards, 3);
        EXPECT_EQ(before.History.Runs[0].Hits, 2);
        EXPECT_EQ(ReadJournalTotals(path).Totals[ekColours].Answers, 3);
        std::vector<std::string> csv;
        EXPECT_TRUE(ForEachAnswer(path, std::nullopt, [&](const TAnswerRecord& a) {
                        std::string row;
                        AppendCsvRow(row, a);
                        csv.push_back(row);
                        return true;
                    }).Ok);
        ASSERT_EQ(csv.size(), 6u);
        EXPECT_EQ(csv[0], "1,2,1,2024-06-01T09:00:00.000Z,0,0,1,700,,clock,,,\r\n");
        for (const std::string& row : csv)
            EXPECT_TRUE(row.ends_with(",,clock,,,\r\n")) << row;
        EXPECT_TRUE(ReadFile(path) == bytes) << "reading leaves it as it was";
        EXPECT_EQ(UserVersionOf(path), version);

        {
            TJournal journal(path);
            const TJournal::TRunId test = journal.BeginTest(ekFigures, {5, TCardSource::System, false});
            const TJournalStatus s = journal.Answer(test, 2, 2, 300, 1'800'000'000'000);
            ASSERT_TRUE(s.Ok) << s.Detail;
            ASSERT_TRUE(journal.EndTest(test, true, false, 1'800'000'001'000).Ok);
        }
        EXPECT_EQ(UserVersionOf(path), JournalVersion);
        EXPECT_EQ(Rows(path, "SELECT " + RunColumns(version) + " FROM runs WHERE id <= 4 ORDER BY id"), oldRuns);
        EXPECT_EQ(Rows(path, "SELECT * FROM answers WHERE run <= 4 ORDER BY run, number"), oldAnswers);
        // The test begun after the step is counted; the runs before it were no tests.
        EXPECT_EQ(Rows(path, "SELECT * FROM meta WHERE key NOT GLOB 'tests_begun.*' ORDER BY key"), oldMeta);
        EXPECT_EQ(Rows(path, "SELECT * FROM meta WHERE key GLOB 'tests_begun.*'"),
                  (std::vector<std::string>{"tests_begun.4.5|1"}));
        EXPECT_EQ(Rows(path, "SELECT planned, source, feedback, completed FROM runs ORDER BY id"),
                  (std::vector<std::string>{"NULL|0|NULL|NULL", "NULL|0|NULL|NULL", "NULL|0|NULL|NULL",
                                            "NULL|0|NULL|NULL", "5|1|0|0"}));
        // Brought up, its tables are those of a journal made by this version.
        TScratchDir fresh;
        {
            TJournal journal(fresh.File("journal.sqlite"));
            ASSERT_TRUE(journal.Answer(journal.BeginRun(ekDigits), 1, 1, 5).Ok);
        }
        for (const char* table : {"runs", "answers", "meta"})
            EXPECT_EQ(TableInfo(path, table), TableInfo(fresh.File("journal.sqlite"), table)) << table;

        const TJournalRead after = ReadJournal(path);
        ASSERT_TRUE(after.Status.Ok) << after.Status.Detail;
        ASSERT_EQ(after.History.Runs.size(), 4u);
        EXPECT_EQ(after.History.LeftOut, 2);
        for (std::size_t i = 0; i < 3; ++i) {
            const TJournalRun &a = after.History.Runs[i], &b = before.History.Runs[i];
            EXPECT_EQ(std::tie(a.Id, a.Kind, a.StartedMs, a.EndedMs, a.Saved, a.Cards, a.Hits, a.Start, a.Test, a.Completed),
                      std::tie(b.Id, b.Kind, b.StartedMs, b.EndedMs, b.Saved, b.Cards, b.Hits, b.Start, b.Test, b.Completed));
        }
        const TJournalRun& test = after.History.Runs[3];
        EXPECT_EQ(test.Test, (TJournalTest{5, TCardSource::System, false}));
        EXPECT_FALSE(test.Completed);
        EXPECT_EQ(test.EndedMs, 1'800'000'001'000);
    }
}

// A step that fails undoes every step before it in the same transaction: the
// journal, whose tables cannot take this version's columns, is set aside
// exactly as it was, still at its own version, and a new journal takes the
// answer.
TEST(JournalVersions, AStepThatFailsLeavesTheJournalAtItsOwnVersion)
{
    for (const int version : EarlierVersions) {
        SCOPED_TRACE(version);
        TScratchDir dir;
        const std::string path = CopyFixture(dir, version);
        {
            // The column of the last step is there already: every other step goes through first.
            SQLite::Database db(path, SQLite::OPEN_READWRITE);
            db.exec("ALTER TABLE runs ADD COLUMN continued INTEGER");
        }
        const std::string bytes = ReadFile(path);
        TJournal journal(path);
        const TJournal::TRunId test = journal.BeginTest(ekColours, {10, TCardSource::System, true});
        const TJournalStatus s = journal.Answer(test, 1, 1, 5);
        EXPECT_TRUE(s.Ok) << s.Detail;
        ASSERT_FALSE(s.DamagedAs.empty());
        EXPECT_TRUE(ReadFile(s.DamagedAs) == bytes);
        EXPECT_EQ(UserVersionOf(s.DamagedAs), version);
        EXPECT_EQ(UserVersionOf(path), JournalVersion);
        EXPECT_EQ(Rows(path, "SELECT kind, planned, source, feedback FROM runs"), (std::vector<std::string>{"2|10|1|1"}));
    }
}
