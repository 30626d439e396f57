#pragma once
// The safe-file layer lives in core/files. This header stays only while the
// journal's writer still names it, with the two names that changed there.

#include <string>

#include "core/files/folderlock.h"
#include "core/files/privatefolder.h"
#include "core/files/safefile.h"
#include "core/files/safereplace.h"

namespace velarin {

inline constexpr int ResultsFolderShared = FolderNotPrivate;

inline int TakeFolderTurn(const std::string& folder, const std::string& purpose, bool shared, int waitMs, int& fd)
{
    TFolderLock lock(folder, purpose, shared ? TFolderLock::TMode::Shared : TFolderLock::TMode::Alone, waitMs);
    fd = lock.Release();
    return lock.Error();
}

} // namespace velarin
