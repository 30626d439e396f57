// The journal on real files in scratch folders: what it records, that a kill
// or a second copy loses nothing, and every fault the file can present.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

#include "core_support.h"
#include "core/journal/journal.h"
#include "core/journal/journalread.h"
#include "journal_fixture.h"
#include "core/journal/journalexport.h"
#include "core/journal/journalhistory.h"
#include "core/results/results.h"

using namespace velarin;
using namespace velarin::testing;

namespace {

constexpr unsigned HangGuardSeconds = 10;

struct TAnswerRowSeen {
    std::int64_t Run, Number, AtMs, Chosen, Drawn, ThinkMs;
    bool operator==(const TAnswerRowSeen&) const = default;
};

struct TRunRowSeen {
    std::int64_t Kind, StartedMs;
    std::optional<std::int64_t> EndedMs;
    std::int64_t Saved;
    bool operator==(const TRunRowSeen&) const = default;
};

std::vector<TRunRowSeen> RunsIn(const std::string& path)
{
    SQLite::Database db(path, SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT kind, started_ms, ended_ms, saved FROM runs ORDER BY id");
    std::vector<TRunRowSeen> rows;
    while (q.executeStep()) {
        std::optional<std::int64_t> ended;
        if (!q.getColumn(2).isNull())
            ended = q.getColumn(2).getInt64();
        rows.push_back({q.getColumn(0).getInt64(), q.getColumn(1).getInt64(), ended, q.getColumn(3).getInt64()});
    }
    return rows;
}

std::vector<TAnswerRowSeen> AnswersIn(const std::string& path)
{
    SQLite::Database db(path, SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT run, number, at_ms, chosen, drawn, think_ms FROM answers ORDER BY run, number");
    std::vector<TAnswerRowSeen> rows;
    while (q.executeStep())
        rows.push_back({q.getColumn(0).getInt64(), q.getColumn(1).getInt64(), q.getColumn(2).getInt64(),
                        q.getColumn(3).getInt64(), q.getColumn(4).getInt64(), q.getColumn(5).getInt64()});
    return rows;
}

std::int64_t CountAnswers(const std::string& path)
{
    SQLite::Database db(path, SQLite::OPEN_READONLY);
    return db.execAndGet("SELECT count(*) FROM answers").getInt64();
}

// The journals set aside in `folder`.
std::vector<std::string> DamagedNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string n = entry.path().filename().string();
        if (n.rfind("journal.sqlite.damaged-", 0) == 0 && n.find("-wal") == std::string::npos
            && n.find("-shm") == std::string::npos)
            names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(JournalSchema, NewJournalHasTheCurrentVersionTheTablesAndTheResultsBefore)
{
    TScratchDir dir;
    WriteFile(dir.File(), "1 2 1 2 0 0 0 0 7 9 30 70 ");
    {
        TJournal journal(dir.File("journal.sqlite"), {.ResultsPath = dir.File(), .ProgramVersion = "9.8"});
        const TJournal::TRunId run = journal.BeginRun(ekColours);
        EXPECT_TRUE(journal.Answer(run, 3, 3, 100).Ok);
    }
    const std::string path = dir.File("journal.sqlite");
    EXPECT_EQ(ModeOf(path), 0600u);
    SQLite::Database db(path, SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), 4);
    EXPECT_EQ(db.execAndGet("PRAGMA journal_mode").getString(), "wal");

    // The columns, their types, NOT NULL, default and key position: the
    // interface users query with sqlite3.
    struct TColumn {
        const char* Table;
        std::string Columns;
    };
    const TColumn expected[] = {
        {"runs", "id INTEGER 0 - 1|kind INTEGER 1 - 0|started_ms INTEGER 1 - 0|ended_ms INTEGER 0 - 0|"
                 "saved INTEGER 1 0 0|start_ms INTEGER 0 - 0|pid INTEGER 0 - 0|planned INTEGER 0 - 0|"
                 "source INTEGER 1 0 0|feedback INTEGER 0 - 0|completed INTEGER 0 - 0|continued INTEGER 0 - 0|"},
        {"answers", "run INTEGER 1 - 1|number INTEGER 1 - 2|at_ms INTEGER 1 - 0|chosen INTEGER 1 - 0|"
                    "drawn INTEGER 1 - 0|think_ms INTEGER 1 - 0|"},
        {"meta", "key TEXT 0 - 1|value TEXT 1 - 0|"},
    };
    for (const TColumn& table : expected) {
        SCOPED_TRACE(table.Table);
        SQLite::Statement q(db, std::string("PRAGMA table_info(") + table.Table + ")");
        std::string seen;
        while (q.executeStep())
            seen += q.getColumn(1).getString() + " " + q.getColumn(2).getString() + " "
                    + std::to_string(q.getColumn(3).getInt()) + " "
                    + (q.getColumn(4).isNull() ? std::string("-") : q.getColumn(4).getString()) + " "
                    + std::to_string(q.getColumn(5).getInt()) + "|";
        EXPECT_EQ(seen, table.Columns);
    }
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM sqlite_master WHERE name = 'answers' AND sql LIKE '%WITHOUT ROWID'")
                  .getInt(),
              1);
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM pragma_foreign_key_list('answers') WHERE \"table\" = 'runs'").getInt(),
              1);

    EXPECT_EQ(db.execAndGet("SELECT value FROM meta WHERE key = 'results_before'").getString(),
              "1 2 1 2 0 0 0 0 7 9 30 70 0 0 0 0 0 0 0 0 0 0 0 0 ");
    EXPECT_EQ(db.execAndGet("SELECT value FROM meta WHERE key = 'program_version'").getString(), "9.8");
    const std::int64_t created = std::stoll(db.execAndGet("SELECT value FROM meta WHERE key = 'created_ms'").getString());
    EXPECT_NEAR(static_cast<double>(created), static_cast<double>(JournalNowMs()), 60'000.0);
}

