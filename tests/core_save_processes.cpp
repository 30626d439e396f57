// Saves under stress from other processes: a saver killed at random moments, and
// several savers at once, each to a plain file and through a symbolic link. Both need real processes, so the children are forks.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <random>

#include "core_support.h"
#include "core/results/results.h"

using namespace velarin;
using namespace velarin::testing;

namespace {

// The i-th save of the killed saver; its cards count tells the saves apart.
struct TNthRun {
    int Kind;
    std::int32_t Hits, Cards;
};
TNthRun NthRun(std::int64_t i) { return {static_cast<int>(i % 6), 1, static_cast<std::int32_t>(i + 1)}; }

pid_t ForkSaver(const std::string& path, std::int64_t first)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (std::int64_t i = first;; ++i) {
            const TNthRun run = NthRun(i);
            if (!SaveRun(path, run.Kind, run.Hits, run.Cards).Ok)
                ::_exit(1);
        }
    }
    return pid;
}

// Where the savers save and where the bytes really are: the same file, or a
// link beside the program to a file in a folder of its own.
struct TLayout {
    const char* Name;
    bool ThroughLink;
};
constexpr TLayout Layouts[] = {{"plain file", false}, {"through a link", true}};

struct TPlace {
    std::string Path;     // what the savers are given
    std::string Real;     // the file that holds the table
    std::string Folder;   // where the temporary files go
};

TPlace Prepare(const TScratchDir& dir, const TLayout& layout)
{
    if (!layout.ThroughLink)
        return {dir.File(), dir.File(), dir.Path};
    ::mkdir(dir.File("data").c_str(), 0755);
    EXPECT_EQ(::symlink("data/real.rzt", dir.File().c_str()), 0);
    return {dir.File(), dir.File("data/real.rzt"), dir.File("data")};
}

std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool StillALink(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

TEST(SaveUnderStress, KilledSaverLeavesACompleteTableOfSomeSave)
{
    for (const TLayout& layout : Layouts) {
        SCOPED_TRACE(layout.Name);
        TScratchDir dir;
        const TPlace place = Prepare(dir, layout);
        const std::string path = place.Path;
        const std::string real = place.Real;
        const std::string fileName = real.substr(real.rfind('/') + 1);
        std::mt19937 random(20261216);
        std::uniform_int_distribution<int> delayUs(0, 40000);   // a synced save takes milliseconds

        std::int64_t saves = 0;   // saves the file is known to hold
        TResultsTable state{};    // the table after `saves` saves
        int leftovers = 0;
        for (int kill = 0; kill < 300; ++kill) {
            const pid_t pid = ForkSaver(path, saves);
            ASSERT_GT(pid, 0);
            ::usleep(static_cast<useconds_t>(delayUs(random)));
            ::kill(pid, SIGKILL);
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFSIGNALED(status)) << "the saver stopped by itself: a save failed";

            const bool exists = std::filesystem::exists(real);
            const std::string bytes = ReadFile(real);
            const TResultsTable found = ParseResults(bytes);
            // The last save's cards count is the number of saves the file claims to hold.
            std::int64_t claimed = 0;
            for (int k = 0; k < 6; ++k)
                claimed = std::max<std::int64_t>(claimed, found[Slot(k, LastCards)]);
            ASSERT_GE(claimed, saves) << "kill " << kill << ": the file went back to \"" << bytes << "\"";
            while (saves < claimed) {
                const TNthRun run = NthRun(saves++);
                state = MergeRun(state, run.Kind, run.Hits, run.Cards);
            }
            // Whole saves only: exactly the bytes after the last of them, or no file at all.
            if (saves == 0)
                ASSERT_FALSE(exists) << "kill " << kill << ": a file before any save: \"" << bytes << "\"";
            else
                ASSERT_EQ(bytes, FormatResults(state)) << "kill " << kill;
            // At most the one fixed temporary name, from a kill between naming and renaming.
            const std::vector<std::string> names = NamesIn(place.Folder);
            for (const std::string& name : names)
                ASSERT_TRUE(name == fileName || name == "." + fileName + ".tmp") << name;
            leftovers += static_cast<int>(names.size()) - (exists ? 1 : 0);
            if (layout.ThroughLink) {
                ASSERT_TRUE(StillALink(path)) << "kill " << kill;
            }
        }
        // The next save clears what a killed one left.
        ASSERT_TRUE(SaveRun(path, 0, 1, 1).Ok);
        EXPECT_EQ(NamesIn(place.Folder), std::vector<std::string>{fileName});
        EXPECT_GT(saves, 0) << "no save finished between the kills";
        RecordProperty(std::string("saves, ") + layout.Name, static_cast<int>(saves));
        RecordProperty(std::string("names left beside the file, ") + layout.Name, leftovers);
    }
}

TEST(SaveUnderStress, ConcurrentSaversLoseNoRun)
{
    constexpr int Processes = 4;
    constexpr int RunsEach = 120;
    auto runOf = [](int p, int j) {
        const std::int32_t hits = 1 + j % 3;
        return TNthRun{(p + j) % 6, hits, hits + p};
    };

    for (const TLayout& layout : Layouts) {
        SCOPED_TRACE(layout.Name);
        TScratchDir dir;
        const TPlace place = Prepare(dir, layout);
        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        std::vector<pid_t> children;
        for (int p = 0; p < Processes; ++p) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ::close(gate[1]);
                char c;
                while (::read(gate[0], &c, 1) < 0 && errno == EINTR) {
                }
                for (int j = 0; j < RunsEach; ++j) {
                    const TNthRun run = runOf(p, j);
                    if (!SaveRun(place.Path, run.Kind, run.Hits, run.Cards).Ok)
                        ::_exit(1);
                }
                ::_exit(0);
            }
            children.push_back(pid);
        }
        ::close(gate[0]);
        ::close(gate[1]);   // all start together
        for (const pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }

        std::array<std::int64_t, 6> hits{}, cards{};
        for (int p = 0; p < Processes; ++p)
            for (int j = 0; j < RunsEach; ++j) {
                const TNthRun run = runOf(p, j);
                hits[run.Kind] += run.Hits;
                cards[run.Kind] += run.Cards;
            }
        const TResultsTable table = LoadResults(place.Path);
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(table[Slot(k, TotalHits)], hits[k]);
            EXPECT_EQ(table[Slot(k, TotalCards)], cards[k]);
            EXPECT_GE(table[Slot(k, LastHits)], 1);
        }
        EXPECT_EQ(NamesIn(place.Folder), std::vector<std::string>{place.Real.substr(place.Real.rfind('/') + 1)});
        if (layout.ThroughLink) {
            EXPECT_TRUE(StillALink(place.Path));
        }
    }
}
