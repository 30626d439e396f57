#include "core/results/results.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <unistd.h>

namespace velarin {

namespace {

constexpr std::string_view Bom = "\xEF\xBB\xBF";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// One whole token as a signed 32-bit decimal: optional sign, digits, nothing else.
bool ParseToken(std::string_view token, std::int32_t& value)
{
    if (!token.empty() && token.front() == '+') {
        token.remove_prefix(1);   // from_chars knows no "+"; what follows must be digits
        if (token.empty() || token.front() < '0' || token.front() > '9')
            return false;
    }
    const char* end = token.data() + token.size();
    std::int32_t v = 0;
    const auto [ptr, ec] = std::from_chars(token.data(), end, v);
    if (ec != std::errc{} || ptr != end)
        return false;
    value = v;
    return true;
}

} // namespace

std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b)
{
    const std::int64_t sum = std::int64_t{a} + b;
    if (sum > INT32_MAX)
        return INT32_MAX;
    if (sum < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(sum);
}

std::string ResultsPathIn(const std::string& directory)
{
    if (directory.empty() || directory.back() == '/')
        return directory + ResultsFileName;
    return directory + "/" + ResultsFileName;
}

std::string ResultsPathBesideExecutable()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return ResultsFileName;
    std::string exe(buffer, static_cast<std::size_t>(n));
    return exe.substr(0, exe.rfind('/') + 1) + ResultsFileName;
}

bool TResultsScanner::EndToken()
{
    std::int32_t value = 0;
    if (!ParseToken(std::string_view(Token, Length), value)) {
        Done = true;   // the failed slot stays 0 like every slot after it
        BadToken = true;
        return false;
    }
    Table[static_cast<std::size_t>(Next++)] = value;
    Length = 0;
    Done = Next == ResultSlots;
    return !Done;
}

namespace {
// What a tail of these alone holds is nothing: a hand-edited file's last
// line break, or the zeros a crash may leave at a file's end.
bool HoldsNothing(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '\0' || IsBlank(c); });
}
} // namespace

bool TResultsScanner::KeepOn(std::string_view rest)
{
    if (!TailCut && Rest.size() + rest.size() <= MaxTail) {
        Rest += rest;
        return true;
    }
    // More than is held: read on only while it holds nothing, in constant memory.
    if (!TailCut) {
        TailCut = true;
        TailData = !HoldsNothing(Rest);
        Rest.clear();
    }
    TailData = TailData || !HoldsNothing(rest);
    if (TailData)
        InTail = false;
    return !TailData;
}

std::string_view TResultsScanner::Tail() const
{
    // The file goes back to the one-line form.
    std::string_view tail = Rest;
    if (HoldsNothing(tail))
        return {};
    if (tail.front() == ' ')
        tail.remove_prefix(1);   // the space that ends the 24th number, written by the format
    return tail;
}

bool TResultsScanner::Feed(std::string_view chunk)
{
    if (InTail)
        return KeepOn(chunk);
    if (Done)
        return false;
    for (std::size_t i = 0; i < chunk.size(); ++i) {
        const char c = chunk[i];
        if (IsBlank(c)) {
            if (Length > 0 && !EndToken()) {
                if (!KeepTail || BadToken)
                    return false;
                InTail = true;   // from the blank that ended the last slot's number on
                return KeepOn(chunk.substr(i));
            }
        } else if (Length == MaxToken) {
            Done = true;   // already too long for any 32-bit number: no need to see its end
            BadToken = true;
            return false;
        } else {
            Token[Length++] = c;
        }
        if (Seen < Bom.size() && ++Seen == Bom.size() && std::string_view(Token, Length) == Bom)
            Length = 0;   // the mark, whole, at the very start: blank
    }
    return true;
}

TResultsTable TResultsScanner::Finish()
{
    if (!Done && Length > 0)
        EndToken();
    Done = true;
    InTail = false;
    return Table;
}

TResultsTable ParseResults(std::string_view text)
{
    TResultsScanner scanner;
    scanner.Feed(text);
    return scanner.Finish();
}

std::string FormatResults(const TResultsTable& table)
{
    std::string out;
    out.reserve(ResultSlots * 12);
    for (auto v : table) {
        out += std::to_string(v);
        out += ' ';
    }
    return out;
}

int ReadResultsFile(const std::string& path, TResultsTable& table)
{
    TResultsScanner scanner;
    const TReadStatus read = ReadRegularFile(path, [&scanner](std::string_view chunk) { return scanner.Feed(chunk); });
    table = read.Error == 0 ? scanner.Finish() : TResultsTable{};
    return read.Error;
}

TResultsTable LoadResults(const std::string& path)
{
    TResultsTable table{};
    ReadResultsFile(path, table);
    return table;
}

TResultsTable MergeRun(TResultsTable table, int kind, std::int32_t hits, std::int32_t cards)
{
    if (kind < 0 || kind >= ExerciseKindCount)
        return table;
    table[Slot(kind, LastHits)] = hits;
    table[Slot(kind, LastCards)] = cards;
    table[Slot(kind, TotalHits)] = SaturatingAdd(table[Slot(kind, TotalHits)], hits);
    table[Slot(kind, TotalCards)] = SaturatingAdd(table[Slot(kind, TotalCards)], cards);
    return table;
}

TSaveStatus SaveRun(const std::string& path, int kind, std::int32_t hits, std::int32_t cards,
                    TSaveOptions options)
{
    if (kind < 0 || kind >= ExerciseKindCount)
        return {false, EINVAL, "kind", TSaveFailure::SystemError, {}, {}};
    // A later release's file keeps what it holds past the 24 numbers.
    TResultsScanner scanner(true);
    return ReplaceRegularFile(
        path, [&scanner](std::string_view chunk) { return scanner.Feed(chunk); },
        [&] {
            std::string text = FormatResults(MergeRun(scanner.Finish(), kind, hits, cards));
            if (!scanner.TailTooLong())
                text += scanner.Tail();
            return text;
        },
        options,
        [&scanner] {
            scanner.Finish();
            return scanner.Malformed() || scanner.TailTooLong();
        });
}

} // namespace velarin
