// Odd things named "Rezult.rzt": what loading gives, what a save does to the path
// and to what it points at, what is left behind, and that neither hangs nor
// swallows memory. Every case runs in a child with an alarm, so a hang fails
// the case instead of the suite.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>

#include "core_support.h"
#include "core/results/results.h"

using namespace velarin;
using namespace velarin::testing;

namespace {

TResultsTable Counting()
{
    TResultsTable t{};
    for (int i = 0; i < ResultSlots; ++i)
        t[i] = 100 + i;
    return t;
}

TResultsTable AfterOneSave(TResultsTable before) { return MergeRun(before, 0, 1, 2); }

std::string LinkOf(const std::string& path)
{
    char buffer[4096];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    return n < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(n));
}

// What kind of thing is at a path, without following a link.
char KindAt(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return '-';
    if (S_ISLNK(st.st_mode))
        return 'l';
    if (S_ISREG(st.st_mode))
        return 'f';
    if (S_ISDIR(st.st_mode))
        return 'd';
    if (S_ISFIFO(st.st_mode))
        return 'p';
    if (S_ISSOCK(st.st_mode))
        return 's';
    return '?';
}

struct TChildOutcome {
    TResultsTable Loaded{};
    bool Ok = false;
    int Error = 0;
    TSaveFailure Failure = TSaveFailure::SystemError;
    long MaxRssKb = 0;
};

constexpr unsigned HangGuardSeconds = 20;

// Load and then save in a child that an alarm ends if either hangs.
int LoadAndSaveInChild(const std::string& path, TShared<TChildOutcome>& out)
{
    return RunInChild([&] {
        ::alarm(HangGuardSeconds);
        out->Loaded = LoadResults(path);
        const TSaveStatus s = SaveRun(path, 0, 1, 2);
        out->Ok = s.Ok;
        out->Error = s.Error;
        out->Failure = s.Failure;
        rusage usage {};
        ::getrusage(RUSAGE_SELF, &usage);
        out->MaxRssKb = usage.ru_maxrss;
        return 0;
    });
}

constexpr off_t HugeSize = 300L * 1024 * 1024;

} // namespace