// A journal of version 1 is read as it is; the first write brings it to
// the current version, its old runs with no start, the new ones with this one's.
TEST(JournalSchema, VersionOneIsReadAsItIsAndBroughtUpAtItsFirstWrite)
{
    TScratchDir dir;
    const std::string path = dir.File("journal.sqlite");
    {
        TFixtureJournal j(path, 1);
        j.Add({ekColours, 5000, true, Answers(1000, "hm")});
    }
    const std::string before = ReadFile(path);
    {
        TJournalReader reader = OpenJournalForReading(path);
        ASSERT_TRUE(reader.Status.Ok) << reader.Status.Detail;
        EXPECT_EQ(ReadJournalTotals(*reader.Db)[ekColours].Answers, 2);
    }
    const TJournalRead read = ReadJournal(path);
    ASSERT_TRUE(read.Status.Ok) << read.Status.Detail;
    ASSERT_EQ(read.History.Runs.size(), 1u);
    EXPECT_FALSE(read.History.Runs[0].Start);
    EXPECT_TRUE(ReadFile(path) == before) << "reading leaves it at version 1";

    std::int64_t made = 0, answered = 0;
    {
        made = JournalNowMs();
        TJournal journal(path);
        const TJournal::TRunId a = journal.BeginRun(ekDigits);
        ASSERT_TRUE(journal.Answer(a, 1, 1, 5).Ok);
        journal.EndRun(a, true);
        ASSERT_TRUE(journal.Answer(journal.BeginRun(ekDigits), 1, 2, 5).Ok);
        answered = JournalNowMs();
    }
    SQLite::Database db(path, SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("PRAGMA user_version").getInt(), JournalVersion);
    SQLite::Statement q(db, "SELECT start_ms, pid FROM runs ORDER BY id");
    ASSERT_TRUE(q.executeStep());
    EXPECT_TRUE(q.getColumn(0).isNull());
    EXPECT_TRUE(q.getColumn(1).isNull());
    std::int64_t start = 0;
    for (int run = 2; run <= 3; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(q.executeStep());
        if (run == 2)
            start = q.getColumn(0).getInt64();
        EXPECT_EQ(q.getColumn(0).getInt64(), start);   // one start, one mark
        EXPECT_EQ(q.getColumn(1).getInt64(), ::getpid());
    }
    EXPECT_GE(start, made);
    EXPECT_LE(start, answered);
    const TJournalRead after = ReadJournal(path);
    ASSERT_EQ(after.History.Runs.size(), 3u);
    EXPECT_FALSE(after.History.Runs[0].Start);
    EXPECT_EQ(after.History.Runs[2].Start, (TRunStart{start, ::getpid()}));
}

// A step that fails takes the steps before it back with it: the journal is
// set aside exactly as it was.
TEST(JournalSchema, BroughtUpAllOrNothing)
{
    TScratchDir dir;
    const std::string path = dir.File("journal.sqlite");
    {
        TFixtureJournal j(path, 1);
        j.Add({ekColours, 5000, true, Answers(1000, "hm")});
        // The second new column is there already; the first is not.
        j.Db.exec("ALTER TABLE runs ADD COLUMN pid INTEGER");
    }
    const std::string before = ReadFile(path);
    TJournal journal(path);
    const TJournalStatus s = journal.Answer(journal.BeginRun(ekDigits), 1, 1, 5);
    EXPECT_TRUE(s.Ok) << s.Detail;
    ASSERT_FALSE(s.DamagedAs.empty());
    EXPECT_TRUE(ReadFile(s.DamagedAs) == before);
    EXPECT_EQ(CountAnswers(path), 1);
}

