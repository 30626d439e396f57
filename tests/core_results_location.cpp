// Where the results file goes: beside the executable or in the user's data folder.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "core_support.h"
#include "core/results/results.h"
#include "core/files/privatefolder.h"
#include "core/results/resultslocation.h"

using namespace velarin;
using namespace velarin::testing;

namespace {

// Says how the install folder relates to the folder of the executable. LinkToExecutableDir names
// the same folder through a symbolic link, so comparing the two paths as text would not find them
// equal.
enum class TInstall { Elsewhere, ExecutableDir, LinkToExecutableDir };
// The base the results path must start from. Home and AccountHome lead to the same
// ".local/share/velarin" tail, while XdgDataHome has "velarin" directly below it.
enum class TExpect { Beside, XdgDataHome, Home, AccountHome };

// One row of the decision table. Xdg and Home each have three distinct states: nullptr leaves the
// variable unset, "" sets it to nothing, and "abs" is swapped for a path in the scratch folder,
// which is not known until the case runs.
struct TLocationCase {
    const char* Name;
    bool Writable;          // may the user create files beside the executable
    bool FileThere;
    TInstall Install;
    const char* Xdg;        // "abs" for an absolute folder, else the value; nullptr: unset
    const char* Home;       // likewise
    bool Account;           // the user database knows a home
    TExpect Expect;
};

// The choice as uid 65534 when run by root, whose rights ignore the mode bits.
// Returns the chosen path, or nullopt when root could not switch users.
std::optional<std::string> ChooseAsUser(const TResultsPlaceInputs& in)
{
    // A plain array, because the answer is written in the child and read in the parent: a
    // std::string would keep a long path in the child's own heap.
    struct TPath {
        char Text[4096];
    };
    TShared<TPath> out;
    const int code = RunInChild(
        [&] {
            const TResultsLocation l = ChooseResultsLocation(in);
            // Exit code 1 covers two failures: a path that leaves no room for the final zero (4095
            // characters fit, 4096 do not), and a BesideExecutable flag that disagrees with the
            // path itself.
            if (l.Path.size() >= sizeof out->Text || l.BesideExecutable != (l.Path == ResultsPathIn(in.ExecutableDir)))
                return 1;
            // copy adds no terminator, so reading Text as a C string later relies on the rest of
            // the buffer being zero.
            l.Path.copy(out->Text, l.Path.size());
            return 0;
        },
        true);
    // Must be tested before the check for 0, or an environment that forbids switching users would
    // count as a failed test.
    if (code == ChildCouldNotDropRights)
        return std::nullopt;
    EXPECT_EQ(code, 0);
    return std::string(out->Text);
}

} // namespace

