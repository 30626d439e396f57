#pragma once
// One small regular file of the user's, read and replaced the POSIX way:
// which links are followed, where a path really leads, what is opened at
// all, the dated name a copy set aside takes, and the atomic replace (the
// folder lock, the temporary file, the rename and the syncs, the old file
// kept aside when asked). The results format sits on top of this and never
// sees any of that; another platform supplies its own behind the same
// declarations.

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "core/files/fd.h"

namespace velarin {

// The kernel's rule for links in shared folders (fs.protected_symlinks), kept
// whether or not the system has it switched on, because the save follows links
// itself: a link in a sticky, world-writable folder is followed only when it
// belongs to this user or to the folder's owner. Anywhere else, any link is.
bool MayFollowLink(const struct stat& folder, const struct stat& link);
// The same rule for the entry `name` of the open folder `dirfd`: 0 when it may
// be followed (or is no link, or is missing), EACCES when it may not, else the
// errno of looking at it.
int CheckLinkAt(int dirfd, const char* name);

// A name for a copy of `name` set aside at `when`: NAME.WHAT-YYYYMMDD-HHMMSS
// in local time, and for the second and later `attempt` (counted from 0) the
// same with "-2", "-3", … after it, so that a copy never replaces an earlier
// one of the same second.
std::string DatedName(const std::string& name, const char* what, std::time_t when, int attempt);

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
// errno of the step that failed ("open directory", "resolve"), else 0;
// UnsafeLink when it was a link MayFollowLink refuses (Error EACCES).
struct TResolvedPath {
    int Error = 0;
    std::string Step;
    std::string Directory;
    std::string Name;
    bool UnsafeLink = false;
};
TResolvedPath ResolveFilePath(const std::string& path);
// The same, with the folder left open in `dir` for the work done in it.
TResolvedPath ResolveFilePath(const std::string& path, TFd& dir);

// Opens the regular file `name` of the open folder `dirfd` for reading, as
// ReadRegularFile does: `looked` is what was looked at first. -1 with errno
// when it cannot, `notRegular` set when something else is there.
int OpenRegularAt(int dirfd, const char* name, struct stat& looked, bool& notRegular);

// Feeds what is left to read of `fd` to `sink` through a small buffer,
// stopping as soon as the sink wants no more. 0, or the errno of a read.
int FeedFile(int fd, const TChunkSink& sink);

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

// Tests: the folder's sync after a rename fails with `error` instead of
// asking the system (0 asks it again).
void SetFolderSyncErrorForTests(int error);
// Tests: called just before a save's rename (false) and just after it (true),
// the moments a killed program would stop at; empty for none.
void SetRenameHookForTests(std::function<void(bool renamed)> hook);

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