// Tables without the journal's columns or keys: a damaged journal, with the
// reason, to every reader; the writer sets it aside as it is.
TEST(JournalFaults, TablesThatAreNotTheJournalsAreDamaged)
{
    const std::string loose =
        "CREATE TABLE answers(run INTEGER, number INTEGER, at_ms INTEGER, chosen INTEGER, drawn INTEGER, "
        "think_ms INTEGER, PRIMARY KEY (run, number)) WITHOUT ROWID; CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT);";
    struct TCase {
        const char* Name;
        std::string Sql;
        int Version;
        std::string Reason;
    };
    const TCase cases[] = {
        {"a run's column missing",
         "CREATE TABLE runs(id INTEGER PRIMARY KEY, kind INTEGER, started_ms INTEGER, ended_ms INTEGER);" + loose, 1,
         "no column runs.saved"},
        {"no meta table",
         "CREATE TABLE runs(id INTEGER PRIMARY KEY, kind, started_ms, ended_ms, saved, start_ms, pid);"
         "CREATE TABLE answers(run, number, at_ms, chosen, drawn, think_ms, PRIMARY KEY (run, number));",
         2, "no table meta"},
        {"version 2 without its start", std::string(JournalSchemaV1), 2, "no column runs.start_ms"},
        // Without their key, a run id or an answer can be there twice.
        {"runs without their key",
         "CREATE TABLE runs(id INTEGER, kind INTEGER, started_ms INTEGER, ended_ms INTEGER, saved INTEGER);" + loose
             + "INSERT INTO runs VALUES (1, 2, 0, 1, 1), (1, 2, 0, 1, 1); INSERT INTO answers VALUES (1, 1, 0, 2, 2, 5);",
         1, "the key of runs"},
        {"answers keyed by run alone",
         "CREATE TABLE runs(id INTEGER PRIMARY KEY, kind, started_ms, ended_ms, saved);"
         "CREATE TABLE answers(run PRIMARY KEY, number, at_ms, chosen, drawn, think_ms);"
         "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT);",
         1, "the key of answers"},
        // No release writes a version below 1: the tables are the journal's,
        // the number is not.
        {"the journal's tables, a version below 1", JournalSchema, -1, "not a journal"},
        {"another program's tables, a version below 1", "CREATE TABLE notes(text TEXT);", -2147483647,
         "not a journal"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScratchDir dir;
        const std::string path = dir.File("journal.sqlite");
        {
            SQLite::Database db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            db.exec(c.Sql);
            db.exec("PRAGMA user_version = " + std::to_string(c.Version));
        }
        const std::string before = ReadFile(path);
        const TJournalStatus opened = OpenJournalForReading(path).Status;
        EXPECT_EQ(opened.Failure, TJournalFailure::Damaged);
        EXPECT_NE(opened.Detail.find(c.Reason), std::string::npos) << opened.Detail;
        const TJournalRead read = ReadJournal(path);
        EXPECT_EQ(read.Status.Failure, TJournalFailure::Damaged);
        EXPECT_NE(read.Status.Detail.find(c.Reason), std::string::npos) << read.Status.Detail;
        EXPECT_EQ(ForEachAnswer(path, std::nullopt, [](const TAnswerRecord&) { return true; }).Failure,
                  TJournalFailure::Damaged);
        EXPECT_TRUE(ReadFile(path) == before);

        TJournal journal(path);
        const TJournalStatus s = journal.Answer(journal.BeginRun(ekDigits), 1, 1, 5);
        EXPECT_TRUE(s.Ok) << s.Detail;
        ASSERT_FALSE(s.DamagedAs.empty());
        EXPECT_TRUE(ReadFile(s.DamagedAs) == before);
        EXPECT_EQ(CountAnswers(path), 1);
    }
}

// The keys are checked for what they are, not only for their columns: the
// writer takes a new run's id from the row SQLite numbers, which only an
// INTEGER PRIMARY KEY is (under any other key the run is written with id
// NULL and its answers name no run), and the readers count answers in the
// order of their key, which a table without rowid keeps. Anything else is not
// the journal's tables and is set aside; what SQLite takes for the same keys
// is accepted.
TEST(JournalSchema, KeysAreCheckedForWhatTheyAre)
{
    const std::string runsRest = "kind INTEGER NOT NULL, started_ms INTEGER NOT NULL, ended_ms INTEGER, "
                                 "saved INTEGER NOT NULL DEFAULT 0, start_ms INTEGER, pid INTEGER, planned INTEGER, "
                                 "source INTEGER NOT NULL DEFAULT 0, feedback INTEGER, completed INTEGER, "
                                 "continued INTEGER";
    const std::string answersColumns = "run INTEGER NOT NULL, number INTEGER NOT NULL, at_ms INTEGER NOT NULL, "
                                       "chosen INTEGER NOT NULL, drawn INTEGER NOT NULL, think_ms INTEGER NOT NULL";
    const std::string journalsRuns = "CREATE TABLE runs(id INTEGER PRIMARY KEY, " + runsRest + ");";
    const std::string journalsAnswers =
        "CREATE TABLE answers(" + answersColumns + ", PRIMARY KEY (run, number)) WITHOUT ROWID;";
    struct TCase {
        const char* Name;
        std::string Tables;   // runs and answers; meta is the journal's
        std::string Refused;  // why, or empty when accepted
    };
    const TCase cases[] = {
        {"the journal's own", journalsRuns + journalsAnswers, ""},
        {"the key's type in small letters", "CREATE TABLE runs(id integer primary key, " + runsRest + ");" + journalsAnswers,
         ""},
        {"the key as a table's constraint, descending",
         "CREATE TABLE runs(id INTEGER, " + runsRest + ", PRIMARY KEY (id DESC));" + journalsAnswers, ""},
        {"a column more", "CREATE TABLE runs(id INTEGER PRIMARY KEY, " + runsRest + ", note TEXT);" + journalsAnswers,
         ""},
        {"runs keyed by an INT", "CREATE TABLE runs(id INT PRIMARY KEY, " + runsRest + ");" + journalsAnswers,
         "the key of runs is not the row's number"},
        {"runs keyed by an untyped id", "CREATE TABLE runs(id PRIMARY KEY, " + runsRest + ");" + journalsAnswers,
         "the key of runs is not the row's number"},
        {"runs keyed in descending order", "CREATE TABLE runs(id INTEGER PRIMARY KEY DESC, " + runsRest + ");"
             + journalsAnswers, "the key of runs is not the row's number"},
        {"runs without rowid",
         "CREATE TABLE runs(id INTEGER PRIMARY KEY, " + runsRest + ") WITHOUT ROWID;" + journalsAnswers,
         "the key of runs is not the row's number"},
        {"answers with a rowid", journalsRuns + "CREATE TABLE answers(" + answersColumns + ", PRIMARY KEY (run, number));",
         "answers has a rowid"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScratchDir dir;
        const std::string path = dir.File("journal.sqlite");
        {
            SQLite::Database db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            db.exec(c.Tables + "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);");
            db.exec("PRAGMA user_version = " + std::to_string(JournalVersion));
        }
        const std::string before = ReadFile(path);
        const TJournalStatus read = ReadJournal(path).Status;
        EXPECT_EQ(read.Ok, c.Refused.empty()) << read.Detail;
        if (!c.Refused.empty()) {
            EXPECT_EQ(read.Failure, TJournalFailure::Damaged);
            EXPECT_EQ(read.Detail, c.Refused);
        }

        TJournal journal(path);
        const TJournal::TRunId run = journal.BeginRun(ekDigits);
        for (int i = 0; i < 2; ++i) {
            const TJournalStatus s = journal.Answer(run, 1, 1, 5);
            EXPECT_TRUE(s.Ok) << s.Detail;
            EXPECT_EQ(s.DamagedAs.empty(), c.Refused.empty() || i > 0);
            if (i == 0 && !s.DamagedAs.empty())
                EXPECT_TRUE(ReadFile(s.DamagedAs) == before);
        }
        // Written where the readers find them.
        const TJournalTotalsRead totals = ReadJournalTotals(path);
        EXPECT_TRUE(totals.Status.Ok) << totals.Status.Detail;
        EXPECT_EQ(totals.Totals[ekDigits].Answers, 2);
        EXPECT_EQ(Rows(path, "SELECT count(*) FROM runs WHERE id IS NULL"), std::vector<std::string>{"0"});
    }
}

TEST(JournalSchema, PathIsBesideTheResultsFile)
{
    EXPECT_EQ(JournalPathBeside("/home/u/.local/share/velarin/Rezult.rzt"),
              "/home/u/.local/share/velarin/journal.sqlite");
    EXPECT_EQ(JournalPathBeside("/Rezult.rzt"), "/journal.sqlite");
    EXPECT_EQ(JournalPathBeside("Rezult.rzt"), "journal.sqlite");
}

// What a window's run leaves, played to each of its ends.
TEST(JournalWriting, RunsAndAnswersAreRecordedAsPlayed)
{
    struct TAnswerIn {
        std::int32_t Chosen, Drawn;
    };
    struct TCase {
        const char* Name;
        TExerciseKind Kind;
        std::vector<TAnswerIn> Answers;
        enum { Ended, EndedSaved, Open } End;
    };
    const TCase cases[] = {
        {"a hit, left open", ekDigits, {{4, 4}}, TCase::Open},
        {"a miss, left open", ekFigures, {{1, 5}}, TCase::Open},
        {"ended with a hit, saved", ekColours, {{2, 7}, {0, 0}, {5, 5}}, TCase::EndedSaved},
        {"ended without a hit", ekBlackWhite, {{0, 1}, {1, 0}}, TCase::Ended},
        {"never ended", ekEmotions, {{11, 3}, {3, 3}}, TCase::Open},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScratchDir dir;
        const std::string path = dir.File("journal.sqlite");
        std::vector<TAnswerRowSeen> expected;
        {
            TJournal journal(path);
            const TJournal::TRunId run = journal.BeginRun(c.Kind);
            std::int64_t at = 1'700'000'000'000;
            for (std::size_t i = 0; i < c.Answers.size(); ++i) {
                at += 1000 + static_cast<std::int64_t>(i);
                const TJournalStatus s = journal.Answer(run, c.Answers[i].Chosen, c.Answers[i].Drawn,
                                                        static_cast<std::int64_t>(400 + i), at);
                ASSERT_TRUE(s.Ok) << s.Detail;
                // Written before the answer returns, not at the end.
                EXPECT_EQ(CountAnswers(path), static_cast<std::int64_t>(i + 1));
                expected.push_back({1, static_cast<std::int64_t>(i + 1), at, c.Answers[i].Chosen,
                                    c.Answers[i].Drawn, static_cast<std::int64_t>(400 + i)});
            }
            if (c.End != TCase::Open) {
                ASSERT_TRUE(journal.EndRun(run, c.End == TCase::EndedSaved, 1'800'000'000'000).Ok);
            }
            EXPECT_EQ(journal.Pending(), 0u);
        }
        std::optional<std::int64_t> ended;
        if (c.End != TCase::Open)
            ended = 1'800'000'000'000;
        const std::vector<TRunRowSeen> runs{
            {c.Kind, 1'700'000'000'000 + 1000, ended, c.End == TCase::EndedSaved ? 1 : 0}};
        EXPECT_EQ(RunsIn(path), runs);
        EXPECT_EQ(AnswersIn(path), expected);
    }
}

TEST(JournalWriting, WindowWithoutAnswersLeavesNoRunAndEachWindowGetsItsOwnRun)
{
    TScratchDir dir;
    const std::string path = dir.File("journal.sqlite");
    TJournal journal(path);
    EXPECT_TRUE(journal.EndRun(journal.BeginRun(ekDigits), false).Ok);
    // Nothing answered: not even the file is made.
    EXPECT_TRUE(DamagedNames(dir.Path).empty());
    EXPECT_FALSE(std::filesystem::exists(path));

    const TJournal::TRunId first = journal.BeginRun(ekDigits);
    journal.Answer(first, 1, 2, 10, 1000);
    journal.EndRun(first, false, 2000);
    const TJournal::TRunId second = journal.BeginRun(ekDigits);
    journal.Answer(second, 3, 3, 10, 3000);
    const std::vector<TAnswerRowSeen> answers{{1, 1, 1000, 1, 2, 10}, {2, 1, 3000, 3, 3, 10}};
    EXPECT_EQ(AnswersIn(path), answers);
    EXPECT_EQ(RunsIn(path).size(), 2u);
}

TEST(JournalReading, TotalsCountEveryAnswerOfEachExerciseEndedOrNot)
{
    TScratchDir dir;
    const std::string path = dir.File("journal.sqlite");
    {
        TJournal journal(path);
        const TJournal::TRunId a = journal.BeginRun(ekColours);
        journal.Answer(a, 1, 1, 5);
        journal.Answer(a, 1, 2, 5);
        journal.EndRun(a, true);
        const TJournal::TRunId b = journal.BeginRun(ekColours);
        journal.Answer(b, 4, 4, 5);   // never ended
        const TJournal::TRunId c = journal.BeginRun(ekEmotions);
        journal.Answer(c, 0, 9, 5);
    }
    TJournalReader reader = OpenJournalForReading(path);
    ASSERT_TRUE(reader.Status.Ok) << reader.Status.Detail;
    const TJournalTotals totals = ReadJournalTotals(*reader.Db);
    EXPECT_EQ(totals[ekColours].Answers, 3);
    EXPECT_EQ(totals[ekColours].Hits, 2);
    EXPECT_EQ(totals[ekEmotions].Answers, 1);
    EXPECT_EQ(totals[ekEmotions].Hits, 0);
    EXPECT_EQ(totals[ekDigits].Answers, 0);

    EXPECT_EQ(OpenJournalForReading(dir.File("none.sqlite")).Status.Failure, TJournalFailure::Missing);
}

// The journal cut short by another program while the window reads it: the
// read fails, the program goes on (a mapped file would have killed it with
// SIGBUS, exit 135 here).
TEST(JournalReading, FileCutShortDuringTheReadIsAReadError)
{
    TScratchDir dir;
    const std::string path = dir.File("journal.sqlite");
    {
        TFixtureJournal j(path);
        for (int run = 0; run < 10; ++run)
            j.Add({ekColours, 1'000'000 * run + 900'000, true, Answers(1'000'000 * run, std::string(500, 'm'))});
    }
    ASSERT_GT(std::filesystem::file_size(path), 20u * 4096);
    const int exit = RunInChild([&] {
        ::alarm(HangGuardSeconds);
        const TJournalStatus s = ReadCheckedJournal(path, [&](TSqliteDb& db) {
            db.Exec("BEGIN");
            TSqliteStatement q(db, "SELECT run, at_ms, chosen, drawn, think_ms FROM answers");
            q.Step();
            if (::truncate(path.c_str(), 4096) != 0)
                ::_exit(3);
            while (q.Step()) {
            }
        });
        return s.Ok ? 2 : 0;
    });
    EXPECT_EQ(exit, 0) << "2: the read went through; 135: SIGBUS";
}

// A writer killed at any moment: every answer it was told was written is there.
TEST(JournalProcesses, KilledAfterKAnswersLeavesExactlyKAnswers)
{
    for (const int k : {1, 7, 150}) {
        SCOPED_TRACE(k);
        TScratchDir dir;
        const std::string path = dir.File("journal.sqlite");
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            TJournal journal(path);
            const TJournal::TRunId run = journal.BeginRun(ekDigits);
            for (int i = 0; i < k; ++i)
                if (!journal.Answer(run, i % 10, (i * 3) % 10, 1).Ok)
                    ::_exit(1);
            const char done = 'k';
            (void)!::write(ready[1], &done, 1);
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char done = 0;
        ASSERT_EQ(::read(ready[0], &done, 1), 1);
        ::close(ready[0]);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(CountAnswers(path), k);
        const std::vector<TRunRowSeen> runs = RunsIn(path);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_FALSE(runs[0].EndedMs.has_value());
    }
}

TEST(JournalProcesses, TwoCopiesAnsweringAtOnceBothKeepEveryAnswer)
{
    TScratchDir dir;
    const std::string path = dir.File("journal.sqlite");
    constexpr int PerCopy = 400;
    std::vector<pid_t> children;
    for (int copy = 0; copy < 2; ++copy) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(60);
            TJournalOptions options;
            options.AnswerWaitMs = 1;   // a short wait makes the copies collide
            TJournal journal(path, options);
            const TJournal::TRunId run = journal.BeginRun(copy == 0 ? ekColours : ekDigits);
            for (int i = 0; i < PerCopy; ++i)
                journal.Answer(run, i % 8, 0, 1);
            const bool ended = journal.EndRun(run, false).Ok;
            ::_exit(ended && journal.Pending() == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    SQLite::Database db(path, SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT r.kind, count(*), max(a.number), min(a.number), r.ended_ms IS NOT NULL "
                            "FROM answers a JOIN runs r ON r.id = a.run GROUP BY r.id ORDER BY r.kind");
    std::vector<std::string> seen;
    while (q.executeStep())
        seen.push_back(q.getColumn(0).getString() + ":" + q.getColumn(1).getString() + ":" + q.getColumn(2).getString()
                       + ":" + q.getColumn(3).getString() + ":" + q.getColumn(4).getString());
    EXPECT_EQ(seen, (std::vector<std::string>{"2:400:400:1:1", "3:400:400:1:1"}));
}

TEST(JournalFaults, HeldByAnotherCopyTheAnswerWaitsInMemoryAndGoesWithTheNext)
{
    TScratchDir dir;
    const std::string path = dir.File("journal.sqlite");
    TJournalOptions options;
    options.AnswerWaitMs = 20;
    options.EndWaitMs = 20;
    TJournal journal(path, options);
    const TJournal::TRunId run = journal.BeginRun(ekFigures);
    ASSERT_TRUE(journal.Answer(run, 1, 1, 5, 100).Ok);
    {
        SQLite::Database other(path, SQLite::OPEN_READWRITE);
        other.exec("BEGIN EXCLUSIVE");
        const TJournalStatus held = journal.Answer(run, 2, 3, 5, 200);
        EXPECT_FALSE(held.Ok);
        EXPECT_EQ(held.Failure, TJournalFailure::InUse);
        EXPECT_EQ(journal.Pending(), 1u);
        const TJournalStatus end = journal.EndRun(run, true, 300);
        EXPECT_EQ(end.Failure, TJournalFailure::InUse);
        EXPECT_EQ(journal.Pending(), 2u);
        other.exec("ROLLBACK");
    }
    EXPECT_TRUE(journal.Flush(20).Ok);
    EXPECT_EQ(journal.Pending(), 0u);
    const std::vector<TAnswerRowSeen> answers{{1, 1, 100, 1, 1, 5}, {1, 2, 200, 2, 3, 5}};
    EXPECT_EQ(AnswersIn(path), answers);
    EXPECT_EQ(RunsIn(path), (std::vector<TRunRowSeen>{{ekFigures, 100, 300, 1}}));
}

// Things at the journal's place that are not a regular file: each refused
// without a byte read or written and without waiting, and the answers kept.
TEST(JournalFaults, PipeDeviceOrFolderAtThePathIsRefusedWithoutHanging)
{
    struct TCase {
        const char* Name;
        std::function<void(const std::string&)> Make;
        int Error;
    };
    const TCase cases[] = {
        {"pipe", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, 0},
        {"link to a device", [](const std::string& p) { (void)!::symlink("/dev/null", p.c_str()); }, 0},
        {"folder", [](const std::string& p) { ::mkdir(p.c_str(), 0700); }, EISDIR},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScratchDir dir;
        const std::string path = dir.File("journal.sqlite");
        c.Make(path);
        struct TSeen {
            int Failure, Error, Pending, ReaderFailure;
        };
        TShared<TSeen> seen;
        const int exit = RunInChild([&] {
            ::alarm(HangGuardSeconds);
            TJournal journal(path);
            const TJournal::TRunId run = journal.BeginRun(ekDigits);
            const TJournalStatus s = journal.Answer(run, 1, 2, 3);
            journal.Answer(run, 4, 4, 3);
            seen->Failure = static_cast<int>(s.Failure);
            seen->Error = s.Error;
            seen->Pending = static_cast<int>(journal.Pending());
            seen->ReaderFailure = static_cast<int>(OpenJournalForReading(path).Status.Failure);
            return 0;
        });
        EXPECT_EQ(exit, 0) << "the journal hung or crashed";
        EXPECT_EQ(seen->Failure, static_cast<int>(TJournalFailure::NotRegularFile));
        EXPECT_EQ(seen->Error, c.Error);
        EXPECT_EQ(seen->Pending, 2);
        EXPECT_EQ(seen->ReaderFailure, static_cast<int>(TJournalFailure::NotRegularFile));
        EXPECT_TRUE(DamagedNames(dir.Path).empty());
    }
}

// A journal that cannot be used (no journal yet, or a damaged one that cannot
// be set aside, in a folder the user may not write to): the answers wait, the
// clicks of the same window do not try the file again, and the next window's
// first answer does.
TEST(JournalFaults, ReadOnlyFolderKeepsTheAnswersAndIsTriedAgainByTheNextWindow)
{
    struct TCase {
        const char* Name;
        bool Damaged;
        int Failure;
    };
    const TCase cases[] = {{"no journal yet", false, static_cast<int>(TJournalFailure::SystemError)},
                           {"a damaged journal", true, static_cast<int>(TJournalFailure::Damaged)}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScratchDir dir;
        const std::string folder = dir.File("data");
        ::mkdir(folder.c_str(), 0755);
        const std::string path = folder + "/journal.sqlite";
        if (c.Damaged) {
            WriteFile(path, std::string(8192, 'x'));
            ::chown(path.c_str(), 65534, 65534);
        }
        ::chown(dir.Path.c_str(), 65534, 65534);
        ::chown(folder.c_str(), 65534, 65534);
        ::chmod(folder.c_str(), 0555);
        struct TSeen {
            int Failure, Error, SameWindowAfterMend, PendingBefore, PendingAfter, Written;
        };
        TShared<TSeen> seen;
        const int exit = RunInChild(
            [&] {
                ::alarm(HangGuardSeconds);
                TJournal journal(path);
                const TJournal::TRunId run = journal.BeginRun(ekColours);
                const TJournalStatus s = journal.Answer(run, 1, 2, 3);
                journal.Answer(run, 5, 5, 3);
                seen->Failure = static_cast<int>(s.Failure);
                seen->Error = s.Error;
                ::chmod(folder.c_str(), 0755);   // the user mends it
                seen->SameWindowAfterMend = journal.Answer(run, 0, 0, 3).Ok ? 1 : 0;
                seen->PendingBefore = static_cast<int>(journal.Pending());
                const TJournal::TRunId next = journal.BeginRun(ekDigits);
                seen->Written = journal.Answer(next, 4, 4, 3).Ok ? 1 : 0;
                seen->PendingAfter = static_cast<int>(journal.Pending());
                return 0;
            },
            true);
        ASSERT_NE(exit, ChildCouldNotDropRights);
        ASSERT_EQ(exit, 0);
        EXPECT_EQ(seen->Failure, c.Failure);
        EXPECT_EQ(seen->Error, EACCES);
        EXPECT_EQ(seen->SameWindowAfterMend, 0) << "tried again within the window";
        EXPECT_EQ(seen->PendingBefore, 3);
        EXPECT_EQ(seen->Written, 1);
        EXPECT_EQ(seen->PendingAfter, 0);
        EXPECT_EQ(CountAnswers(path), 4);
        EXPECT_EQ(DamagedNames(folder).size(), c.Damaged ? 1u : 0u);
    }
}

// A file that is not a journal, or a journal that fails its check: renamed
// aside with its bytes intact, never over an earlier one, and a new journal
// takes the answer.
TEST(JournalFaults, DamagedJournalIsSetAsideAndANewOneStarted)
{
    const auto randomBytes = [](const std::string& path) {
        std::string bytes(8192, '\0');
        std::uint32_t x = 12345;
        for (char& b : bytes) {
            x = x * 1103515245u + 12345u;
            b = static_cast<char>(x >> 24);
        }
        WriteFile(path, bytes);
    };
    const auto brokenPage = [](const std::string& path) {
        {
            TJournal journal(path);
            const TJournal::TRunId run = journal.BeginRun(ekDigits);
            for (int i = 0; i < 3000; ++i)
                journal.Answer(run, i % 10, 0, 1);
        }
        SQLite::Database(path, SQLite::OPEN_READWRITE).exec("PRAGMA wal_checkpoint(TRUNCATE)");
        // The tables' roots overwritten (pages 2 to 4): the header is sound,
        // the trees every write goes through are not.
        std::string bytes = ReadFile(path);
        for (std::size_t i = 4096; i < 4096 * 4; ++i)
            bytes[i] = static_cast<char>(0x5a);
        WriteFile(path, bytes);
    };
    const auto foreign = [](const std::string& path) {
        SQLite::Database(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE).exec("CREATE TABLE t(x)");
    };
    struct TCase {
        const char* Name;
        std::function<void(const std::string&)> Make;
    };
    const TCase cases[] = {{"random bytes", randomBytes}, {"a broken page", brokenPage}, {"another program's database", foreign}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScratchDir dir;
        const std::string path = dir.File("journal.sqlite");
        c.Make(path);
        const std::string before = ReadFile(path);
        EXPECT_EQ(OpenJournalForReading(path).Status.Failure, TJournalFailure::Damaged);
        EXPECT_TRUE(ReadFile(path) == before) << "reading must leave a damaged journal as it is";

        // Twice within the same second, to show the second never takes the first's name.
        for (int round = 1; round <= 2; ++round) {
            {
                TJournal journal(path);
                const TJournalStatus s = journal.Answer(journal.BeginRun(ekFigures), 2, 2, 7);
                EXPECT_TRUE(s.Ok) << s.Detail;
                EXPECT_EQ(s.DamagedAs.rfind(path + ".damaged-", 0), 0u) << s.DamagedAs;
                EXPECT_EQ(DamagedNames(dir.Path).size(), static_cast<std::size_t>(round));
                EXPECT_TRUE(ReadFile(s.DamagedAs) == before) << "the damaged bytes are kept as they were";
                EXPECT_EQ(CountAnswers(path), 1);
            }
            WriteFile(path, before);   // damaged again
        }
    }
}

TEST(JournalFaults, NewerJournalIsNeitherReadNorWritten)
{
    TScratchDir dir;
    const std::string path = dir.File("journal.sqlite");
    {
        SQLite::Database db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE future(x); PRAGMA user_version = " + std::to_string(JournalVersion + 1));
    }
    const std::string before = ReadFile(path);
    TJournalReader reader = OpenJournalForReading(path);
    EXPECT_EQ(reader.Status.Failure, TJournalFailure::Newer);
    EXPECT_FALSE(reader.Db.has_value());

    TJournal journal(path);
    const TJournal::TRunId run = journal.BeginRun(ekEmotions);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(journal.Answer(run, 1, 1, 1).Failure, TJournalFailure::Newer);
    EXPECT_EQ(journal.Pending(), 3u);
    EXPECT_TRUE(ReadFile(path) == before);
    EXPECT_TRUE(DamagedNames(dir.Path).empty());
    const std::vector<std::string> names{"journal.sqlite"};
    EXPECT_EQ(dir.Names(), names);
}

// A file-size limit met mid-journal, with SIGXFSZ ignored as the program does:
// the write fails with EFBIG, the journal stays sound, and the answers wait.
TEST(JournalFaults, FileSizeLimitGivesItsReasonAndLosesNothingWritten)
{
    TScratchDir dir;
    const std::string path = dir.File("journal.sqlite");
    struct TSeen {
        int Failure, Error, Written, Pending;
    };
    TShared<TSeen> seen;
    const int exit = RunInChild([&] {
        ::alarm(HangGuardSeconds);
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        TJournal journal(path);
        const TJournal::TRunId run = journal.BeginRun(ekDigits);
        for (int i = 0; i < 100'000; ++i) {
            const TJournalStatus s = journal.Answer(run, i % 10, 0, 1);
            if (!s.Ok) {
                seen->Failure = static_cast<int>(s.Failure);
                seen->Error = s.Error;
                seen->Written = i;
                break;
            }
        }
        seen->Pending = static_cast<int>(journal.Pending());
        ::_exit(0);   // no last write at exit: what is on disk is what was written
        return 0;
    });
    ASSERT_EQ(exit, 0);
    EXPECT_EQ(seen->Failure, static_cast<int>(TJournalFailure::SystemError));
    EXPECT_EQ(seen->Error, EFBIG);
    EXPECT_EQ(seen->Pending, 1);
    ASSERT_GT(seen->Written, 3);
    TJournalReader reader = OpenJournalForReading(path);
    ASSERT_TRUE(reader.Status.Ok) << reader.Status.Detail;
    EXPECT_EQ(ReadJournalTotals(*reader.Db)[ekDigits].Answers, seen->Written);
}

namespace {

// A journal of 3000 digits answers, its write-ahead log folded in; `pages`
// (counting from 1) then overwritten in place.
void JournalWithBrokenPages(const std::string& path, int firstPage, int lastPage)
{
    {
        TJournal journal(path);
        const TJournal::TRunId run = journal.BeginRun(ekDigits);
        for (int i = 0; i < 3000; ++i)
            journal.Answer(run, i % 10, 0, 1);
    }
    SQLite::Database(path, SQLite::OPEN_READWRITE).exec("PRAGMA wal_checkpoint(TRUNCATE)");
    const int fd = ::open(path.c_str(), O_WRONLY);
    const std::string junk(static_cast<std::size_t>(lastPage - firstPage + 1) * 4096, '\x5a');
    ASSERT_EQ(::pwrite(fd, junk.data(), junk.size(), static_cast<off_t>(firstPage - 1) * 4096),
              static_cast<ssize_t>(junk.size()));
    ::close(fd);
}

} // namespace

// The writer does not scan the whole file: damage its writes never meet is
// left for the journal window to find, and the answer is written.
TEST(JournalFaults, DamageTheWriterNeverMeetsDoesNotHoldUpTheAnswer)
{
    TScratchDir dir;
    const std::string path = dir.File("journal.sqlite");
    JournalWithBrokenPages(path, 8, 8);   // a leaf of the answers' tree among the first
    ASSERT_EQ(OpenJournalForReading(path).Status.Failure, TJournalFailure::Damaged);
    TJournal journal(path);
    const TJournalStatus s = journal.Answer(journal.BeginRun(ekFigures), 2, 2, 7);
    EXPECT_TRUE(s.Ok) << s.Detail;
    EXPECT_TRUE(s.DamagedAs.empty()) << s.DamagedAs;
    EXPECT_TRUE(DamagedNames(dir.Path).empty());
    EXPECT_EQ(journal.Pending(), 0u);
}

// Setting aside renames the entry journal.sqlite itself: a link as a link,
// never the file it leads to; and never an entry of another user's.
TEST(JournalFaults, SettingAsideRenamesOnlyTheUsersOwnEntry)
{
    {
        SCOPED_TRACE("a link to a file of the user's");
        TScratchDir dir;
        const std::string path = dir.File("journal.sqlite");
        const std::string notes = dir.File("notes.txt");
        WriteFile(notes, "the user's own words, not a database at all");
        ASSERT_EQ(::symlink("notes.txt", path.c_str()), 0);
        TJournal journal(path);
        const TJournalStatus s = journal.Answer(journal.BeginRun(ekFigures), 2, 2, 7);
        EXPECT_TRUE(s.Ok) << s.Detail;
        EXPECT_EQ(s.DamagedAs.rfind(path + ".damaged-", 0), 0u) << s.DamagedAs;
        EXPECT_EQ(ReadFile(notes), "the user's own words, not a database at all");
        EXPECT_EQ(std::filesystem::read_symlink(s.DamagedAs), "notes.txt");
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), std::filesystem::file_type::regular);
        EXPECT_EQ(CountAnswers(path), 1);
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"journal.sqlite", "journal.sqlite-shm", "journal.sqlite-wal",
                                                         DamagedNames(dir.Path).at(0), "notes.txt"}));
    }
    {
        SCOPED_TRACE("a damaged file of another user's");
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to give a file to another user";
        TScratchDir dir;
        const std::string path = dir.File("journal.sqlite");
        const std::string theirs(8192, 'x');
        WriteFile(path, theirs);
        ::chmod(path.c_str(), 0666);
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        TJournal journal(path);
        const TJournalStatus s = journal.Answer(journal.BeginRun(ekFigures), 2, 2, 7);
        EXPECT_EQ(s.Failure, TJournalFailure::Damaged);
        EXPECT_EQ(s.Error, EPERM);
        EXPECT_TRUE(ReadFile(path) == theirs);
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"journal.sqlite"});
        EXPECT_EQ(journal.Pending(), 1u);
    }
}

