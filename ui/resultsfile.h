#pragma once
// Where the windows read and write "Rezult.rzt": beside the executable, unless
// a test points it elsewhere.

#include <string>

// The full path of the results file.
std::string ResultsFilePath();
// Tests only: use `path` instead (an empty path restores the default).
void SetResultsFilePath(const std::string& path);
