// The results file: lenient reading, the exact bytes written, the merge of a run,
// and saves that refuse or fail without harming what is already on disk.
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <sys/file.h>
#include <sys/resource.h>

#include "core_support.h"
#include "core/results/results.h"

using namespace velarin;
using namespace velarin::testing;

namespace {

// The first values of a table; every slot after them is 0.
TResultsTable Leading(std::vector<std::int32_t> values)
{
    // The braces zero every slot before the copy, which is what makes the rest of the table 0.
    // std::copy checks no bound, so a caller must pass no more values than the table has slots.
    TResultsTable t{};
    std::copy(values.begin(), values.end(), t.begin());
    return t;
}

// Slot i holds 100 + i, so every slot differs from the others and from 0. A slot that is shifted,
// swapped, dropped or cleared therefore shows up in a plain comparison of tables.
TResultsTable Counting()
{
    TResultsTable t{};
    for (int i = 0; i < ResultSlots; ++i)
        t[i] = 100 + i;
    return t;
}

// Each zero brings its own trailing space, as in the written format, so the result can be joined
// to other numbers on either side without adding a separator.
std::string Zeros(int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += "0 ";
    return s;
}

// What the child reports to the parent. It lies in shared memory, so it holds only plain values: a
// std::string could keep its text on the child's own heap, which the parent cannot see.
struct TChildSave {
    bool Ran = false;   // false: the child could not give up root's rights
    bool Ok = false;
    int Error = 0;
    char Step[32] = {};
    TResultsTable Loaded{};
};

// Loads and then saves in a child without root's rights; the outcome comes back
// through shared memory.
TChildSave SaveAsNobody(const std::string& path, int kind, std::int32_t hits, std::int32_t cards)
{
    TShared<TChildSave> shared;
    // The final true asks for the child to give up root's rights. Only the child runs the lambda,
    // and the parent sees nothing of it but the exit code and the shared block.
    const int code = RunInChild(
        [&] {
            // Loading comes before the save, so Loaded shows the file as the child found it and
            // not the merged result.
            shared->Loaded = LoadResults(path);
            const TSaveStatus s = SaveRun(path, kind, hits, cards);
            shared->Ok = s.Ok;
            shared->Error = s.Error;
            // At most 31 characters are copied into the 32 bytes. The last byte keeps its initial
            // zero, so even a longer step name ends up terminated.
            std::strncpy(shared->Step, s.Step.c_str(), sizeof shared->Step - 1);
            return 0;
        },
        true);
    // The default result has Ran false, which the callers take as a reason to skip the test
    // instead of failing it.
    if (code == ChildCouldNotDropRights)
        return {};
    // This is EXPECT and not ASSERT because gtest's fatal assertions return without a value and so
    // do not compile in a function that returns one.
    EXPECT_EQ(code, 0);
    shared->Ran = true;
    return *shared;
}

} // namespace