// The file changes under an open run: damaged in place and set aside at the
// next write, set aside and begun anew by another copy, or replaced by
// another journal. The run goes on as a row of its own in the file now at the
// path, its answers numbered from 1 there, beside the runs that file holds
// already; the next window's run is its own row too; nothing piles up in memory.
TEST(JournalFaults, FileChangedUnderAnOpenRunGoesOnAsANewRunThere)
{
    struct TCase {
        const char* Name;
        // Another copy, when there is one, is left open in `other`.
        std::function<void(const std::string&, std::optional<TJournal>& other)> Change;
        std::size_t DamagedFiles;
        std::size_t Runs;   // in the file at the path at the end
    };
    const auto damage = [](const std::string& path, std::optional<TJournal>&) {
        SQLite::Database(path, SQLite::OPEN_READWRITE).exec("PRAGMA wal_checkpoint(TRUNCATE)");
        const int fd = ::open(path.c_str(), O_WRONLY);
        const std::string junk(3 * 4096, '\x5a');   // pages 2 to 4
        ASSERT_EQ(::pwrite(fd, junk.data(), junk.size(), 4096), static_cast<ssize_t>(junk.size()));
        ::close(fd);
    };
    // As the program does it: the damaged file with its write-ahead log and
    // index. The other copy goes on writing to its new journal.
    const auto setAsideByAnotherCopy = [](const std::string& path, std::optional<TJournal>& other) {
        for (const char* suffix : {"", "-wal", "-shm"})
            ASSERT_EQ(::rename((path + suffix).c_str(), (path + ".damaged-by-another" + suffix).c_str()), 0);
        other.emplace(path);
        other->Answer(other->BeginRun(ekEmotions), 1, 1, 1, 1);
    };
    const auto replaced = [](const std::string& path, std::optional<TJournal>&) {
        const std::string made = path + ".new";
        {
            TJournal other(made);
            for (TExerciseKind kind : {ekEmotions, ekFigures, ekGreyBlackWhite}) {
                const TJournal::TRunId run = other.BeginRun(kind);
                other.Answer(run, 1, 1, 1, 1);
                other.EndRun(run, false, 2);
            }
        }
        ASSERT_EQ(::rename(made.c_str(), path.c_str()), 0);
    };
    const TCase cases[] = {{"damaged in place", damage, 1, 2},
                           {"set aside by another copy", setAsideByAnotherCopy, 1, 3},
                           {"replaced by another journal", replaced, 0, 5}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScratchDir dir;
        const std::string path = dir.File("journal.sqlite");
        TJournal journal(path);
        const TJournal::TRunId digits = journal.BeginRun(ekDigits);
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(journal.Answer(digits, i, i, 10, 1000 + i).Ok);
        ASSERT_TRUE(journal.EndRun(digits, true, 1100).Ok);
        const TJournal::TRunId colours = journal.BeginRun(ekColours);
        for (int i = 1; i <= 5; ++i)
            ASSERT_TRUE(journal.Answer(colours, i % 8, 0, 20, 2000 + i).Ok);

        std::optional<TJournal> other;
        c.Change(path, other);
        for (int i = 6; i <= 9; ++i) {
            const TJournalStatus s = journal.Answer(colours, i % 8, 0, 20, 2000 + i);
            EXPECT_TRUE(s.Ok) << i << ": " << s.Detail;
        }
        EXPECT_TRUE(journal.EndRun(colours, true, 2100).Ok);
        const TJournal::TRunId next = journal.BeginRun(ekDigits);
        for (int i = 1; i <= 3; ++i)
            EXPECT_TRUE(journal.Answer(next, 0, 1, 30, 3000 + i).Ok);
        EXPECT_EQ(journal.Pending(), 0u);

        EXPECT_EQ(DamagedNames(dir.Path).size(), c.DamagedFiles);
        const std::vector<TRunRowSeen> runs = RunsIn(path);
        ASSERT_EQ(runs.size(), c.Runs);
        const std::int64_t first = static_cast<std::int64_t>(runs.size()) - 1;   // the colours run's id
        EXPECT_EQ(runs[runs.size() - 2], (TRunRowSeen{ekColours, 2006, 2100, 1}));
        EXPECT_EQ(runs.back(), (TRunRowSeen{ekDigits, 3001, std::nullopt, 0}));
        std::vector<TAnswerRowSeen> answers = AnswersIn(path);
        std::erase_if(answers, [&](const TAnswerRowSeen& a) { return a.Run < first; });
        const std::vector<TAnswerRowSeen> expected{
            {first, 1, 2006, 6, 0, 20}, {first, 2, 2007, 7, 0, 20}, {first, 3, 2008, 0, 0, 20},
            {first, 4, 2009, 1, 0, 20}, {first + 1, 1, 3001, 0, 1, 30}, {first + 1, 2, 3002, 0, 1, 30},
            {first + 1, 3, 3003, 0, 1, 30}};
        EXPECT_EQ(answers, expected);
        if (other) {
            // The other copy's answer, still in its write-ahead log, is there too.
            EXPECT_EQ(RunsIn(path).front(), (TRunRowSeen{ekEmotions, 1, std::nullopt, 0}));
            EXPECT_EQ(CountAnswers(path), 8);
        }
    }
}

