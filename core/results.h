#pragma once
// "Rezult.rzt": 24 signed 32-bit numbers, four per exercise, each followed by one space.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velarin {

inline constexpr int ResultSlots = 24;
using TResultsTable = std::array<std::int32_t, ResultSlots>;

enum TResultField : int { LastHits = 0, LastCards = 1, TotalHits = 2, TotalCards = 3 };

inline constexpr int Slot(int kind, TResultField field) { return 4 * kind + field; }

inline constexpr const char* ResultsFileName = "Rezult.rzt";

// The results file beside the running executable (from /proc/self/exe).
std::string ResultsPathBesideExecutable();
// `directory` + "/" + ResultsFileName.
std::string ResultsPathIn(const std::string& directory);

// Lenient reading: whitespace before each number, "+" or "-", stops at the first bad token.
TResultsTable ParseResults(std::string_view text);
// The exact bytes written: every number followed by one space, no line break.
std::string FormatResults(const TResultsTable& table);

// Zeros for whatever could not be read; never fails.
TResultsTable LoadResults(const std::string& path);
// The same reading, telling why it failed: 0 when the file was read or does not
// exist (an empty table), otherwise the errno; `table` is then all zeros.
int ReadResultsFile(const std::string& path, TResultsTable& table);

// a + b held at the 32-bit limits instead of wrapping.
std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b);
// One run merged into a table: last run replaced, totals added (saturating).
TResultsTable MergeRun(TResultsTable table, int kind, std::int32_t hits, std::int32_t cards);

struct TSaveStatus {
    bool Ok = true;
    int Error = 0;              // errno of the step that failed
    std::string Step;           // what was being done, for the message ("read", "write", …)
};

struct TSaveOptions {
    bool Sync = true;           // fsync file and directory; off only for measuring its cost
};

// Merges one run into the file: last run replaced, totals added. Holds an advisory
// lock on the directory across the read-modify-write and replaces the file
// atomically; refuses to overwrite a file that exists but could not be read, or
// that the user may not write.
// Steps named in a failure: "kind", "open directory", "read", "create", "write",
// "sync", "link", "rename".
TSaveStatus SaveRun(const std::string& path, int kind, std::int32_t hits, std::int32_t cards,
                    TSaveOptions options = {});

} // namespace velarin
