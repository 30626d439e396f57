#pragma once
// What the benchmarks that touch files share: a scratch folder of their own.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// A new folder under /tmp, removed with everything in it at the end.
class TScratch {
public:
    TScratch()
    {
        char name[] = "/tmp/velarin-bench-XXXXXX";
        Dir = ::mkdtemp(name) ? name : "/tmp";
    }
    ~TScratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(Dir, ec);
    }
    TScratch(const TScratch&) = delete;
    TScratch& operator=(const TScratch&) = delete;
    std::string File(const char* name) const { return Dir + "/" + name; }
    std::string Dir;
};
