#include "foundation/FolderHandles.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Korvel {

namespace {

// Deeper trees are left in place rather than holding one descriptor per level.
constexpr int kMaxDepth = 128;

bool EmptyAt(int folder, std::string_view keep, int depth) {
    // A stream of its own, so that the caller's handle keeps its state.
    const int own = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return false;
    DIR* dir = fdopendir(own);
    if (!dir) {
        close(own);
        return false;
    }
    rewinddir(dir);
    bool complete = true;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
        if (!keep.empty() && keep == name) continue;
        struct stat st;
        if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) complete = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            if (depth >= kMaxDepth) {
                complete = false;
                continue;
            }
            // Opened without following: a folder swapped for a link meanwhile
            // is refused here, and removed as an entry below.
            const int sub = OpenFolderNoFollow(folder, name);
            if (sub >= 0) {
                complete = EmptyAt(sub, {}, depth + 1) && complete;
                close(sub);
            }
            if (unlinkat(folder, name, AT_REMOVEDIR) != 0 &&
                !(errno == ENOTDIR && unlinkat(folder, name, 0) == 0) && errno != ENOENT)
                complete = false;
        } else if (unlinkat(folder, name, 0) != 0 && errno != ENOENT) {
            complete = false;
        }
    }
    closedir(dir);
    return complete;
}

}  // namespace

int OpenFolderNoFollow(int parent, const char* name) {
    return openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool EmptyOpenFolder(int folder, std::string_view keep) {
    return EmptyAt(folder, keep, 0);
}

bool RemoveFolderAt(int parent, const char* name) {
    const int folder = OpenFolderNoFollow(parent, name);
    if (folder < 0) return false;
    EmptyOpenFolder(folder);
    close(folder);
    return unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

}  // namespace Korvel