namespace {

// SQLite's own close of a file, through its system call table: `Then` runs
// once, right after the file `Watched` is closed by SQLite.
struct THookedClose {
    static inline sqlite3_syscall_ptr Real = nullptr;
    static inline ino_t Watched = 0;
    static inline std::function<void()> Then;
    static int Close(int fd)
    {
        struct stat st {};
        const bool watched = ::fstat(fd, &st) == 0 && st.st_ino == Watched;
        const int result = reinterpret_cast<int (*)(int)>(Real)(fd);
        if (watched && Then)
            std::exchange(Then, nullptr)();
        return result;
    }
    THookedClose(ino_t watched, std::function<void()> then)
    {
        sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
        Real = vfs->xGetSystemCall(vfs, "close");
        Watched = watched;
        Then = std::move(then);
        vfs->xSetSystemCall(vfs, "close", reinterpret_cast<sqlite3_syscall_ptr>(&Close));
    }
    ~THookedClose()
    {
        sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
        vfs->xSetSystemCall(vfs, "close", nullptr);
        Then = nullptr;
    }
};

} // namespace

// Another copy sets aside the damaged journal this one has just looked at, and
// begins its own, before this one gets to rename it: only the very file that
// was looked at is set aside, so the other copy's journal stays at the path
// and this copy's answer goes into it.
TEST(JournalProcesses, SettingAsideLeavesAnotherCopysNewJournalInPlace)
{
    TScratchDir dir;
    const std::string path = dir.File("journal.sqlite");
    const std::string theirs = dir.File("theirs.sqlite");
    {
        TJournal other(theirs);
        other.Answer(other.BeginRun(ekEmotions), 1, 1, 1, 1);
    }
    const std::string damaged(8192, 'x');
    WriteFile(path, damaged);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    THookedClose hook(st.st_ino, [&] {
        ASSERT_EQ(::rename(path.c_str(), (path + ".damaged-by-another").c_str()), 0);
        ASSERT_EQ(::rename(theirs.c_str(), path.c_str()), 0);
    });
    TJournal journal(path);
    const TJournalStatus s = journal.Answer(journal.BeginRun(ekColours), 2, 2, 7, 2);
    EXPECT_TRUE(s.Ok) << s.Detail;
    EXPECT_TRUE(s.DamagedAs.empty()) << s.DamagedAs;
    EXPECT_EQ(DamagedNames(dir.Path), std::vector<std::string>{"journal.sqlite.damaged-by-another"});
    EXPECT_TRUE(ReadFile(path + ".damaged-by-another") == damaged);
    EXPECT_EQ(CountAnswers(path), 2);
}

