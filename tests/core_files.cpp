// The one folder lock that the save and the journal's turns both take: what
// waits for what. Locks on separate opens of a file meet in one process too,
// so each case holds one and asks for another.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

#include "core_support.h"
#include "core/files/privatefolder.h"

using namespace velarin;
using namespace velarin::testing;

namespace {

using TMode = TFolderLock::TMode;

TEST(FolderLock, APurposeWaitsOnlyForItsOwnAndSharedTurnsShare)
{
    struct TCase {
        const char* Name;
        const char* HeldFor;   // "" is the save's lock
        TMode Held;
        const char* AskedFor;
        TMode Asked;
        bool Given;
    };
    const TCase cases[] = {
        {"a save under way, the journal's turn", "", TMode::Alone, "journal", TMode::Shared, true},
        {"the journal set aside, a save", "journal", TMode::Alone, "", TMode::Alone, true},
        {"a save under way, another save", "", TMode::Alone, "", TMode::Alone, false},
        {"a journal opening, another opening", "journal", TMode::Shared, "journal", TMode::Shared, true},
        {"a journal opening, setting aside", "journal", TMode::Shared, "journal", TMode::Alone, false},
        {"setting aside, a journal opening", "journal", TMode::Alone, "journal", TMode::Shared, false},
    };
    TScratchDir dir;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TFolderLock held(dir.Path, c.HeldFor, c.Held, 0);
        ASSERT_TRUE(held.Held()) << held.Error();
        const TFolderLock asked(dir.Path, c.AskedFor, c.Asked, 0);
        EXPECT_EQ(asked.Held(), c.Given);
        EXPECT_EQ(asked.TimedOut(), !c.Given);
    }
    // The save's lock is the file tests and other copies know by SaveLockPath.
    const int other = ::open(SaveLockPath(dir.Path).c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(TFolderLock(dir.Path, "", TMode::Shared, 0).TimedOut());
    ::close(other);
}

TEST(FolderLock, ComesWhenTheHolderLetsGoWithinTheWaitAndNeverAfterIt)
{
    TScratchDir dir;
    std::optional<TFolderLock> held;
    held.emplace(dir.Path, "journal", TMode::Alone, 0);
    ASSERT_TRUE(held->Held());
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        held.reset();
    });
    std::optional<TFolderLock> waited;
    waited.emplace(dir.Path, "journal", TMode::Alone, 10000);
    letGo.join();
    EXPECT_TRUE(waited->Held()) << waited->Error();

    // One given up on at the end of its wait is not taken later behind the
    // caller's back: once the holder lets go, the lock is free.
    {
        const TFolderLock late(dir.Path, "journal", TMode::Alone, 20);
        EXPECT_TRUE(late.TimedOut());
    }
    waited.reset();
    EXPECT_TRUE(TFolderLock(dir.Path, "journal", TMode::Alone, 0).Held());
}

TEST(FolderLock, AFolderThatCannotBeLookedAtHasNoLockToTake)
{
    TScratchDir dir;
    const TFolderLock lock(dir.File("missing"), "journal", TMode::Alone, 10000);
    EXPECT_FALSE(lock.Held());
    EXPECT_FALSE(lock.TimedOut());
    EXPECT_EQ(lock.Error(), ENOENT);
}

} // namespace
