#pragma once
// Atomically replacing one small regular file, the POSIX way: the folder lock,
// the temporary file, the rename and the syncs, the old file kept aside when
// asked. The results format sits on top of this and never sees any of that;
// another platform supplies its own behind the same declarations.

#include <functional>
#include <string>

#include "core/files/safefile.h"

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
