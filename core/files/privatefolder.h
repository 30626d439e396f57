#pragma once
// The folders the user's files are written to: theirs alone, made so when
// the program makes them.

#include <string>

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

} // namespace velarin