TEST(ResultsPaths, OddFilesAreNeverBlockedOnSwallowedOrReplaced)
{
    const std::string counting = FormatResults(Counting());
    struct TCase {
        const char* Name;
        // Makes "Rezult.rzt" in the folder; "other" is a second folder beside it.
        std::function<void(const TScratchDir&)> Prepare;
        TResultsTable Loaded;
        bool Saved;
        TSaveFailure Failure;   // when not saved
        int Error;              // when not saved
        char KindAfter;         // of "Rezult.rzt" after the save
        std::string LinkAfter;  // where it points, when it is a link
        std::string RealAfter;  // bytes of other/real.rzt after the save; "" for none
        std::vector<std::string> NamesAfter, OtherNamesAfter;
    };
    const TCase cases[] = {
        {"named pipe", [](const TScratchDir& d) { ASSERT_EQ(::mkfifo(d.File().c_str(), 0644), 0); },
         {}, false, TSaveFailure::NotRegularFile, 0, 'p', "", "", {"Rezult.rzt", "other"}, {}},
        {"link to /dev/zero", [](const TScratchDir& d) { ASSERT_EQ(::symlink("/dev/zero", d.File().c_str()), 0); },
         {}, false, TSaveFailure::NotRegularFile, 0, 'l', "/dev/zero", "", {"Rezult.rzt", "other"}, {}},
        {"socket",
         [](const TScratchDir& d) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             ASSERT_GE(fd, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             ASSERT_LT(d.File().size(), sizeof address.sun_path);
             std::strcpy(address.sun_path, d.File().c_str());
             ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
         },
         {}, false, TSaveFailure::NotRegularFile, 0, 's', "", "", {"Rezult.rzt", "other"}, {}},
        {"folder", [](const TScratchDir& d) { ASSERT_EQ(::mkdir(d.File().c_str(), 0755), 0); },
         {}, false, TSaveFailure::NotRegularFile, EISDIR, 'd', "", "", {"Rezult.rzt", "other"}, {}},
        {"300 MB of padding after the 24 numbers",
         // The padding is a hole: it reads as NUL bytes without costing 300 MB of
         // disk, and a reader that went on past the 24th number would hold it all.
         [&](const TScratchDir& d) {
             WriteFile(d.File(), counting + std::string(4096, ' '));
             ASSERT_EQ(::truncate(d.File().c_str(), HugeSize), 0);
         },
         Counting(), true, {}, 0, 'f', "", "", {"Rezult.rzt", "other"}, {}},
        {"link to a file in another folder",
         [&](const TScratchDir& d) {
             WriteFile(d.File("other/real.rzt"), counting);
             ASSERT_EQ(::symlink("other/real.rzt", d.File().c_str()), 0);
         },
         Counting(), true, {}, 0, 'l', "other/real.rzt", FormatResults(AfterOneSave(Counting())),
         {"Rezult.rzt", "other"}, {"real.rzt"}},
        {"absolute link through a second link",
         [&](const TScratchDir& d) {
             WriteFile(d.File("other/real.rzt"), counting);
             ASSERT_EQ(::symlink(d.File("other/real.rzt").c_str(), d.File("other/middle.rzt").c_str()), 0);
             ASSERT_EQ(::symlink("other/middle.rzt", d.File().c_str()), 0);
         },
         Counting(), true, {}, 0, 'l', "other/middle.rzt", FormatResults(AfterOneSave(Counting())),
         {"Rezult.rzt", "other"}, {"middle.rzt", "real.rzt"}},
        {"dangling link", [](const TScratchDir& d) { ASSERT_EQ(::symlink("other/real.rzt", d.File().c_str()), 0); },
         {}, true, {}, 0, 'l', "other/real.rzt", FormatResults(AfterOneSave({})), {"Rezult.rzt", "other"},
         {"real.rzt"}},
        {"link loop",
         [](const TScratchDir& d) {
             ASSERT_EQ(::symlink("loop.rzt", d.File().c_str()), 0);
             ASSERT_EQ(::symlink("Rezult.rzt", d.File("loop.rzt").c_str()), 0);
         },
         {}, false, TSaveFailure::SystemError, ELOOP, 'l', "loop.rzt", "", {"Rezult.rzt", "loop.rzt", "other"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TScratchDir dir;
        ASSERT_EQ(::mkdir(dir.File("other").c_str(), 0755), 0);
        c.Prepare(dir);

        TShared<TChildOutcome> out;
        ASSERT_EQ(LoadAndSaveInChild(dir.File(), out), 0) << "killed: the load or the save hung";
        EXPECT_EQ(out->Loaded, c.Loaded);
        EXPECT_EQ(out->Ok, c.Saved) << std::strerror(out->Error);
        if (!c.Saved) {
            EXPECT_EQ(out->Failure, c.Failure);
            EXPECT_EQ(out->Error, c.Error) << std::strerror(out->Error);
        }
        // A reader that kept the file whole would pass 300 MB here.
        EXPECT_LT(out->MaxRssKb, 64 * 1024);

        EXPECT_EQ(KindAt(dir.File()), c.KindAfter);
        EXPECT_EQ(LinkOf(dir.File()), c.LinkAfter);
        EXPECT_EQ(ReadFile(dir.File("other/real.rzt")), c.RealAfter);
        EXPECT_EQ(dir.Names(), c.NamesAfter);
        std::vector<std::string> other;
        for (const auto& entry : std::filesystem::directory_iterator(dir.File("other")))
            other.push_back(entry.path().filename().string());
        std::sort(other.begin(), other.end());
        EXPECT_EQ(other, c.OtherNamesAfter);
    }
}

TEST(ResultsPaths, SaveOverHugePaddingWritesTheUsualLine)
{
    TScratchDir dir;
    WriteFile(dir.File(), FormatResults(Counting()));
    ASSERT_EQ(::truncate(dir.File().c_str(), HugeSize), 0);
    ASSERT_TRUE(SaveRun(dir.File(), 0, 1, 2).Ok);
    EXPECT_EQ(ReadFile(dir.File()), FormatResults(AfterOneSave(Counting())));
}

TEST(ResultsPaths, LockHeldElsewhereGivesUpAsInUseAndALaterSaveGoesThrough)
{
    struct TCase {
        const char* Name;
        bool ThroughLink;   // the lock that counts is on the folder of the link's target
    };
    for (const TCase c : {TCase{"plain file", false}, TCase{"through a link", true}}) {
        SCOPED_TRACE(c.Name);
        TScratchDir dir;
        ASSERT_EQ(::mkdir(dir.File("other").c_str(), 0755), 0);
        const std::string real = c.ThroughLink ? dir.File("other/real.rzt") : dir.File();
        if (c.ThroughLink) {
            ASSERT_EQ(::symlink("other/real.rzt", dir.File().c_str()), 0);
        }
        WriteFile(real, FormatResults(Counting()));
        const std::string lockedFolder = c.ThroughLink ? dir.File("other") : dir.Path;

        // Another copy of the program, stuck while it holds the lock.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t holder = ::fork();
        ASSERT_GE(holder, 0);
        if (holder == 0) {
            const int fd = ::open(SaveLockPath(lockedFolder).c_str(), O_RDWR | O_CREAT, 0600);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
                ::_exit(1);
            (void)!::write(ready[1], "x", 1);
            ::pause();
            ::_exit(0);
        }
        char x;
        ASSERT_EQ(::read(ready[0], &x, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);

        const auto start = std::chrono::steady_clock::now();
        TShared<TChildOutcome> out;
        const int code = RunInChild([&] {
            ::alarm(HangGuardSeconds);
            const TSaveStatus s = SaveRun(dir.File(), 0, 1, 2);
            out->Ok = s.Ok;
            out->Failure = s.Failure;
            return 0;
        });
        const auto waited = std::chrono::steady_clock::now() - start;
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);

        ASSERT_EQ(code, 0) << "the save hung on the lock";
        EXPECT_FALSE(out->Ok);
        EXPECT_EQ(out->Failure, TSaveFailure::InUse);
        // It did wait for the holder before giving up.
        EXPECT_GE(waited, std::chrono::milliseconds(1900));
        EXPECT_EQ(ReadFile(real), FormatResults(Counting()));

        const TSaveStatus later = SaveRun(dir.File(), 0, 1, 2);
        EXPECT_TRUE(later.Ok) << later.Step << ": " << std::strerror(later.Error);
        EXPECT_EQ(ReadFile(real), FormatResults(AfterOneSave(Counting())));
        EXPECT_EQ(KindAt(dir.File()), c.ThroughLink ? 'l' : 'f');
    }
}

TEST(ResultsPaths, TemporaryFileIsGoneAfterASaveAndAfterAFailedOne)
{
    // Both a save and a failed save leave nothing but the results file behind.
    TScratchDir dir;
    ASSERT_TRUE(SaveRun(dir.File(), 0, 1, 2).Ok);
    ASSERT_TRUE(SaveRun(dir.File(), 0, 1, 2).Ok);
    EXPECT_EQ(LoadResults(dir.File()), MergeRun(AfterOneSave({}), 0, 1, 2));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"Rezult.rzt"});

    const std::string old = ReadFile(dir.File());
    TShared<TChildOutcome> out;
    const int code = RunInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{10, 10};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const TSaveStatus s = SaveRun(dir.File(), 0, 1, 2);
        out->Ok = s.Ok;
        out->Error = s.Error;
        return 0;
    });
    ASSERT_EQ(code, 0);
    EXPECT_FALSE(out->Ok);
    EXPECT_EQ(out->Error, EFBIG) << std::strerror(out->Error);
    EXPECT_EQ(ReadFile(dir.File()), old);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"Rezult.rzt"});
}