TEST(ResultsReading, TokensAreReadLenientlyAndStopAtTheFirstBadOne)
{
    // The numbers 100 to 123, the same as Counting(), but with line breaks in place of spaces.
    std::string twentyFourLines;
    for (int i = 0; i < 24; ++i)
        twentyFourLines += std::to_string(100 + i) + "\n";
    // One number too many: 124 has no slot, so the expected table is still Counting().
    std::string twentyFiveNumbers;
    for (int i = 0; i < 25; ++i)
        twentyFiveNumbers += std::to_string(100 + i) + " ";

    struct TCase {
        const char* Name;
        std::string Text;
        TResultsTable Expected;
    };
    // Numbers before the first bad token stay and everything from it on is lost: "4 8 x 9" gives
    // 4, 8 and then zeros. The longest 32-bit number, -2147483648, has eleven characters, so a
    // token of twelve ends the reading even when its value would be 7. A byte-order mark is
    // skipped only as the very first bytes; anywhere else it makes its token bad.
    const TCase cases[] = {
        {"empty", "", {}},
        {"only whitespace", " \t\r\n ", {}},
        {"short file", "5 10", Leading({5, 10})},
        {"one-digit last number with no blank after it", "5 1", Leading({5, 1})},
        {"letter among numbers", "4 8 x 9", Leading({4, 8})},
        {"digits run into letters", "4 8 9x 7", Leading({4, 8})},
        {"plus and minus signs", "+5 -3 +0 -0", Leading({5, -3, 0, 0})},
        {"sign without digits", "1 - 2", Leading({1})},
        {"two signs", "1 +-2 3", Leading({1})},
        {"sign after digits", "1 2- 3", Leading({1})},
        {"leading zeros", "007 -0012", Leading({7, -12})},
        {"eleven characters with leading zeros", "00000000007 -0000000012", Leading({7, -12})},
        {"twelve characters are more than any 32-bit number", "1 000000000007 2", Leading({1})},
        {"endless token", "1 " + std::string(100000, '7'), Leading({1})},
        {"tabs, CR and LF", "\t1\r\n2\n\n\t 3\r", Leading({1, 2, 3})},
        {"comma joins two numbers into one bad token", "1,2 3", {}},
        {"decimal point", "1 2.5 3", Leading({1})},
        {"hexadecimal", "0x10 1", {}},
        {"NUL inside a token", std::string("1 2\0 3", 6), Leading({1})},
        {"non-ASCII digit", "1 \xd9\xa1 2", Leading({1})},
        {"32-bit limits", "2147483647 -2147483648", Leading({INT32_MAX, INT32_MIN})},
        {"just above the limit", "1 2147483648 5", Leading({1})},
        {"just below the limit", "1 -2147483649 5", Leading({1})},
        {"far out of range", "3 99999999999999999999999 5", Leading({3})},
        {"24 numbers on 24 lines", twentyFourLines, Counting()},
        {"more than 24 numbers", twentyFiveNumbers, Counting()},
        {"bad token after the 24th", FormatResults(Counting()) + "junk", Counting()},
        {"byte-order mark before the first number", "\xEF\xBB\xBF" "5 10", Leading({5, 10})},
        {"byte-order mark and a line break", "\xEF\xBB\xBF\r\n5 10", Leading({5, 10})},
        {"byte-order mark alone", "\xEF\xBB\xBF", {}},
        {"half a byte-order mark", "\xEF\xBB" "5 10", {}},
        {"byte-order mark after a space", " \xEF\xBB\xBF" "5 10", {}},
        {"byte-order mark later in the file", "1 \xEF\xBB\xBF" "2", Leading({1})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ParseResults(c.Text), c.Expected);
        // A file arrives in chunks that may end anywhere, even inside a number.
        TResultsScanner scanner;
        // Chunks of one byte put a boundary at every possible place, also between a sign and its
        // digits or inside a byte-order mark. The view points at the loop's own copy of the
        // character, so the scanner has to remember a half-read token by itself.
        for (const char ch : c.Text)
            if (!scanner.Feed(std::string_view(&ch, 1)))
                break;
        // Finish has to settle a number still open at the end of the text: in "5 1" no blank ever
        // comes to complete the 1.
        EXPECT_EQ(scanner.Finish(), c.Expected);
    }
}

TEST(ResultsReading, ScannerWantsNoMoreAfterThe24thNumberOrABadToken)
{
    // What lets a file of any size be read in a few bytes.
    TResultsScanner full;
    // The 24th number is completed by the space after it, so Feed answers false although the same
    // chunk goes on. Neither the rest of that chunk nor a further one may change the table.
    EXPECT_FALSE(full.Feed(FormatResults(Counting()) + "1 2 3"));
    EXPECT_FALSE(full.Feed("4 "));
    EXPECT_EQ(full.Finish(), Counting());

    TResultsScanner endless;
    // Eleven characters could still be a number with leading zeros, so the scanner asks for more
    // although these digits are out of range. The twelfth, fed next, rules the token out by length
    // alone, without waiting for its end.
    EXPECT_TRUE(endless.Feed("5 77777777777"));
    EXPECT_FALSE(endless.Feed("7"));
    EXPECT_EQ(endless.Finish(), Leading({5}));

    // A megabyte of blanks is neither a number nor a bad token, so the scanner still wants more
    // and keeps the 5 it has.
    TResultsScanner padding;
    EXPECT_TRUE(padding.Feed("5 " + std::string(1 << 20, ' ')));
    EXPECT_EQ(padding.Finish(), Leading({5}));
}

