#include "results.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>
#include <climits>

namespace velarin {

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

TResultsTable ParseResults(std::string_view text)
{
    // First version: stream extraction. To be hardened.
    TResultsTable table{};
    std::istringstream in{std::string(text)};
    for (auto& slot : table) {
        long long v = 0;
        if (!(in >> v) || v < INT32_MIN || v > INT32_MAX)
            break;
        slot = static_cast<std::int32_t>(v);
    }
    return table;
}

std::string FormatResults(const TResultsTable& table)
{
    std::string out;
    for (auto v : table) {
        out += std::to_string(v);
        out += ' ';
    }
    return out;
}

TResultsTable LoadResults(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseResults(text);
}

TSaveStatus SaveRun(const std::string& path, int kind, std::int32_t hits, std::int32_t cards,
                    TSaveOptions)
{
    // First version: to be made atomic, locked and checked.
    TResultsTable table = LoadResults(path);
    table[Slot(kind, LastHits)] = hits;
    table[Slot(kind, LastCards)] = cards;
    table[Slot(kind, TotalHits)] += hits;
    table[Slot(kind, TotalCards)] += cards;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return {false, errno, "open"};
    out << FormatResults(table);
    out.close();
    if (!out)
        return {false, errno, "write"};
    return {};
}

} // namespace velarin
