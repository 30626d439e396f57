// Any bytes as a results file: the reader must not crash, must agree with a plain
// reference reading, must read the same through the file as from memory, and what
// it read must survive a write and a second read unchanged.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <fcntl.h>
#include <unistd.h>

#include "core/exercise/exercise.h"
#include "core/results/results.h"
#include "core/chance/statistics.h"

using namespace velarin;

namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Whitespace-separated tokens, each an optional sign and decimal digits within
// the signed 32-bit range and at most 11 characters long (no 32-bit number
// needs more); the first other token ends the reading.
// A UTF-8 byte-order mark at the very start reads as whitespace.
TResultsTable Reference(std::string_view text)
{
    TResultsTable t{};
    std::size_t i = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    for (int slot = 0; slot < ResultSlots; ++slot) {
        while (i < text.size() && Blank(text[i]))
            ++i;
        std::size_t end = i;
        while (end < text.size() && !Blank(text[end]))
            ++end;
        std::string_view token = text.substr(i, end - i);
        i = end;
        if (token.empty() || token.size() > 11)
            break;
        bool negative = false;
        if (token[0] == '+' || token[0] == '-') {
            negative = token[0] == '-';
            token.remove_prefix(1);
        }
        if (token.empty())
            break;
        long long value = 0;
        bool ok = true;
        for (char c : token) {
            if (c < '0' || c > '9') {
                ok = false;
                break;
            }
            value = value * 10 + (c - '0');
            if (value > 2147483648LL) {
                ok = false;
                break;
            }
        }
        if (negative)
            value = -value;
        if (!ok || value > 2147483647LL)
            break;
        t[slot] = static_cast<std::int32_t>(value);
    }
    return t;
}

void Fail(const char* what)
{
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}
#define CHECK(condition) ((condition) ? void() : Fail(#condition))

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TResultsTable table = ParseResults(text);
    CHECK(table == Reference(text));
    CHECK(ParseResults(FormatResults(table)) == table);

    // The same bytes in chunks, as a file arrives: the cuts must not matter.
    TResultsScanner scanner;
    const std::size_t step = size ? 1 + data[size - 1] % 7 : 1;
    for (std::size_t at = 0; at < size; at += step)
        if (!scanner.Feed(text.substr(at, step)))
            break;
    CHECK(scanner.Finish() == table);

    // A save's reading: the same table, and what a save writes back (the
    // slots, then what followed the 24th number) reads the same again, with
    // the same tail, however often it is saved.
    TResultsScanner keeping(true);
    for (std::size_t at = 0; at < size; at += step)
        if (!keeping.Feed(text.substr(at, step)))
            break;
    CHECK(keeping.Finish() == table);
    if (!keeping.Malformed() && !keeping.TailTooLong()) {
        const std::string saved = FormatResults(table) + std::string(keeping.Tail());
        CHECK(ParseResults(saved) == table);
        TResultsScanner again(true);
        again.Feed(saved);
        again.Finish();
        CHECK(again.Tail() == keeping.Tail());
    }

    // The same bytes through the file reader, from a real file: the reader
    // resolves links itself and will not follow /proc's descriptor links.
    static const std::string path = [] {
        char folder[] = "/tmp/velarin-fuzz-XXXXXX";
        return std::string(::mkdtemp(folder) ? folder : "/tmp") + "/Rezult.rzt";
    }();
    static const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    CHECK(fd >= 0 && ::ftruncate(fd, 0) == 0);
    CHECK(::pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));
    CHECK(LoadResults(path) == table);

    // What the windows do with such a table must stay defined too.
    const TStatistics stats = ComputeStatistics(table);
    // Whole percentages; the pooled ones at most a full slot per exercise × 100 in size.
    constexpr double Bound = ExerciseKindCount * 2147483648.0 * 100;
    for (const auto& values : {stats.Last, stats.Average})
        for (const double v : values)
            CHECK(v == std::trunc(v) && v >= -Bound && v <= Bound);
    const int kind = size ? data[0] % ExerciseKindCount : 0;
    const TResultsTable merged = MergeRun(table, kind, table[0], table[1]);
    CHECK(ParseResults(FormatResults(merged)) == merged);
    return 0;
}