TEST(ResultsWriting, BytesAreEachNumberFollowedByOneSpace)
{
    struct TCase {
        const char* Name;
        TResultsTable Table;
        std::string Bytes;
    };
    // Each exercise has four slots in a row: hits and cards of the last run, then total hits and
    // total cards. The digits run is kind 3 and so starts at slot 3 * 4 = 12; being the first run,
    // its totals equal the run itself.
    const TCase cases[] = {
        {"fresh table", {}, Zeros(24)},
        {"one digits run 7 of 10", [] { auto t = TResultsTable{}; t[12] = 7; t[13] = 10; t[14] = 7; t[15] = 10; return t; }(),
         Zeros(12) + "7 10 7 10 " + Zeros(8)},
        {"negative and limit values", Leading({-5, INT32_MIN, INT32_MAX}), "-5 -2147483648 2147483647 " + Zeros(21)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FormatResults(c.Table), c.Bytes);
        // Reading the bytes back must give the same table, so the writer can produce nothing that
        // the lenient reader would stop at, the 32-bit limits included.
        EXPECT_EQ(ParseResults(c.Bytes), c.Table);
    }
    // Twenty zeros and "7 10 7 10 ": 40 + 10 characters.
    EXPECT_EQ(FormatResults(cases[1].Table).size(), 50u);
}

TEST(ResultsFile, LoadingGivesZerosForWhateverCannotBeRead)
{
    TScratchDir dir;
    WriteFile(dir.File("regular"), "1 2 3 ");
    ::mkdir(dir.File("Rezult.rzt").c_str(), 0755);
    ::mkfifo(dir.File("pipe").c_str(), 0644);

    struct TCase {
        const char* Name;
        std::string Path;
        // The errno expected from ReadResultsFile. It is 0 when there is simply no file yet,
        // because a first start is not a fault, though the table is all zeros in either case.
        int Error;
    };
    // A missing file and a missing directory both count as no results yet, while a path that leads
    // through a regular file is an error. The pipe has no writer: opening it in the ordinary
    // blocking way would hang the test instead of giving EINVAL.
    const TCase cases[] = {
        {"missing file", dir.File("absent"), 0},
        {"directory at the path", dir.File("Rezult.rzt"), EISDIR},
        {"named pipe at the path", dir.File("pipe"), EINVAL},
        {"device at the path", "/dev/null", EINVAL},
        // A regular file by its type whose reading fails.
        {"file that gives an I/O error when read", "/proc/self/mem", EIO},
        {"parent is a regular file", dir.File("regular") + "/Rezult.rzt", ENOTDIR},
        {"missing directory", dir.File("nowhere") + "/Rezult.rzt", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(LoadResults(c.Path), TResultsTable{});
        // The table starts out full, so a read that fails without clearing its argument is caught.
        // LoadResults gives the same zeros but does not pass on the reason.
        TResultsTable table = Counting();
        EXPECT_EQ(ReadResultsFile(c.Path, table), c.Error);
        EXPECT_EQ(table, TResultsTable{});
    }
}

TEST(ResultsFile, SavesMergeRunsAndRewriteTheOneLineForm)
{
    std::string manyLines;
    for (int i = 0; i < 24; ++i)
        manyLines += std::to_string(100 + i) + "\r\n";

    struct TCase {
        const char* Name;
        const char* Before;   // nullptr: no file
        int Kind;
        std::int32_t Hits, Cards;
        TResultsTable After;
    };
    // Colours is kind 2, slots 8 to 11. The last run's pair, 108 and 109, is replaced by 3 and 9,
    // while the totals grow from 110 to 113 and from 111 to 120.
    TResultsTable merged = Counting();
    merged[8] = 3, merged[9] = 9, merged[10] = 110 + 3, merged[11] = 111 + 9;
    // The last run is overwritten and the totals are added to: 3 of 5 on top of "1 2 1 2" gives 3
    // 5, then 1 + 3 = 4 and 2 + 5 = 7. In the short file, slots 0 and 1 keep 5 and 10, since kind
    // 1 touches only slots 4 to 7.
    const TCase cases[] = {
        {"no file, black-and-white 1 of 2", nullptr, 0, 1, 2, Leading({1, 2, 1, 2})},
        {"then black-and-white 3 of 5", "1 2 1 2 ", 0, 3, 5, Leading({3, 5, 4, 7})},
        {"short file is completed with zeros", "5 10", 1, 1, 1, Leading({5, 10, 0, 0, 1, 1, 1, 1})},
        {"lines and CRs, colours 3 of 9", manyLines.c_str(), 2, 3, 9, merged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TScratchDir dir;
        if (c.Before)
            WriteFile(dir.File(), c.Before);
        const TSaveStatus s = SaveRun(dir.File(), c.Kind, c.Hits, c.Cards);
        EXPECT_TRUE(s.Ok) << s.Step << ": " << std::strerror(s.Error);
        EXPECT_EQ(ReadFile(dir.File()), FormatResults(c.After));
        // The results file must be alone in its folder afterwards; anything a save creates there
        // on the way has to be gone.
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"Rezult.rzt"});
    }
}

