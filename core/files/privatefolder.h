#pragma once
// Folders of the user's own: the folder the user's files are written to,
// theirs alone and made so when the program makes it; and the turns among
// this user's copies at one folder, a lock file per folder and purpose kept
// in a private place of the user's, so that no other user can open it, let
// alone hold it, and nothing is left beside the files the turns are about,
// waited for by one helper.

#include <string>
#include <string_view>

#include "core/files/fd.h"

namespace velarin {

// The answer for a folder that is another user's, or that users other than
// its owner may write to (where they could plant links or SQLite's side files):
// nothing of the user's is written there.
inline constexpr int FolderNotPrivate = -1;

// 0 when the folder `dir` is the user's own and no one else may write to it;
// FolderNotPrivate when it is not; else the errno of looking at it.
int CheckPrivateFolder(const std::string& dir);

// Creates the missing folders above the file `filePath` with mode 0700 (the
// user's files are nobody else's business), each one's parent synced. 0 when
// the folder is there and CheckPrivateFolder accepts it; FolderNotPrivate when
// it was there already and does not; else errno.
int CreatePrivateFolderFor(const std::string& filePath);

// The file whose lock every save into `folder` takes: in a folder of this user's
// own (XDG_RUNTIME_DIR, else /tmp/velarin-UID made private), named by the
// folder's device and inode. Empty when there is no such folder.
std::string SaveLockPath(const std::string& folder);

// This user's lock on a folder for one purpose, held while the object lives.
// The purpose is a word of its own, so that a turn never waits on a save;
// empty, it is the save's own lock (SaveLockPath). It is taken shared or
// alone and waited for at most `waitMs`: in the kernel's queue, so that a
// copy that takes it back at once cannot keep it from us, and never past the
// wait. Neither held nor timed out: there is no lock to take (no private
// place, a folder that cannot be looked at), and the caller goes on without
// turns, as it must where this user has no private folder.
class TFolderLock {
public:
    enum class TMode { Shared, Alone };

    // The folder named `folder`.
    TFolderLock(const std::string& folder, std::string_view purpose, TMode mode, int waitMs);
    // The open folder `dirfd`.
    TFolderLock(int dirfd, std::string_view purpose, TMode mode, int waitMs);
    TFolderLock(const TFolderLock&) = delete;
    TFolderLock& operator=(const TFolderLock&) = delete;

    bool Held() const { return Status == 0; }
    // Another copy kept it past the wait.
    bool TimedOut() const;
    // 0 when held, EWOULDBLOCK when timed out, else the errno of why there
    // is no lock to take.
    int Error() const { return Status; }
    // Hands the held lock's descriptor over (-1 when none): closing it lets
    // the lock go.
    int Release() { return Fd.Release(); }

private:
    TFd Fd;
    int Status = 0;
};

} // namespace velarin
