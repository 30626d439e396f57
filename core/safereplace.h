#pragma once
// Reading and atomically replacing one small regular file, the POSIX way:
// descriptors, the folder lock, the temporary file, the rename and the syncs.
// The results format sits on top of these two functions and never sees any of
// that; another platform supplies its own pair behind the same declarations.

#include <functional>
#include <string>
#include <string_view>

namespace velarin {

enum class TSaveFailure {
    SystemError,      // Error holds the errno of the step that failed
    NotRegularFile,   // a folder, pipe, device or socket at the path; left alone
    InUse,            // another process kept the folder locked past the wait
};

struct TSaveStatus {
    bool Ok = true;
    int Error = 0;              // errno of the step that failed
    std::string Step;           // what was being done, for the message ("read", "write", …)
    TSaveFailure Failure = TSaveFailure::SystemError;   // why, when not Ok
};

struct TSaveOptions {
    bool Sync = true;           // fsync file and directory; off only for measuring its cost
    int LockWaitMs = 2000;      // how long another holder of the lock is waited for
    bool NamedTemporary = false;   // tests: behave as where an unnamed file cannot be linked
};

// Receives a file's bytes in order, a chunk at a time; returns false once it
// needs no more.
using TChunkSink = std::function<bool(std::string_view chunk)>;

struct TReadStatus {
    int Error = 0;              // errno (EISDIR for a folder, EINVAL for anything else
                                // that is not a regular file); 0 when read or missing
    bool Exists = false;
    bool NotRegular = false;    // something else is at the path; nothing of it was read
};

// Feeds the regular file at `path` (links followed) to `sink` through a small
// buffer. Never blocks on what is at the path and never reads anything but a
// regular file.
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

// Under a lock on the folder that holds the file, feeds the current file (if
// any) to `sink`, then replaces it atomically with `contents()`. A symbolic
// link stays: its target is replaced, in the target's own folder. Refuses
// anything but a regular file, a file that could not be read, and a file the
// user may not write. Steps named in a failure: "open directory", "resolve",
// "lock", "read", "create", "write", "sync", "link", "rename".
TSaveStatus ReplaceRegularFile(const std::string& path, const TChunkSink& sink,
                               const std::function<std::string()>& contents,
                               const TSaveOptions& options);

} // namespace velarin
