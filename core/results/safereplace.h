#pragma once
// Reading and atomically replacing one small regular file, the POSIX way:
// descriptors, the folder lock, the temporary file, the rename and the syncs.
// The results format sits on top of these two functions and never sees any of
// that; another platform supplies its own pair behind the same declarations.

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace velarin {

enum class TSaveFailure {
    SystemError,      // Error holds the errno of the step that failed
    NotRegularFile,   // a folder, pipe, device or socket at the path; left alone
    InUse,            // another copy of the program kept the save's lock past the wait
    UnsafeLink,       // a link the kernel itself would not follow (someone else's, in a shared folder)
};

struct TSaveStatus {
    bool Ok = true;
    int Error = 0;              // errno of the step that failed
    std::string Step;           // what was being done, for the message ("read", "write", …)
    TSaveFailure Failure = TSaveFailure::SystemError;   // why, when not Ok
    std::string KeptAs;         // where the old contents were kept before the save, if they were
    // Ok, yet syncing this folder after the rename failed (Error, Step "sync
    // folder"): the file was replaced, but the system did not confirm that the
    // replacement reached the disk. Empty after a plain success.
    std::string UnsyncedFolder;
};

struct TSaveOptions {
    bool Sync = true;           // fsync file and directory; off only for measuring its cost
    int LockWaitMs = 2000;      // how long another holder of the lock is waited for
};

// The kernel's rule for links in shared folders (fs.protected_symlinks), kept
// whether or not the system has it switched on, because the save follows links
// itself: a link in a sticky, world-writable folder is followed only when it
// belongs to this user or to the folder's owner. Anywhere else, any link is.
bool MayFollowLink(const struct stat& folder, const struct stat& link);
// The same rule for the entry `name` of the open folder `dirfd`: 0 when it may
// be followed (or is no link, or is missing), EACCES when it may not, else the
// errno of looking at it.
int CheckLinkAt(int dirfd, const char* name);

// The file whose lock every save into `folder` takes: in a folder of this user's
// own (XDG_RUNTIME_DIR, else /tmp/velarin-UID made private), so that no other
// user can open it, let alone hold it. Empty when there is no such folder.
std::string SaveLockPath(const std::string& folder);

// Another turn among this user's copies at `folder`, for `purpose` (a word of
// its own, so that it never waits on a save): a lock beside the save's, in the
// same private place and keyed alike by the folder's device and inode, taken
// `shared` or alone and waited for as the save's is, at most `waitMs`. Returns
// 0 with the lock held by `fd` (closing it lets the turn go), EWOULDBLOCK when
// another copy kept it past the wait, any other errno when there is no lock to
// take (no private place): then the caller goes on without turns.
int TakeFolderTurn(const std::string& folder, const std::string& purpose, bool shared, int waitMs, int& fd);

// A name for a copy of `name` set aside at `when`: NAME.WHAT-YYYYMMDD-HHMMSS
// in local time, and for the second and later `attempt` (counted from 0) the
// same with "-2", "-3", … after it, so that a copy never replaces an earlier
// one of the same second.
std::string DatedName(const std::string& name, const char* what, std::time_t when, int attempt);

// Tests: the folder's sync after a rename fails with `error` instead of
// asking the system (0 asks it again).
void SetFolderSyncErrorForTests(int error);
// Tests: called just before a save's rename (false) and just after it (true),
// the moments a killed program would stop at; empty for none.
void SetRenameHookForTests(std::function<void(bool renamed)> hook);

// Receives a file's bytes in order, a chunk at a time; returns false once it
// needs no more.
using TChunkSink = std::function<bool(std::string_view chunk)>;

struct TReadStatus {
    int Error = 0;              // errno (EISDIR for a folder, EINVAL for anything else
                                // that is not a regular file); 0 when read or missing
    bool Exists = false;
    bool NotRegular = false;    // something else is at the path; nothing of it was read
};

// Feeds the regular file at `path` (links followed as MayFollowLink allows) to
// `sink` through a small buffer. Looks before it opens: anything but a regular
// file is never opened, so never blocked on, and the file opened must still be
// the one looked at.
TReadStatus ReadRegularFile(const std::string& path, const TChunkSink& sink);

// Where `path` leads once the links on its last component are followed as
// ReplaceRegularFile follows them: the folder and the name in it. Error is the
// errno of the step that failed ("open directory", "resolve"), else 0.
struct TResolvedPath {
    int Error = 0;
    std::string Step;
    std::string Directory;
    std::string Name;
};
TResolvedPath ResolveFilePath(const std::string& path);

// Under the save's lock (SaveLockPath), feeds the current file (if any) to
// `sink`, then replaces it atomically with `contents()`. A symbolic link stays:
// its target is replaced, in the target's own folder; a link MayFollowLink
// refuses is left alone. Refuses anything but a regular file, a file that could
// not be read, and a file the user may not write. When `keepOld()` says so,
// the old file is first kept beside it as "NAME.bad-YYYYMMDD-HHMMSS" (never
// over an earlier one; same owner and mode), named in KeptAs. Steps named in a
// failure: "open directory", "resolve", "lock", "read", "keep", "create",
// "write", "sync", "rename". Once the rename is done the file is
// replaced, and the save is Ok even when syncing the folder afterwards fails
// (then named in UnsyncedFolder): reporting it failed would have the caller
// write the same change a second time.
TSaveStatus ReplaceRegularFile(const std::string& path, const TChunkSink& sink,
                               const std::function<std::string()>& contents,
                               const TSaveOptions& options,
                               const std::function<bool()>& keepOld = {});

} // namespace velarin
