#pragma once
// Small helpers shared by the core suites: scratch directories and files, a
// folder sync that fails, and running a piece of code in a child process
// (optionally without root's rights).

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iterator>
#include <new>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/files/privatefolder.h"
#include "core/files/safefile.h"

namespace velarin::testing {

// While it lives, the folder's sync after a save's rename fails with `error`.
class TFolderSyncFails {
public:
    explicit TFolderSyncFails(int error) { SetFolderSyncErrorForTests(error); }
    ~TFolderSyncFails() { SetFolderSyncErrorForTests(0); }
    TFolderSyncFails(const TFolderSyncFails&) = delete;
    TFolderSyncFails& operator=(const TFolderSyncFails&) = delete;
};

// A fresh directory under /tmp (world-traversable, so a child that dropped to
// "nobody" can still reach it), removed with everything in it at the end.
class TScratchDir {
public:
    TScratchDir()
    {
        char name[] = "/tmp/velarin-core-XXXXXX";
        if (!::mkdtemp(name))
            throw std::runtime_error("mkdtemp failed");
        Path = name;
    }
    ~TScratchDir()
    {
        std::error_code ec;
        // Undo any read-only modes a test left so that the removal can go through.
        for (auto it = std::filesystem::recursive_directory_iterator(Path, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            ::chmod(it->path().c_str(), 0700);
        ::chmod(Path.c_str(), 0700);
        std::filesystem::remove_all(Path, ec);
    }
    TScratchDir(const TScratchDir&) = delete;
    TScratchDir& operator=(const TScratchDir&) = delete;

    std::string File(const std::string& name = "Rezult.rzt") const { return Path + "/" + name; }

    // Every name in the directory, sorted: tests check that no temporary is left.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string Path;
};

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The bytes of a regular file; empty for anything else, and for a file whose
// reading fails (libstdc++ throws from the stream buffer then).
inline std::string ReadFile(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return {};
    try {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    } catch (const std::ios_base::failure&) {
        return {};
    }
}

inline mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Memory the child writes and the parent reads after the child has ended.
template <typename T>
class TShared {
public:
    TShared()
    {
        void* p = ::mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::runtime_error("mmap failed");
        Value = new (p) T{};
    }
    ~TShared() { ::munmap(Value, sizeof(T)); }
    TShared(const TShared&) = delete;
    TShared& operator=(const TShared&) = delete;
    T* operator->() { return Value; }
    T& operator*() { return *Value; }

private:
    T* Value;
};

inline constexpr int ChildCouldNotDropRights = 77;

// Runs `body` in a forked child and returns its exit code (or 128 + signal).
// With `asNobody`, a child of root first drops to uid/gid 65534, because root
// reads and writes through any permission bits.
inline int RunInChild(const std::function<int()>& body, bool asNobody = false)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (asNobody && ::geteuid() == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(ChildCouldNotDropRights);
        }
        ::_exit(body());
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

} // namespace velarin::testing
