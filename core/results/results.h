#pragma once
// "Rezult.rzt": four signed 32-bit numbers per exercise (24 for the six), each
// followed by one space.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/cards/kinds.h"
#include "core/files/safefile.h"

namespace velarin {

enum TResultField : int { LastHits = 0, LastCards = 1, TotalHits = 2, TotalCards = 3 };
inline constexpr int FieldsPerKind = 4;

inline constexpr int ResultSlots = FieldsPerKind * ExerciseKindCount;
using TResultsTable = std::array<std::int32_t, ResultSlots>;

inline constexpr int Slot(int kind, TResultField field) { return FieldsPerKind * kind + field; }

inline constexpr const char* ResultsFileName = "Rezult.rzt";

// The results file beside the running executable (from /proc/self/exe).
std::string ResultsPathBesideExecutable();
// `directory` + "/" + ResultsFileName.
std::string ResultsPathIn(const std::string& directory);

// Lenient reading: whitespace before each number, "+" or "-", stops at the first
// bad token. A UTF-8 byte-order mark at the very start (some editors write one)
// counts as whitespace.
TResultsTable ParseResults(std::string_view text);

// The same reading fed a chunk at a time, in constant memory whatever the size
// of the file: it stops by itself after the last slot's number or at the first bad
// token, and a token longer than any 32-bit number can be written is bad.
// A save's scanner (`keepTail`) reads on past the last slot's number instead,
// keeping what follows it (a later release's further numbers and lines), up
// to MaxTail bytes, for the save to write back as it was; past that, only
// while it is blanks and zero bytes.
class TResultsScanner {
public:
    explicit TResultsScanner(bool keepTail = false) : KeepTail(keepTail) {}
    // False once nothing more is wanted.
    bool Feed(std::string_view chunk);
    // The table read, counting a number that the end of the file cut short.
    TResultsTable Finish();
    // After Finish: reading stopped at a token that is not a number (what a
    // save would lose for good unless the old file is kept).
    bool Malformed() const { return BadToken; }
    // After Finish, with keepTail: the bytes after the last slot's number, less
    // the one space the format writes after it; empty for a file of this
    // format and when they are blanks and zero bytes alone. Meaningless when
    // TailTooLong.
    std::string_view Tail() const;
    // More follows the last slot's number than MaxTail, and not blanks and
    // zero bytes alone: not kept, so the save keeps the old file aside instead.
    bool TailTooLong() const { return TailCut && TailData; }

    static constexpr std::size_t MaxToken = 11;   // "-2147483648"
    // Far more than a later release's numbers and lines take; a file beyond it
    // is kept aside whole rather than held in memory.
    static constexpr std::size_t MaxTail = 64 * 1024;

private:
    bool EndToken();
    bool KeepOn(std::string_view rest);

    TResultsTable Table{};
    bool KeepTail = false;
    bool InTail = false;
    bool TailCut = false;    // more than MaxTail: Rest given up
    bool TailData = false;   // and something in it, not blanks and zero bytes alone
    std::string Rest;
    int Next = 0;
    bool Done = false;
    bool BadToken = false;
    std::size_t Seen = 0;   // bytes fed so far, up to the length of a byte-order mark
    std::size_t Length = 0;
    char Token[MaxToken] = {};
};

// The exact bytes written: every number followed by one space, no line break.
std::string FormatResults(const TResultsTable& table);

// Zeros for whatever could not be read, and for anything that is not a regular
// file (a pipe, a device, a folder); never fails and never blocks.
TResultsTable LoadResults(const std::string& path);
// The same reading, telling why it failed: 0 when the file was read or does not
// exist (an empty table), EISDIR for a folder, EINVAL for a pipe, a device or a socket,
// EACCES for a link MayFollowLink refuses, otherwise the errno; `table` is
// then all zeros.
int ReadResultsFile(const std::string& path, TResultsTable& table);

// a + b held at the 32-bit limits instead of wrapping.
std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b);
// One run merged into a table: last run replaced, totals added (saturating).
TResultsTable MergeRun(TResultsTable table, int kind, std::int32_t hits, std::int32_t cards);

// Merges one run into the file: last run replaced, totals added, through
// ReplaceRegularFile (core/files/safefile.h): locked, atomic, links kept, only a regular
// file replaced. What follows the 24th number (a later release's) is written
// back after the 24 numbers byte for byte. A file whose reading stopped at a
// token that is not a number, or with more after its 24th number than
// MaxTail, is first kept beside it under a dated name (KeptAs), since the
// save drops what it could not keep. Steps named in a failure: "kind" and those of
// ReplaceRegularFile.
TSaveStatus SaveRun(const std::string& path, int kind, std::int32_t hits, std::int32_t cards,
                    TSaveOptions options = {});

} // namespace velarin
