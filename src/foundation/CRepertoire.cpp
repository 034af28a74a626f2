#include "foundation/CRepertoire.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace Korvel {

namespace {

// The entry type the listing reports; a file system that reports none is asked
// for the entry's own status (links not followed).
unsigned char EntryType(DIR* dir, const dirent* entry) {
    if (entry->d_type != DT_UNKNOWN) return entry->d_type;
    struct stat st;
    if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return DT_UNKNOWN;
    if (S_ISREG(st.st_mode)) return DT_REG;
    if (S_ISDIR(st.st_mode)) return DT_DIR;
    return DT_UNKNOWN;
}

}  // namespace

bool CRepertoire::Repertoire(const CChemin&, const char*) {
    return true;
}

bool CRepertoire::Fichier(const CChemin&, const char*) {
    return true;
}

bool CRepertoire::Parcours(const CChemin& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    while (dirent* entry = readdir(dir)) {
        const unsigned char type = EntryType(dir, entry);
        bool goOn = true;
        if (type == DT_REG) {
            goOn = Fichier(folder, entry->d_name);
        } else if (type == DT_DIR && entry->d_name[0] != '.') {
            goOn = Repertoire(folder, entry->d_name);
        }
        if (!goOn) {
            closedir(dir);
            return false;
        }
    }
    closedir(dir);
    return true;
}

}  // namespace Korvel