// A file of a later release (more exercises, more numbers, further lines)
// read by this one: the 24 slots are rewritten in this format and whatever
// follows the 24th number is written back after them byte for byte (blanks
// alone hold nothing: the one-line form).
TEST(ResultsFile, SaveKeepsWhatFollowsThe24thNumberAsItWas)
{
    const std::string ones = [] {
        std::string s;
        for (int i = 0; i < 24; ++i)
            s += "1 ";
        return s;
    }();
    TResultsTable merged;   // emotions 2 of 4 merged into 24 ones
    merged.fill(1);
    merged[20] = 2, merged[21] = 4, merged[22] = 3, merged[23] = 5;
    // One character more than a save carries over, the smallest tail that must make it set the old
    // file aside.
    const std::string tooLong(TResultsScanner::MaxTail + 1, '7');
    struct TCase {
        const char* Name;
        std::string Before;
        std::string Tail;   // after the 24 numbers the save writes
        bool Kept;          // the old file kept aside
    };
    // A tail over the limit is left out of the new file, and the whole old file is kept under
    // another name. Zero bytes count as nothing to keep, so twice the limit of them leaves neither
    // a tail nor a copy.
    const TCase cases[] = {
        {"28 numbers", ones + "5 6 7 8 ", "5 6 7 8 ", false},
        {"24 numbers and a text line", ones + "\n# seventh exercise\n", "\n# seventh exercise\n", false},
        {"24 numbers and a blank line", ones + "\n\n", "", false},   // nothing in it to keep
        {"24 numbers, a blank line and a text line", ones + "\r\n\r\nx\r\n", "\r\n\r\nx\r\n", false},
        {"27 numbers, no space at the end", ones + "9 9 9", "9 9 9", false},
        {"the 24th number ends the file", ones.substr(0, ones.size() - 1), "", false},
        {"tabs and a word after the 24th number", ones + "\tx  -0 ", "\tx  -0 ", false},
        {"more after it than is kept", ones + tooLong, "", true},
        {"more zero bytes after it than is kept (a crash's)", ones + std::string(TResultsScanner::MaxTail * 2, '\0'),
         "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TScratchDir dir;
        WriteFile(dir.File(), c.Before);
        const TSaveStatus s = SaveRun(dir.File(), ekEmotions, 2, 4);
        ASSERT_TRUE(s.Ok) << s.Step << ": " << std::strerror(s.Error);
        EXPECT_EQ(ReadFile(dir.File()), FormatResults(merged) + c.Tail);
        EXPECT_EQ(!s.KeptAs.empty(), c.Kept);
        if (c.Kept) {
            EXPECT_EQ(ReadFile(s.KeptAs), c.Before);
        }
        EXPECT_EQ(dir.Names().size(), c.Kept ? 2u : 1u);
        // The next save keeps it once more, no second space, no second copy.
        const TSaveStatus again = SaveRun(dir.File(), ekEmotions, 2, 4);
        ASSERT_TRUE(again.Ok);
        // The same run saved again changes only the totals: 3 + 2 = 5 hits and 5 + 4 = 9 cards.
        // Slots 20 and 21 already hold 2 and 4.
        merged[22] += 2, merged[23] += 4;
        EXPECT_EQ(ReadFile(dir.File()), FormatResults(merged) + c.Tail);
        // The first save has already left out a tail that was too long, so the second finds
        // nothing over the limit and makes no copy.
        EXPECT_TRUE(again.KeptAs.empty());
        // The merged table is shared by all cases, so the second run is taken out again before the
        // next one.
        merged[22] -= 2, merged[23] -= 4;
    }
}

TEST(ResultsFile, TotalsSaturateAtTheLimitsInsteadOfWrapping)
{
    struct TCase {
        std::int32_t Total, Add, Expected;
    };
    // Both ends are covered: INT32_MAX - 1 plus 5 stays at INT32_MAX, and INT32_MIN + 1 minus 5
    // stays at INT32_MIN. The last two rows show that ordinary sums, also across signs, are left
    // alone.
    const TCase cases[] = {
        {INT32_MAX - 1, 5, INT32_MAX},
        {INT32_MAX, 1, INT32_MAX},
        {INT32_MIN + 1, -5, INT32_MIN},
        {-10, 3, -7},
        {1000, 234, 1234},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Total);
        EXPECT_EQ(SaturatingAdd(c.Total, c.Add), c.Expected);
        TScratchDir dir;
        // The same sum is then taken through a file: both totals start at the same value and the
        // run adds the same amount as hits and as cards, so both have to stop at the same limit.
        TResultsTable before{};
        before[Slot(4, TotalHits)] = c.Total;
        before[Slot(4, TotalCards)] = c.Total;
        WriteFile(dir.File(), FormatResults(before));
        ASSERT_TRUE(SaveRun(dir.File(), 4, c.Add, c.Add).Ok);
        const TResultsTable after = LoadResults(dir.File());
        EXPECT_EQ(after[Slot(4, TotalHits)], c.Expected);
        EXPECT_EQ(after[Slot(4, TotalCards)], c.Expected);
    }
}