// Two copies meeting the same damaged journal at once, again and again: what
// one finds moved or replaced by the other while it opens or renames is looked
// at afresh, neither moves the other's new journal aside, and both answers
// end up in the one journal at the path.
TEST(JournalProcesses, TwoCopiesSettingAsideTheSameDamagedJournalKeepBothAnswers)
{
    constexpr int Rounds = 40;
    int lost = 0;
    for (int round = 0; round < Rounds; ++round) {
        TScratchDir dir;
        const std::string path = dir.File("journal.sqlite");
        const std::string damaged(8192, 'x');
        WriteFile(path, damaged);
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        std::vector<pid_t> children;
        for (int copy = 0; copy < 2; ++copy) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::alarm(HangGuardSeconds);
                ::close(go[1]);
                char c;
                (void)::read(go[0], &c, 1);   // both start together
                TJournalOptions options;
                options.AnswerWaitMs = 1000;
                TJournal journal(path, options);
                journal.Answer(journal.BeginRun(copy == 0 ? ekColours : ekDigits), 1, 1, 1);
                // Two copies laying out a new journal at once may find it busy:
                // the answer then goes with the next write.
                if (journal.Pending() != 0)
                    journal.Flush(1000);
                ::_exit(journal.Pending() == 0 ? 0 : 1);
            }
            children.push_back(pid);
        }
        ::close(go[0]);
        ::close(go[1]);
        for (const pid_t pid : children) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        for (const std::string& name : DamagedNames(dir.Path))
            EXPECT_TRUE(ReadFile(dir.File(name)) == damaged) << "a journal of answers was set aside";
        if (CountAnswers(path) != 2)
            ++lost;
    }
    EXPECT_EQ(lost, 0) << "rounds out of " << Rounds << " that lost an answer";
}

