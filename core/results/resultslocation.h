#pragma once
// Where "Rezult.rzt" lives. A copy run from a folder of its own keeps the file
// beside itself; an installed copy cannot write there (and root must not), so
// it keeps the file in the user's data folder instead.

#include <optional>
#include <string>

namespace velarin {

struct TResultsPlaceInputs {
    std::string ExecutableDir;              // the folder of the running executable
    std::string InstallDir;                 // the folder the program is installed to
    std::optional<std::string> XdgDataHome; // the environment's values; nullopt when unset
    std::optional<std::string> Home;
    std::string AccountHome;                // the user database's home, for an unusable HOME
};

struct TResultsLocation {
    std::string Path;
    bool BesideExecutable = true;
};

// Beside the executable when its folder already holds a results file, or when
// the user may create files there and it is not the install folder; never in a
// folder that users other than its owner may write to (group- or
// world-writable, such as the temporary folder). Otherwise
// $XDG_DATA_HOME/velarin, or ~/.local/share/velarin when XDG_DATA_HOME is unset
// or not absolute. Reads the file system, never writes it.
TResultsLocation ChooseResultsLocation(const TResultsPlaceInputs& in);

// The inputs of this process: its environment and its account's home folder.
TResultsPlaceInputs ResultsPlaceInputs(const std::string& executableDir, const std::string& installDir);

// The answer for a folder that is another user's, or that users other than
// its owner may write to (where they could plant links or SQLite's side files):
// nothing of the user's is written there.
inline constexpr int ResultsFolderShared = -1;

// 0 when the folder `dir` is the user's own and no one else may write to it;
// ResultsFolderShared when it is not; else the errno of looking at it.
int CheckPrivateFolder(const std::string& dir);

// Creates the missing folders above `resultsPath` with mode 0700 (the user's
// scores are nobody else's business), each one's parent synced. 0 when the
// folder is there and CheckPrivateFolder accepts it; ResultsFolderShared when
// it was there already and does not; else errno.
int CreateResultsFolder(const std::string& resultsPath);

} // namespace velarin