TEST(ResultsFile, SaveKeepsTheOldModeOrUsesTheUmaskForANewFile)
{
    struct TCase {
        const char* Name;
        int OldMode;   // -1: no file yet
        mode_t Umask;
        mode_t Expected;
    };
    // A new file gets 0666 less the umask: 0644 under 022 and 0600 under 077. The 0664 case tells
    // the old mode from a fresh one, since a file newly made under umask 022 would lose the
    // group's write bit.
    const TCase cases[] = {
        {"new file, umask 022", -1, 022, 0644},
        {"new file, umask 077", -1, 077, 0600},
        {"owner-only file stays owner-only", 0600, 022, 0600},
        {"group-writable file stays so", 0664, 022, 0664},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TScratchDir dir;
        if (c.OldMode >= 0) {
            WriteFile(dir.File(), "1 2 1 2 ");
            ::chmod(dir.File().c_str(), static_cast<mode_t>(c.OldMode));
        }
        // The umask belongs to the whole process, so it is changed only around the save and put
        // back before any assertion can leave the test.
        const mode_t previous = ::umask(c.Umask);
        const TSaveStatus s = SaveRun(dir.File(), 0, 1, 1);
        ::umask(previous);
        ASSERT_TRUE(s.Ok);
        EXPECT_EQ(ModeOf(dir.File()), c.Expected);
    }
}

