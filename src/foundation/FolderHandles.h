// Folder work through open handles, for folders that other processes may
// change meanwhile: a folder is opened once, without following a link, and
// everything below it is reached relative to that handle. Handles are owned
// by the caller. No shared state: thread-safe.
#pragma once

#include <string_view>

namespace Korvel {

/// Opens the folder `name` relative to the folder handle `parent` (AT_FDCWD
/// for a path) for reading, refusing a link in its last component. The
/// descriptor, or -1 with errno set (ELOOP or ENOTDIR for a link).
[[nodiscard]] int OpenFolderNoFollow(int parent, const char* name);

/// Deletes everything inside the folder open on `folder`, except the direct
/// child named `keep` when not empty. Links and special files are removed,
/// never followed; sub-folders are opened with O_NOFOLLOW relative to their
/// parent. The handle stays open. True when everything was removed.
bool EmptyOpenFolder(int folder, std::string_view keep = {});

/// Empties and removes the sub-folder `name` of the folder open on `parent`;
/// a link or a file of that name is left alone. True when it is gone.
bool RemoveFolderAt(int parent, const char* name);

}  // namespace Korvel