// At exit: what waits is written if the journal frees within the wait; else
// the writer says how many answers are lost and holds nothing more.
TEST(JournalFaults, ClosingWhileAnotherCopyHoldsTheJournalCountsTheLostAnswers)
{
    TScratchDir dir;
    const std::string path = dir.File("journal.sqlite");
    TJournalOptions options;
    options.AnswerWaitMs = 5;
    options.EndWaitMs = 5;
    {
        TJournal journal(path, options);
        const TJournal::TRunId run = journal.BeginRun(ekFigures);
        ASSERT_TRUE(journal.Answer(run, 1, 1, 5, 100).Ok);
        SQLite::Database other(path, SQLite::OPEN_READWRITE);
        other.exec("BEGIN EXCLUSIVE");
        journal.Answer(run, 2, 3, 5, 200);
        journal.Answer(run, 4, 3, 5, 300);
        journal.EndRun(run, false, 400);
        ASSERT_EQ(journal.Pending(), 3u);
        const TJournalClosing closing = journal.Close(50);
        EXPECT_EQ(closing.Status.Failure, TJournalFailure::InUse);
        EXPECT_EQ(closing.LostAnswers, 2u);
        EXPECT_EQ(journal.Pending(), 0u);
        other.exec("ROLLBACK");
    }
    EXPECT_EQ(CountAnswers(path), 1);

    TJournal journal(path, options);
    const TJournal::TRunId run = journal.BeginRun(ekFigures);
    {
        SQLite::Database other(path, SQLite::OPEN_READWRITE);
        other.exec("BEGIN EXCLUSIVE");
        journal.Answer(run, 2, 3, 5, 500);
    }
    const TJournalClosing closing = journal.Close(50);
    EXPECT_TRUE(closing.Status.Ok) << closing.Status.Detail;
    EXPECT_EQ(closing.LostAnswers, 0u);
    EXPECT_EQ(CountAnswers(path), 2);
}