TEST(ResultsFile, SaveByRootKeepsTheOwnerOfTheFile)
{
    // The file is replaced, not rewritten: without care a run saved by root would
    // leave the user a file they can no longer write.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another owner";
    TScratchDir dir;
    WriteFile(dir.File(), "1 2 1 2 ");
    ASSERT_EQ(::chown(dir.File().c_str(), 65534, 65534), 0);
    ::chmod(dir.File().c_str(), 0640);
    ASSERT_TRUE(SaveRun(dir.File(), 0, 1, 1).Ok);
    struct stat st {};
    ASSERT_EQ(::stat(dir.File().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    // The mask drops the file-type bits that st_mode also carries and leaves the permission bits,
    // with set-id and sticky.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(LoadResults(dir.File()), Leading({1, 1, 2, 3}));
}

TEST(ResultsFile, RefusedSavesReportTheStepAndLeaveEverythingAsItWas)
{
    struct TCase {
        const char* Name;
        std::function<std::string(TScratchDir&)> Prepare;   // returns the path to save to
        int Kind;
        int Error;
        const char* Step;
    };
    // A missing directory loads as zeros without an error, but a save into it has to fail with
    // ENOENT because there is nowhere to put the file. Kinds 6 and -1 lie just outside the valid 0
    // to 5, six exercises of four slots each.
    const TCase cases[] = {
        {"directory at the path",
         [](TScratchDir& d) { ::mkdir(d.File().c_str(), 0755); return d.File(); }, 0, EISDIR, "read"},
        // A regular file by its type that fails when read: never replace totals
        // that could not be seen.
        {"link to a file that gives an I/O error when read",
         [](TScratchDir& d) { ::symlink("/proc/self/mem", d.File().c_str()); return d.File(); }, 0, EIO, "read"},
        {"parent is a regular file",
         [](TScratchDir& d) { WriteFile(d.File("plain"), "x"); return d.File("plain") + "/Rezult.rzt"; }, 0, ENOTDIR,
         "open directory"},
        {"missing directory", [](TScratchDir& d) { return d.File("nowhere") + "/Rezult.rzt"; }, 0, ENOENT,
         "open directory"},
        {"kind out of range", [](TScratchDir& d) { WriteFile(d.File(), "1 2 1 2 "); return d.File(); }, 6, EINVAL,
         "kind"},
        {"negative kind", [](TScratchDir& d) { WriteFile(d.File(), "1 2 1 2 "); return d.File(); }, -1, EINVAL,
         "kind"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TScratchDir dir;
        const std::string path = c.Prepare(dir);
        // Names and bytes are taken after Prepare, so they describe the folder just as the save
        // finds it. The comparison below then also catches a temporary left behind.
        const auto namesBefore = dir.Names();
        const std::string bytesBefore = ReadFile(dir.File());
        const TSaveStatus s = SaveRun(path, c.Kind, 1, 2);
        EXPECT_FALSE(s.Ok);
        EXPECT_EQ(s.Error, c.Error) << std::strerror(s.Error);
        EXPECT_EQ(s.Step, c.Step);
        EXPECT_EQ(dir.Names(), namesBefore);
        EXPECT_EQ(ReadFile(dir.File()), bytesBefore);
    }
}

TEST(ResultsFile, UnreadableFileIsNeverOverwritten)
{
    // Without this refusal the save would read zeros and replace every total with them.
    TScratchDir dir;
    const std::string old = FormatResults(Counting());
    WriteFile(dir.File(), old);
    ::chmod(dir.File().c_str(), 0200);
    ::chmod(dir.Path.c_str(), 0777);   // the save could otherwise create and rename freely

    // Mode 0200 gives nobody the read bit, but root would read the file all the same, so the save
    // has to run in a child without root's rights.
    const TChildSave child = SaveAsNobody(dir.File(), 0, 1, 2);
    if (!child.Ran)
        GTEST_SKIP() << "root could not switch to uid 65534 here, and root reads any file";
    EXPECT_EQ(child.Loaded, TResultsTable{});
    EXPECT_FALSE(child.Ok);
    EXPECT_EQ(child.Error, EACCES) << std::strerror(child.Error);
    EXPECT_STREQ(child.Step, "read");
    EXPECT_EQ(ReadFile(dir.File()), old);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"Rezult.rzt"});
}

TEST(ResultsFile, ReadOnlyDirectoryFailsTheSaveAndKeepsTheFile)
{
    struct TCase {
        const char* Name;
        bool FileExists;
        bool ThroughLink;   // the link's folder is writable, its target's is not
    };
    // In the link case the folder holding the link is open to everyone. A save that made its
    // temporary beside the link would get past "create", so failing there shows that it works in
    // the target's folder.
    for (const TCase c : {TCase{"existing file", true, false}, TCase{"no file yet", false, false},
                          TCase{"link into a read-only folder", true, true}}) {
        SCOPED_TRACE(c.Name);
        TScratchDir dir;
        std::string real = dir.File();
        std::string folder = dir.Path;
        if (c.ThroughLink) {
            ASSERT_EQ(::mkdir(dir.File("data").c_str(), 0755), 0);
            // A relative target is resolved from the folder of the link, so this leads to
            // data/real.rzt under the scratch folder. The target need not exist yet and is written
            // further down.
            ASSERT_EQ(::symlink("data/real.rzt", dir.File().c_str()), 0);
            real = dir.File("data/real.rzt");
            folder = dir.File("data");
            ::chmod(dir.Path.c_str(), 0777);
        }
        const std::string old = FormatResults(Counting());
        // The file has to be written before its folder becomes read-only, since creating it needs
        // write permission on the folder.
        if (c.FileExists) {
            WriteFile(real, old);
            ::chmod(real.c_str(), 0666);   // only the folder stands in the way
        }
        ::chmod(folder.c_str(), 0555);

        const TChildSave child = SaveAsNobody(dir.File(), 3, 7, 10);
        if (!child.Ran)
            GTEST_SKIP() << "root could not switch to uid 65534 here, and root writes any directory";
        EXPECT_EQ(child.Loaded, c.FileExists ? Counting() : TResultsTable{});
        EXPECT_FALSE(child.Ok);
        EXPECT_EQ(child.Error, EACCES) << std::strerror(child.Error);
        EXPECT_STREQ(child.Step, "create");
        if (c.ThroughLink) {
            EXPECT_EQ(dir.Names(), (std::vector<std::string>{"Rezult.rzt", "data"}));
            // The path must still be the link itself and not a regular file put in its place.
            EXPECT_EQ(std::filesystem::read_symlink(dir.File()), "data/real.rzt");
        } else {
            EXPECT_EQ(dir.Names(), c.FileExists ? std::vector<std::string>{"Rezult.rzt"} : std::vector<std::string>{});
        }
        if (c.FileExists) {
            EXPECT_EQ(ReadFile(real), old);
        }
    }
}

TEST(ResultsFile, FileTheUserCannotWriteIsNotReplaced)
{
    // The directory is open to everyone, so only the file's own permission
    // stands between the save and a replacement of the file.
    struct TCase {
        const char* Name;
        mode_t Mode;
    };
    // When root runs the test, the child is neither owner nor group of the file, and neither mode
    // lets others write. Both let others read, so the child loads the full table and is stopped
    // only when it wants to save.
    for (const TCase c : {TCase{"write-protected file", 0444}, TCase{"another user's file", 0644}}) {
        SCOPED_TRACE(c.Name);
        TScratchDir dir;
        const std::string old = FormatResults(Counting());
        WriteFile(dir.File(), old);
        ::chmod(dir.File().c_str(), c.Mode);
        ::chmod(dir.Path.c_str(), 0777);

        const TChildSave child = SaveAsNobody(dir.File(), 3, 7, 10);
        if (!child.Ran)
            GTEST_SKIP() << "root could not switch to uid 65534 here, and root writes any file";
        EXPECT_EQ(child.Loaded, Counting());
        EXPECT_FALSE(child.Ok);
        EXPECT_EQ(child.Error, EACCES) << std::strerror(child.Error);
        // The step tells this refusal from the neighbouring ones: "read" for a file that cannot be
        // read, "create" for a folder that takes no new file.
        EXPECT_STREQ(child.Step, "write");
        EXPECT_EQ(ReadFile(dir.File()), old);
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"Rezult.rzt"});
        struct stat st {};
        ASSERT_EQ(::stat(dir.File().c_str(), &st), 0);
        // A file replaced by the child would belong to the child's user, so an unchanged owner is
        // further proof that this is still the old file.
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(st.st_mode & 07777, c.Mode);
    }
}

