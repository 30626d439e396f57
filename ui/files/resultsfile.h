#pragma once
// Where the windows read and write "Rezult.rzt": decided once at start-up
// (beside the executable, or in the user's data folder for an installed copy),
// unless a test points it elsewhere.

#include <string>

// Decides the place from the executable's folder and the environment; later
// calls keep the first answer.
void DecideResultsFile();
// The full path of the results file.
std::string ResultsFilePath();
// Whether the results' folder must be the user's own, writable by no one else:
// the user's data folder. Beside the executable the place was chosen by rules
// of its own.
bool ResultsFolderMustBePrivate();
// Tests only: use `path` instead (an empty path restores the default), taken
// as the user's data folder with `dataFolder`.
void SetResultsFilePath(const std::string& path, bool dataFolder = false);
