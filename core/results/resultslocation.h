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

} // namespace velarin
