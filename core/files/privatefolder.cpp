#include "core/files/privatefolder.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace velarin {

int CheckPrivateFolder(const std::string& dir)
{
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 ? 0 : FolderNotPrivate;
}

int CreatePrivateFolderFor(const std::string& filePath)
{
    const std::string::size_type slash = filePath.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return 0;
    // Every folder from the top down; the ones already there are left as they are.
    std::vector<std::string> missing;
    std::string dir = filePath.substr(0, slash);
    struct stat st {};
    while (!dir.empty() && ::lstat(dir.c_str(), &st) != 0) {
        missing.push_back(dir);
        const std::string::size_type up = dir.rfind('/');
        if (up == std::string::npos)
            break;
        dir.resize(up);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        // A new folder's entry is in its parent: synced, or a crash can lose
        // the folder with the first file in it.
        const std::string parent = it->substr(0, std::max<std::string::size_type>(it->rfind('/'), 1));
        const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return errno;
        const int synced = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS ? 0 : errno;
        ::close(fd);
        if (synced != 0)
            return synced;
    }
    // One made just now is the user's and 0700; one that was there already
    // may be anybody's.
    return CheckPrivateFolder(filePath.substr(0, slash));
}

} // namespace velarin