TEST(ResultsFile, WriteFailureLeavesTheOldFileAndNoTemporary)
{
    // A file-size limit makes the write fail part-way, as a full disk would.
    TScratchDir dir;
    const std::string old = FormatResults(Counting());
    WriteFile(dir.File(), old);
    TShared<TChildSave> shared;
    // The limit is set in a child because it would otherwise also stop the test process from
    // writing its own files. Root's rights are kept here, as the limit binds root too.
    const int code = RunInChild([&] {
        // By default SIGXFSZ ends the process. Once it is ignored, the write returns EFBIG and the
        // save can report it.
        std::signal(SIGXFSZ, SIG_IGN);
        // The merged table would take 92 bytes: "1 2 " and then 22 numbers of three digits, each
        // with a space. Ten bytes therefore run out in the middle of the data.
        const rlimit limit{10, 10};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const TSaveStatus s = SaveRun(dir.File(), 0, 1, 2);
        shared->Ok = s.Ok;
        shared->Error = s.Error;
        std::strncpy(shared->Step, s.Step.c_str(), sizeof shared->Step - 1);
        return 0;
    });
    ASSERT_EQ(code, 0);
    EXPECT_FALSE(shared->Ok);
    EXPECT_EQ(shared->Error, EFBIG) << std::strerror(shared->Error);
    EXPECT_STREQ(shared->Step, "write");
    EXPECT_EQ(ReadFile(dir.File()), old);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"Rezult.rzt"});
}

