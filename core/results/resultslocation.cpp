#include "core/results/resultslocation.h"

#include "core/results/results.h"

#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velarin {
namespace {

bool Absolute(const std::optional<std::string>& path) { return path && !path->empty() && path->front() == '/'; }

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The same folder, whatever path leads to it (/bin and /usr/bin on a merged /usr).
bool SameFolder(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// A folder where users other than its owner may create, remove or rename files
// (the temporary folder, a group's shared folder): whatever "Rezult.rzt" is
// there, someone else may have put it there or may swap it.
bool OthersMayWrite(const std::string& dir)
{
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

bool MayCreateFilesIn(const std::string& dir)
{
    return ::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::string Join(const std::string& dir, const std::string& name)
{
    return !dir.empty() && dir.back() == '/' ? dir + name : dir + "/" + name;
}

} // namespace

TResultsLocation ChooseResultsLocation(const TResultsPlaceInputs& in)
{
    const std::string beside = ResultsPathIn(in.ExecutableDir);
    if (!OthersMayWrite(in.ExecutableDir)
        && (Exists(beside) || (MayCreateFilesIn(in.ExecutableDir) && !SameFolder(in.ExecutableDir, in.InstallDir))))
        return {beside, true};

    std::string dataHome;
    if (Absolute(in.XdgDataHome))
        dataHome = *in.XdgDataHome;
    else if (Absolute(in.Home))
        dataHome = Join(*in.Home, ".local/share");
    else if (Absolute(in.AccountHome))
        dataHome = Join(in.AccountHome, ".local/share");
    else
        return {beside, true};   // no home at all: the save fails and names this path
    return {ResultsPathIn(Join(dataHome, "velarin")), false};
}

TResultsPlaceInputs ResultsPlaceInputs(const std::string& executableDir, const std::string& installDir)
{
    TResultsPlaceInputs in;
    in.ExecutableDir = executableDir;
    in.InstallDir = installDir;
    if (const char* v = std::getenv("XDG_DATA_HOME"))
        in.XdgDataHome = v;
    if (const char* v = std::getenv("HOME"))
        in.Home = v;
    if (const passwd* account = ::getpwuid(::geteuid()); account && account->pw_dir)
        in.AccountHome = account->pw_dir;
    return in;
}

} // namespace velarin