TEST(ResultsLocation, StaysBesideAPortableCopyAndMovesAnInstalledOneToTheDataFolder)
{
    // Rows read as a ladder. A file already there keeps the results beside the executable, even in
    // a read-only or install folder. Otherwise an unwritable folder or the install folder sends
    // them to XDG_DATA_HOME, then HOME, then the account's home, passing over values that are
    // unset, empty or relative. With no base left, the answer is beside the executable again,
    // although that folder is read-only.
    const TLocationCase cases[] = {
        {"build folder", true, false, TInstall::Elsewhere, nullptr, "abs", true, TExpect::Beside},
        {"build folder with a file", true, true, TInstall::Elsewhere, "abs", "abs", true, TExpect::Beside},
        {"read-only folder that holds a file", false, true, TInstall::Elsewhere, "abs", "abs", true, TExpect::Beside},
        {"read-only folder", false, false, TInstall::Elsewhere, "abs", "abs", true, TExpect::XdgDataHome},
        {"install folder, writable (root)", true, false, TInstall::ExecutableDir, nullptr, "abs", true, TExpect::Home},
        {"install folder that holds a file", true, true, TInstall::ExecutableDir, nullptr, "abs", true, TExpect::Beside},
        {"install folder by another path", true, false, TInstall::LinkToExecutableDir, "abs", "abs", true,
         TExpect::XdgDataHome},
        {"XDG_DATA_HOME relative", false, false, TInstall::Elsewhere, "data", "abs", true, TExpect::Home},
        {"XDG_DATA_HOME empty", false, false, TInstall::Elsewhere, "", "abs", true, TExpect::Home},
        {"XDG_DATA_HOME unset", false, false, TInstall::Elsewhere, nullptr, "abs", true, TExpect::Home},
        {"XDG_DATA_HOME set, HOME unset", false, false, TInstall::Elsewhere, "abs", nullptr, true, TExpect::XdgDataHome},
        {"HOME unset", false, false, TInstall::Elsewhere, nullptr, nullptr, true, TExpect::AccountHome},
        {"HOME relative", false, false, TInstall::Elsewhere, nullptr, "home", true, TExpect::AccountHome},
        {"HOME empty", false, false, TInstall::Elsewhere, "", "", true, TExpect::AccountHome},
        {"no home at all", false, false, TInstall::Elsewhere, nullptr, nullptr, false, TExpect::Beside},
    };
    for (const TLocationCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScratchDir root;
        ::chmod(root.Path.c_str(), 0755);
        const std::string bin = root.File("bin"), elsewhere = root.File("install"), link = root.File("link");
        // These three are only names and are never created here, which is what lets the last check
        // of the loop show that choosing makes no folders.
        const std::string xdg = root.File("xdg"), home = root.File("home"), account = root.File("account");
        ASSERT_EQ(::mkdir(bin.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(elsewhere.c_str(), 0755), 0);
        ASSERT_EQ(::symlink(bin.c_str(), link.c_str()), 0);
        // The file has to be written before the mode is set below, since 0555 would refuse a new
        // file to a user other than root.
        if (c.FileThere)
            WriteFile(bin + "/Rezult.rzt", "1 2 ");
        // Writable by the user alone: a folder others may write to is never used.
        if (c.Writable && ::geteuid() == 0) {
            // The choice is made as uid 65534 when root runs the test, so that uid must own the
            // folder for 0755 to let it write.
            ASSERT_EQ(::chown(bin.c_str(), 65534, 65534), 0);
        }
        ::chmod(bin.c_str(), c.Writable ? 0755 : 0555);

        TResultsPlaceInputs in;
        in.ExecutableDir = bin;
        in.InstallDir = c.Install == TInstall::Elsewhere ? elsewhere : c.Install == TInstall::ExecutableDir ? bin : link;
        // A nullptr leaves the optional without a value, while "" becomes a value that is empty,
        // so the unset and empty rows really test different inputs.
        if (c.Xdg)
            in.XdgDataHome = std::string(c.Xdg) == "abs" ? xdg : c.Xdg;
        if (c.Home)
            in.Home = std::string(c.Home) == "abs" ? home : c.Home;
        // An empty string stands for a user database that knows no home.
        in.AccountHome = c.Account ? account : "";

        const std::string expected = c.Expect == TExpect::Beside        ? bin + "/Rezult.rzt"
                                     : c.Expect == TExpect::XdgDataHome ? xdg + "/velarin/Rezult.rzt"
                                     : c.Expect == TExpect::Home        ? home + "/.local/share/velarin/Rezult.rzt"
                                                                        : account + "/.local/share/velarin/Rezult.rzt";
        const std::optional<std::string> chosen = ChooseAsUser(in);
        // The skip leaves the whole test, not just this case, so the remaining rows are not tried
        // either.
        if (!chosen)
            GTEST_SKIP() << "root could not switch to uid 65534 here, and root writes any folder";
        EXPECT_EQ(*chosen, expected);
        EXPECT_FALSE(std::filesystem::exists(xdg) || std::filesystem::exists(home) ||
                     std::filesystem::exists(account))
            << "choosing creates nothing";
    }
}

// The inputs are gathered without judging them: an empty or relative value must come back as it
// was set, because rejecting it is the work of ChooseResultsLocation.
TEST(ResultsLocation, InputsComeFromTheEnvironment)
{
    struct TEnvCase {
        const char* Xdg;
        const char* Home;
    };
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const char* savedHome = std::getenv("HOME");
    // Copied into strings because the pointers from getenv may no longer be valid once setenv or
    // unsetenv has changed the variable.
    const std::optional<std::string> oldXdg = savedXdg ? std::optional<std::string>(savedXdg) : std::nullopt;
    const std::optional<std::string> oldHome = savedHome ? std::optional<std::string>(savedHome) : std::nullopt;
    for (const TEnvCase c : {TEnvCase{"/x/data", "/x/home"}, TEnvCase{nullptr, nullptr}, TEnvCase{"", "rel"}}) {
        SCOPED_TRACE(std::string(c.Xdg ? c.Xdg : "(unset)") + " " + (c.Home ? c.Home : "(unset)"));
        c.Xdg ? ::setenv("XDG_DATA_HOME", c.Xdg, 1) : ::unsetenv("XDG_DATA_HOME");
        c.Home ? ::setenv("HOME", c.Home, 1) : ::unsetenv("HOME");
        const TResultsPlaceInputs in = ResultsPlaceInputs("/opt/v", "/usr/bin");
        EXPECT_EQ(in.ExecutableDir, "/opt/v");
        EXPECT_EQ(in.InstallDir, "/usr/bin");
        EXPECT_EQ(in.XdgDataHome, c.Xdg ? std::optional<std::string>(c.Xdg) : std::nullopt);
        EXPECT_EQ(in.Home, c.Home ? std::optional<std::string>(c.Home) : std::nullopt);
        // Holds in the unset case too, so this home cannot have been taken from HOME.
        EXPECT_FALSE(in.AccountHome.empty()) << "the user database names a home for this user";
    }
    // The environment belongs to the whole process, so later tests would see the last case's
    // values. A variable that was unset before is removed again, not set to "".
    oldXdg ? ::setenv("XDG_DATA_HOME", oldXdg->c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
    oldHome ? ::setenv("HOME", oldHome->c_str(), 1) : ::unsetenv("HOME");
}

TEST(ResultsLocation, FirstSaveMakesTheMissingFoldersPrivateAndLeavesExistingOnesAlone)
{
    TScratchDir root;
    // A known umask makes the modes below meaningful: a folder made with 0777 would end up as 0755
    // under 022, so finding 0700 shows that the narrower mode was asked for.
    const mode_t oldMask = ::umask(022);
    ::mkdir(root.File("home").c_str(), 0755);
    ::mkdir(root.File("home/.local").c_str(), 0755);
    // Only "home/.local" exists at this point, so two levels, "share" and "velarin", have to be
    // made in one call.
    const std::string path = root.File("home/.local/share/velarin/Rezult.rzt");

    EXPECT_EQ(CreatePrivateFolderFor(path), 0);
    EXPECT_EQ(ModeOf(root.File("home/.local")), 0755u) << "an existing folder keeps its mode";
    EXPECT_EQ(ModeOf(root.File("home/.local/share")), 0700u);
    EXPECT_EQ(ModeOf(root.File("home/.local/share/velarin")), 0700u);
    EXPECT_FALSE(std::filesystem::exists(path)) << "the folder, not the file";

    // The save itself works there as anywhere: locked, replaced atomically.
    ASSERT_TRUE(SaveRun(path, 2, 3, 9).Ok);
    EXPECT_EQ(LoadResults(path)[Slot(2, TotalCards)], 9);
    ::chmod(root.File("home/.local/share/velarin").c_str(), 0755);
    // 0755 lets others read but not write, so the folder is accepted, and its mode is not
    // tightened back to 0700.
    EXPECT_EQ(CreatePrivateFolderFor(path), 0);
    EXPECT_EQ(ModeOf(root.File("home/.local/share/velarin")), 0755u) << "made once, then left as the user set it";
    ::umask(oldMask);
}

// A data folder that was there already is used only when it is the user's
// own and no one else may write to it (HOME or XDG_DATA_HOME in a shared
// folder): someone else could plant links or SQLite's side files in it.
TEST(ResultsLocation, ExistingFolderOfAnotherUserOrWritableByOthersIsRefused)
{
    struct TCase {
        const char* Name;
        mode_t Mode;
        uid_t Owner;   // 0: the user running the test
        int Expected;
    };
    // What decides is whether group or others hold a write bit: 0755 & 022 is 0, but 0770 & 022 is
    // 020. The sticky bit does not excuse 01777, and a foreign owner is refused even with 0700.
    const TCase cases[] = {
        {"the user's own, 0700", 0700, 0, 0},
        {"the user's own, 0755", 0755, 0, 0},
        {"writable by everybody, 0777", 0777, 0, FolderNotPrivate},
        {"writable by the group, 0770", 0770, 0, FolderNotPrivate},
        {"sticky and writable by everybody", 01777, 0, FolderNotPrivate},
        {"another user's, 0700", 0700, 65534, FolderNotPrivate},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Uses continue, not GTEST_SKIP, so that only this row is dropped and the loop goes on.
        if (c.Owner != 0 && ::geteuid() != 0) {
            std::printf("skipped \"%s\": only root can give a folder to another user\n", c.Name);
            continue;
        }
        TScratchDir root;
        const std::string folder = root.File("velarin");
        ::mkdir(folder.c_str(), 0700);
        ::chmod(folder.c_str(), c.Mode);
        if (c.Owner != 0) {
            ASSERT_EQ(::chown(folder.c_str(), c.Owner, c.Owner), 0);
        }
        EXPECT_EQ(CreatePrivateFolderFor(folder + "/Rezult.rzt"), c.Expected);
        // For a folder that exists, the check alone must give the same answer as the call that
        // would also create it.
        EXPECT_EQ(CheckPrivateFolder(folder), c.Expected);
        EXPECT_EQ(ModeOf(folder), c.Mode) << "the folder is left as it was";
    }
    // A folder made just now is the user's, whatever the umask.
    TScratchDir root;
    // With no umask, nothing trims the mode given to mkdir, so a folder asked for with 0777 would
    // be open to everybody and be refused by the rule above.
    const mode_t oldMask = ::umask(0);
    EXPECT_EQ(CreatePrivateFolderFor(root.File("new/velarin/Rezult.rzt")), 0);
    ::umask(oldMask);
}

TEST(ResultsLocation, FolderThatCannotBeMadeGivesTheReason)
{
    struct TCase {
        const char* Name;
        const char* Path;   // under the scratch folder
        // The read-only case needs this because root may write into a 0555 folder; a regular file
        // in the way stops root as well.
        bool AsUser;
        int Error;
    };
    for (const TCase c : {TCase{"read-only home", "ro/.local/share/velarin/Rezult.rzt", true, EACCES},
                          TCase{"a file in the way", "file/velarin/Rezult.rzt", false, ENOTDIR}}) {
        SCOPED_TRACE(c.Name);
        TScratchDir root;
        ::chmod(root.Path.c_str(), 0755);
        ::mkdir(root.File("ro").c_str(), 0555);
        WriteFile(root.File("file"), "");
        const std::string path = root.File(c.Path);
        // The error number travels back as the child's exit code, which holds only 8 bits; EACCES
        // and ENOTDIR are small enough to arrive unchanged.
        const int code = RunInChild([&] { return CreatePrivateFolderFor(path); }, c.AsUser);
        if (code == ChildCouldNotDropRights)
            GTEST_SKIP() << "root could not switch to uid 65534 here, and root writes any folder";
        EXPECT_EQ(code, c.Error) << std::strerror(code);
    }
}

TEST(ResultsLocation, NeverBesideTheExecutableInAFolderOthersMayWrite)
{
    // In such a folder (the temporary folder, a group's shared one) anyone may
    // have put "Rezult.rzt" there, or may swap it for a link, so even a file
    // already there is left alone.
    struct TCase {
        const char* Name;
        mode_t Mode;
        bool FileThere;
        bool Beside;
    };
    const TCase cases[] = {
        {"sticky and world-writable, like /tmp", 01777, true, false},
        {"world-writable", 0757, false, false},
        {"group-writable, holding a file", 0775, true, false},
        {"the user's own folder", 0755, true, true},
        {"the user's own folder, no file yet", 0700, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScratchDir root;
        ::chmod(root.Path.c_str(), 0755);
        const std::string bin = root.File("bin");
        ASSERT_EQ(::mkdir(bin.c_str(), 0755), 0);
        if (c.FileThere)
            WriteFile(bin + "/Rezult.rzt", "1 2 ");
        if (::geteuid() == 0) {
            // Makes the folder belong to the uid that will choose, so ownership is never the
            // reason for a refusal and only the mode differs between rows.
            ASSERT_EQ(::chown(bin.c_str(), 65534, 65534), 0);
        }
        // Set by chmod because the umask trims the mode given to mkdir: under 022, 0757 would
        // become 0755 and the case would test nothing.
        ASSERT_EQ(::chmod(bin.c_str(), c.Mode), 0);

        TResultsPlaceInputs in;
        in.ExecutableDir = bin;
        // A different path from bin, so the install folder rule cannot be what sends the results
        // away.
        in.InstallDir = root.File("install");
        // The only base supplied: Home and AccountHome stay unset, so a refused folder has exactly
        // one possible replacement.
        in.XdgDataHome = root.File("xdg");
        const std::optional<std::string> chosen = ChooseAsUser(in);
        if (!chosen)
            GTEST_SKIP() << "root could not switch to uid 65534 here";
        EXPECT_EQ(*chosen, c.Beside ? bin + "/Rezult.rzt" : root.File("xdg") + "/velarin/Rezult.rzt");
    }
}
