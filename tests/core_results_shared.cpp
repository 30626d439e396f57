// The results file where other users can reach it: links planted in shared
// folders, locks held by others, damaged files, saves given up on, and things
// at the path that must not even be opened.
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <sys/file.h>

#include "core_support.h"
#include "core/results/results.h"

using namespace velarin;
using namespace velarin::testing;

namespace {

constexpr uid_t Victim = 65534;     // the user who saves
constexpr uid_t Attacker = 65533;   // another user of the same machine

// Runs `body` in a child as `uid` (and a group of the same number): root
// only. Returns the child's exit code.
int RunAs(uid_t uid, const std::function<int()>& body)
{
    return RunInChild([&] {
        if (::geteuid() != uid
            && (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0))
            return ChildCouldNotDropRights;
        return body();
    });
}

struct TOutcome {
    bool Ok = false;
    int Error = 0;
    TSaveFailure Failure = TSaveFailure::SystemError;
    char KeptAs[4096] = {};
    TResultsTable Loaded{};
};

TOutcome LoadAndSave(const std::string& path, const TSaveOptions& options = {})
{
    TOutcome out;
    out.Loaded = LoadResults(path);
    const TSaveStatus s = SaveRun(path, 0, 1, 2, options);
    out.Ok = s.Ok;
    out.Error = s.Error;
    out.Failure = s.Failure;
    s.KeptAs.copy(out.KeptAs, sizeof out.KeptAs - 1);
    return out;
}

TResultsTable Counting()
{
    TResultsTable t{};
    for (int i = 0; i < ResultSlots; ++i)
        t[i] = 100 + i;
    return t;
}

std::string Stamp(std::time_t at)
{
    char text[32];
    std::tm local {};
    ::localtime_r(&at, &local);
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

int Entries(const char* folder)
{
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

} // namespace

TEST(ResultsShared, LinksAreFollowedOnlyWhereTheKernelWouldFollowThem)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "two users are needed, and only root can be them";
    struct TCase {
        const char* Name;
        mode_t FolderMode;
        uid_t FolderOwner, LinkOwner, Saver;
        bool Followed;
    };
    const TCase cases[] = {
        {"another user's link in a sticky, world-writable folder", 01777, 0, Attacker, Victim, false},
        {"the same link met by root", 01777, 0, Attacker, 0, false},
        {"the user's own link there", 01777, 0, Victim, Victim, true},
        {"a link of the folder's owner", 01777, Attacker, Attacker, Victim, true},
        {"another user's link in a folder without the sticky bit", 0777, 0, Attacker, Victim, true},
        {"another user's link in a sticky folder only its owner may write", 01755, Attacker, Attacker, Victim, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScratchDir dir;
        ::chmod(dir.Path.c_str(), 0755);
        // The victim's own file elsewhere (say, ~/.bashrc), holding valid numbers
        // so that a followed save shows as an ordinary merge.
        const std::string home = dir.File("home"), victimFile = dir.File("home/bashrc");
        ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
        const std::string before = FormatResults(Counting());
        WriteFile(victimFile, before);
        ASSERT_EQ(::chown(home.c_str(), c.Saver, c.Saver), 0);
        ASSERT_EQ(::chown(victimFile.c_str(), c.Saver, c.Saver), 0);

        const std::string shared = dir.File("shared"), link = dir.File("shared/Rezult.rzt");
        ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
        ASSERT_EQ(::chown(shared.c_str(), c.FolderOwner, c.FolderOwner), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.FolderMode), 0);
        // Planted by its owner, as that user.
        const int planted = RunAs(c.LinkOwner == 0 ? Attacker : c.LinkOwner, [&] {
            if (c.LinkOwner == 0)
                return 1;
            return ::symlink(victimFile.c_str(), link.c_str()) == 0 ? 0 : 2;
        });
        if (planted != 0) {
            // The folder may not let its owner's neighbours in: root plants it for them.
            ASSERT_EQ(::symlink(victimFile.c_str(), link.c_str()), 0);
            ASSERT_EQ(::lchown(link.c_str(), c.LinkOwner, c.LinkOwner), 0);
        }

        TShared<TOutcome> out;
        ASSERT_EQ(RunAs(c.Saver, [&] {
                      *out = LoadAndSave(link);
                      return 0;
                  }),
                  0);
        EXPECT_EQ(out->Ok, c.Followed) << std::strerror(out->Error);
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link itself is never replaced";
        if (c.Followed) {
            EXPECT_EQ(out->Loaded, Counting());
            EXPECT_EQ(ReadFile(victimFile), FormatResults(MergeRun(Counting(), 0, 1, 2)));
        } else {
            EXPECT_EQ(out->Failure, TSaveFailure::UnsafeLink);
            EXPECT_EQ(out->Error, EACCES);
            EXPECT_EQ(out->Loaded, TResultsTable{}) << "not read through either";
            EXPECT_EQ(ReadFile(victimFile), before);
            EXPECT_EQ(Entries(shared.c_str()), 1);
            EXPECT_EQ(Entries(home.c_str()), 1);
        }
    }
}

TEST(ResultsShared, DamagedFileIsKeptUnderADatedNameBeforeTheSave)
{
    const std::string counting = FormatResults(Counting());
    struct TCase {
        const char* Name;
        std::string Before;
        bool Kept;
        TResultsTable Loaded;
        std::string Tail = {};   // written back after the 24 numbers
    };
    const TCase cases[] = {
        {"a stray letter among the numbers", "4 8 x 9", true, ParseResults("4 8")},
        {"a stray character in the last number", "1 2 3 4 5x", true, ParseResults("1 2 3 4")},
        {"a token longer than any number", "7 " + std::string(40, '1'), true, ParseResults("7")},
        {"byte-order mark: read as a blank", "\xEF\xBB\xBF" + counting, false, Counting()},
        {"short file: nothing after it is lost", "5 10", false, ParseResults("5 10")},
        {"junk after the 24th number is not read, and written back as it was", counting + "junk", false, Counting(),
         "junk"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScratchDir dir;
        WriteFile(dir.File(), c.Before);
        ::chmod(dir.File().c_str(), 0640);
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(dir.File().c_str(), Victim, Victim), 0);
        }
        const TOutcome out = LoadAndSave(dir.File());
        ASSERT_TRUE(out.Ok) << std::strerror(out.Error);
        EXPECT_EQ(out.Loaded, c.Loaded);
        // The save itself is what it always was.
        EXPECT_EQ(ReadFile(dir.File()), FormatResults(MergeRun(c.Loaded, 0, 1, 2)) + c.Tail);
        const std::vector<std::string> names = dir.Names();
        if (!c.Kept) {
            EXPECT_EQ(out.KeptAs[0], '\0');
            EXPECT_EQ(names, std::vector<std::string>{"Rezult.rzt"});
            continue;
        }
        ASSERT_EQ(names.size(), 2u);
        // "Rezult.rzt.bad-" then the date and time: YYYYMMDD-HHMMSS.
        const std::string prefix = "Rezult.rzt.bad-", stamp = names[1].substr(std::min(names[1].size(), prefix.size()));
        EXPECT_TRUE(names[1].rfind(prefix, 0) == 0 && stamp.size() == 15 && stamp[8] == '-'
                    && std::all_of(stamp.begin(), stamp.end(), [](char ch) { return ch == '-' || std::isdigit(ch); }))
            << names[1];
        EXPECT_EQ(std::string(out.KeptAs), dir.File(names[1]));
        const std::string kept = dir.File(names[1]);
        EXPECT_EQ(ReadFile(kept), c.Before);
        struct stat st {};
        ASSERT_EQ(::stat(kept.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(st.st_uid, ::geteuid() == 0 ? Victim : ::geteuid());
        // The file now reads whole: the next save keeps nothing more.
        const TSaveStatus again = SaveRun(dir.File(), 0, 1, 2);
        EXPECT_TRUE(again.Ok && again.KeptAs.empty());
        EXPECT_EQ(dir.Names(), names);
    }
}

TEST(ResultsShared, KeptCopyNeverReplacesAnEarlierOne)
{
    TScratchDir dir;
    WriteFile(dir.File(), "4 8 x 9");
    // Earlier copies under the names of this second and the next few, in case
    // the clock moves on during the save.
    const std::time_t now = std::time(nullptr);
    std::vector<std::string> earlier;
    for (int s = 0; s < 3; ++s) {
        earlier.push_back(dir.File("Rezult.rzt.bad-" + Stamp(now + s)));
        WriteFile(earlier.back(), "earlier " + std::to_string(s));
    }
    const TSaveStatus s = SaveRun(dir.File(), 0, 1, 2);
    ASSERT_TRUE(s.Ok) << s.Step << ": " << std::strerror(s.Error);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ReadFile(earlier[i]), "earlier " + std::to_string(i));
    EXPECT_EQ(dir.Names().size(), 5u);
    EXPECT_EQ(ReadFile(s.KeptAs), "4 8 x 9");
}

TEST(ResultsShared, DatedNamesAreTheFileNameTheWhatTheLocalTimeAndACount)
{
    // The names a user finds beside the results file and the journal; both
    // places name their copies through this one routine.
    const char* const zone = std::getenv("TZ");
    const std::string savedZone = zone ? zone : "";
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    const std::time_t at = 1780304703;   // 2026-06-01 09:05:03 UTC
    struct TCase {
        std::string Name;
        const char* What;
        int Attempt;
        std::string Expected;
    };
    const TCase cases[] = {
        {"Rezult.rzt", "bad", 0, "Rezult.rzt.bad-20260601-090503"},
        {"Rezult.rzt", "bad", 1, "Rezult.rzt.bad-20260601-090503-2"},
        {"/home/u/journal.sqlite", "damaged", 0, "/home/u/journal.sqlite.damaged-20260601-090503"},
        {"/home/u/journal.sqlite", "damaged", 9, "/home/u/journal.sqlite.damaged-20260601-090503-10"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DatedName(c.Name, c.What, at, c.Attempt), c.Expected);
    ::setenv("TZ", "UTC-3", 1);   // three hours east: local time
    ::tzset();
    EXPECT_EQ(DatedName("Rezult.rzt", "bad", at, 0), "Rezult.rzt.bad-20260601-120503");
    if (zone)
        ::setenv("TZ", savedZone.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST(ResultsShared, LockHeldByAnotherUserDoesNotBlockTheSave)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user is needed, and only root can be one";
    TScratchDir dir;
    ::chmod(dir.Path.c_str(), 0755);
    WriteFile(dir.File(), FormatResults(Counting()));
    ::chmod(dir.File().c_str(), 0644);
    const std::string lockPath = SaveLockPath(dir.Path);

    // The other user locks everything they can open: the folder, the file and
    // the save's own lock (which they should not be able to open at all).
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(Victim, Victim, Victim) != 0
            || ::setresuid(Victim, Victim, Victim) != 0)
            ::_exit(1);
        for (const std::string& p : {dir.Path, dir.File(), lockPath}) {
            const int fd = ::open(p.c_str(), O_RDONLY);
            if (fd >= 0)
                ::flock(fd, LOCK_EX);
        }
        (void)!::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char x;
    ASSERT_EQ(::read(ready[0], &x, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);

    TShared<TOutcome> out;
    const int code = RunInChild([&] {
        ::alarm(20);
        *out = LoadAndSave(dir.File());
        return 0;
    });
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(out->Ok) << "failure " << int(out->Failure);
    EXPECT_EQ(ReadFile(dir.File()), FormatResults(MergeRun(Counting(), 0, 1, 2)));
}

TEST(ResultsShared, SavesGivenUpOnLeaveNoThreadsOrDescriptors)
{
    TScratchDir dir;
    WriteFile(dir.File(), FormatResults(Counting()));
    // Another copy of the program, stuck while it holds the lock.
    const int lockFd = ::open(SaveLockPath(dir.Path).c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(lockFd, 0);
    ASSERT_EQ(::flock(lockFd, LOCK_EX), 0);

    struct TCounts {
        int Threads[2] = {}, Descriptors[2] = {};
        int InUse = 0;
    };
    TShared<TCounts> counts;
    const int code = RunInChild([&] {
        ::close(lockFd);   // the lock stays with the parent's open description
        ::alarm(60);
        TSaveOptions quick;
        quick.LockWaitMs = 20;
        counts->Threads[0] = Entries("/proc/self/task");
        counts->Descriptors[0] = Entries("/proc/self/fd");
        for (int i = 0; i < 50; ++i)
            counts->InUse += SaveRun(dir.File(), 0, 1, 2, quick).Failure == TSaveFailure::InUse;
        counts->Threads[1] = Entries("/proc/self/task");
        counts->Descriptors[1] = Entries("/proc/self/fd");
        return 0;
    });
    ::close(lockFd);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(counts->InUse, 50);
    EXPECT_EQ(counts->Threads[1], counts->Threads[0]);
    EXPECT_EQ(counts->Descriptors[1], counts->Descriptors[0]);
    EXPECT_EQ(ReadFile(dir.File()), FormatResults(Counting()));
}

TEST(ResultsShared, WhatIsNotARegularFileIsNeverOpened)
{
    // A writer waiting to open a named pipe goes on only once someone opens
    // the other end: loading and saving must not be that someone.
    TScratchDir dir;
    ASSERT_EQ(::mkfifo(dir.File().c_str(), 0644), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        ::alarm(20);
        const int fd = ::open(dir.File().c_str(), O_WRONLY);
        ::_exit(fd >= 0 ? 0 : 1);
    }
    ::usleep(100 * 1000);   // the writer is in its open by now

    EXPECT_EQ(LoadResults(dir.File()), TResultsTable{});
    const TSaveStatus s = SaveRun(dir.File(), 0, 1, 2);
    EXPECT_FALSE(s.Ok);
    EXPECT_EQ(s.Failure, TSaveFailure::NotRegularFile);

    ::usleep(100 * 1000);
    EXPECT_EQ(::waitpid(writer, nullptr, WNOHANG), 0) << "the pipe was opened";
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
}