TEST(ResultsFile, FolderSyncFailingAfterTheRenameLeavesASaveThatNamesTheFolder)
{
    // The folder named is the one whose sync failed: a link's target's own.
    struct TCase {
        const char* Name;
        const char* Link;     // the results path is a link to this, or none
        const char* Folder;   // under the scratch folder; "" for itself
        bool Sync;
    };
    const TCase cases[] = {
        {"the file itself", nullptr, "", true},
        {"through a link into another folder", "data/real.rzt", "data", true},
        {"syncing off: nothing to doubt", nullptr, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TScratchDir dir;
        std::string real = dir.File();
        if (c.Link) {
            ASSERT_EQ(::mkdir(dir.File(c.Folder).c_str(), 0755), 0);
            ASSERT_EQ(::symlink(c.Link, dir.File().c_str()), 0);
            real = dir.File(c.Link);
        }
        WriteFile(real, FormatResults(Leading({1, 2, 1, 2})));
        // This has to be alive while SaveRun runs, so it is declared before the save and lasts to
        // the end of the round.
        const TFolderSyncFails fails(EIO);
        TSaveOptions options;
        options.Sync = c.Sync;
        const TSaveStatus s = SaveRun(dir.File(), 0, 3, 5, options);
        // The rename has already put the new totals in place, so the save counts as done and only
        // its lasting through a crash is in doubt. Reporting failure would invite a retry, which
        // would add the run twice: totals of 7 and 12 in place of 4 and 7.
        EXPECT_TRUE(s.Ok);
        if (c.Sync) {
            EXPECT_EQ(s.UnsyncedFolder, *c.Folder ? dir.File(c.Folder) : dir.Path);
            EXPECT_EQ(s.Error, EIO);
            EXPECT_EQ(s.Step, "sync folder");
        } else {
            // With syncing off the folder is never synced, so the prepared failure does not show
            // in the status.
            EXPECT_EQ(s.UnsyncedFolder, "");
        }
        EXPECT_EQ(LoadResults(real), Leading({3, 5, 4, 7}));
        if (c.Link) {
            EXPECT_EQ(std::filesystem::read_symlink(dir.File()), c.Link);
        }
        // The folder of the real file is counted, not that of the link, because that is where a
        // save through the link does its work.
        const auto names = std::filesystem::directory_iterator(std::filesystem::path(real).parent_path());
        EXPECT_EQ(std::distance(names, std::filesystem::directory_iterator()), 1) << "no temporary is left";
    }
}

TEST(ResultsFile, SaveWaitsForTheLockAndMergesWhatTheHolderWrote)
{
    // Another instance is mid-save: it holds the directory's lock and then writes.
    // A save that started meanwhile must wait and build on that instance's file.
    TScratchDir dir;
    WriteFile(dir.File(), FormatResults(Leading({1, 2, 1, 2})));
    // The lock file is found through SaveLockPath, as it must be the very one a save into this
    // folder waits for; a lock on any other file would hold nobody up.
    const int lockFd = ::open(SaveLockPath(dir.Path).c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(lockFd, 0);
    ASSERT_EQ(::flock(lockFd, LOCK_EX), 0);

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(lockFd);   // the lock belongs to the open file, which the child shares
        ::_exit(SaveRun(dir.File(), 0, 3, 5).Ok ? 0 : 1);
    }

    ::usleep(200 * 1000);
    int status = 0;
    // With WNOHANG, 0 means that the child is still running. The pause before gives a save that
    // ignores the lock time to finish and be noticed.
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the save went ahead while the lock was held";
    // The holder's totals are written before its descriptor is closed, so they are in place by the
    // time the child gets the lock.
    WriteFile(dir.File(), FormatResults(Leading({2, 2, 3, 4})));
    ::close(lockFd);

    // This call waits for the child to end. It runs only after the lock is released; any earlier,
    // parent and child would wait for each other for good.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The totals show which file was merged: 3 + 3 = 6 and 4 + 5 = 9 come from the holder's file.
    // Totals read before the wait would have given 4 and 7 and lost the holder's run.
    EXPECT_EQ(LoadResults(dir.File()), Leading({3, 5, 6, 9}));
}
