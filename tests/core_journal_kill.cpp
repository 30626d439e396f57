// The end of a run killed between the journal and "Rezult.rzt": a driver
// (journal_end_driver.cpp) ends a run as the program does, under strace,
// which holds the save's rename of "Rezult.rzt" for a while, just before it
// or just after it; the driver is killed (SIGKILL) while held. Whichever the
// moment, the journal read back agrees with the file: the run saved and its
// hits in the file, or ended unsaved and the file as it was.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "core_support.h"
#include "journal_fixture.h"
#include "core/journal/journal.h"
#include "core/journal/journalhistory.h"
#include "core/journal/journalseries.h"
#include "core/results/results.h"

extern char** environ;

using namespace velarin;
using namespace velarin::testing;

namespace {

// Runs `argv` with its output and errors into `log`; its pid, or -1.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& log)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ::posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0)
        pid = -1;
    ::posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int WaitFor(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Waits up to half a minute for `ready`; false when it never came.
template <class F> bool Await(F ready)
{
    for (int i = 0; i < 3000; ++i) {
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Whether the process is dead: gone, or a zombie its parent has not reaped.
bool Gone(pid_t pid)
{
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const auto paren = stat.rfind(')');
    return paren == std::string::npos || stat.compare(paren, 4, ") Z ") == 0;
}

// Whether this process may trace its children (a container may forbid ptrace).
// Empty when it may; otherwise what strace said.
std::string TracingRefused(const std::string& log)
{
    const pid_t pid = Spawn({"strace", "-qq", "-o", "/dev/null", "true"}, log);
    if (pid < 0)
        return {};
    const int status = WaitFor(pid);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {};
    const std::string said = ReadFile(log);
    return said.find("ptrace") != std::string::npos || said.find("not permitted") != std::string::npos ? said : "";
}

} // namespace

TEST(JournalKill, TheJournalAgreesWithTheResultsFileWhereverTheSaveIsKilled)
{
    {
        TScratchDir dir;
        if (const std::string refused = TracingRefused(dir.File("probe.log")); !refused.empty())
            GTEST_SKIP() << "strace cannot trace here: " << refused;
    }
    struct TCase {
        const char* Name;
        bool Test;          // a test of three cards, or an exercise's run
        bool AfterRename;   // killed with the rename done, or before it
    };
    const TCase cases[] = {
        {"an exercise's run, killed after the rename", false, true},
        {"an exercise's run, killed before the rename", false, false},
        {"a test, killed after the rename", true, true},
        {"a test, killed before the rename", true, false},
    };
    TResultsTable before {};
    for (int i = 0; i < ResultSlots; ++i)
        before[static_cast<std::size_t>(i)] = 10 + i;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScratchDir dir;
        const std::string results = dir.File(), journalPath = dir.File(JournalFileName), log = dir.File("strace.log");
        WriteFile(results, FormatResults(before));
        // The save's one rename (SQLite renames nothing) held three seconds.
        const std::string inject = std::string("inject=rename,renameat,renameat2:")
                                   + (c.AfterRename ? "delay_exit" : "delay_enter") + "=3000000:when=1";
        std::vector<std::string> argv = {"strace", "-f", "-qq", "-o", log, "-e", "trace=rename,renameat,renameat2",
                                         "-e", inject, VELARIN_END_DRIVER, dir.Path};
        if (c.Test)
            argv.push_back("test");
        const pid_t strace = Spawn(argv, dir.File("driver.log"));
        ASSERT_GT(strace, 0);
        // Held at the rename: strace has written its call; after it, the file is new.
        const bool held = Await([&] {
            return ReadFile(log).find("rename") != std::string::npos
                   && (!c.AfterRename || ReadFile(results) != FormatResults(before));
        });
        const pid_t driver = held ? static_cast<pid_t>(std::atol(ReadFile(dir.File("driver.pid")).c_str())) : 0;
        // The kill waits in the held driver until strace lets it go, which
        // it would only at the delay's end: strace is killed too, the driver
        // dying as it is let go, before it runs another instruction of its own.
        if (driver > 0)
            ::kill(driver, SIGKILL);
        ::kill(strace, SIGKILL);
        WaitFor(strace);
        if (driver > 0) {
            ASSERT_TRUE(Await([&] { return Gone(driver); }));
        }
        ASSERT_TRUE(held) << ReadFile(log) << ReadFile(dir.File("driver.log"));
        // Killed while held: the journal says the save was under way.
        EXPECT_EQ(Rows(journalPath, "SELECT saved FROM runs"), std::vector<std::string>{"2"});

        const TJournalRead read = ReadJournal(journalPath);
        ASSERT_TRUE(read.Status.Ok) << read.Status.Detail;
        ASSERT_EQ(read.History.Runs.size(), 1u);
        const TJournalRun& run = read.History.Runs[0];
        ASSERT_EQ(run.Cards, 3);
        ASSERT_GE(run.Hits, 1);
        EXPECT_EQ(static_cast<int>(run.End()), static_cast<int>(c.AfterRename ? TRunEnd::Saved : TRunEnd::NotSaved))
            << "0 saved, 1 not saved, 2 never ended, 3 unknown";
        EXPECT_EQ(run.Completed, c.Test);
        const TChoiceTotals totals = ChoiceTotals(read.History, std::nullopt);
        EXPECT_EQ(std::tie(totals.InResults, totals.SaveUnknown, totals.NeverEnded),
                  std::make_tuple(std::int64_t{c.AfterRename ? 3 : 0}, std::int64_t{0}, std::int64_t{0}));
        // The file holds the run, hits and all, exactly when the journal says so.
        const TResultsTable file = LoadResults(results);
        EXPECT_EQ(file, c.AfterRename ? MergeRun(before, run.Kind, run.Hits, run.Cards) : before);
    }
}
