// The journal when SQLite's library cannot be loaded: it is loaded at the
// journal's first use, not at start, so its absence is a journal fault like
// any other. This suite links no SQLite of its own and points the loader at a
// name that does not exist before anything uses it.

#include <gtest/gtest.h>

#include "core_support.h"
#include "journal.h"
#include "journalexport.h"
#include "journalhistory.h"

using namespace velarin;
using velarin::testing::TScratchDir;

namespace {

class JournalWithoutSqlite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SetSqliteLibraryName("libvelarin-test-no-such-sqlite.so.0"); }
};

TEST_F(JournalWithoutSqlite, AnswersWaitInMemoryAndEveryUseSaysWhy)
{
    TScratchDir dir;
    const std::string path = dir.File("journal.sqlite");
    TJournal journal(path);
    const TJournal::TRunId run = journal.BeginRun(ekColours);
    const TJournalStatus first = journal.Answer(run, 1, 2, 300);
    EXPECT_FALSE(first.Ok);
    EXPECT_EQ(first.Failure, TJournalFailure::NoLibrary);
    EXPECT_NE(first.Detail.find("libvelarin-test-no-such-sqlite"), std::string::npos) << first.Detail;
    journal.Answer(run, 3, 3, 300);
    const TJournalStatus end = journal.EndRun(run, true);
    EXPECT_EQ(end.Failure, TJournalFailure::NoLibrary);
    // Two answers and the end: nothing dropped while the program runs.
    EXPECT_EQ(journal.Pending(), 3u);
}

// Every reader gives the same reason (the window shows it) and nothing throws.
TEST_F(JournalWithoutSqlite, ReadersGiveTheReason)
{
    TScratchDir dir;
    const std::string path = dir.File("journal.sqlite");
    velarin::testing::WriteFile(path, "SQLite format 3");
    EXPECT_EQ(OpenJournalForReading(path).Status.Failure, TJournalFailure::NoLibrary);
    const TJournalRead read = ReadJournal(path);
    EXPECT_EQ(read.Status.Failure, TJournalFailure::NoLibrary);
    EXPECT_TRUE(read.History.Answers.empty());
    int rows = 0;
    EXPECT_EQ(ForEachAnswer(path, std::nullopt, [&](const TAnswerRecord&) { return ++rows, true; }).Failure,
              TJournalFailure::NoLibrary);
    EXPECT_EQ(rows, 0);
}

} // namespace
