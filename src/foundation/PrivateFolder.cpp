#include "foundation/PrivateFolder.h"

#include <errno.h>
#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace Korvel {

namespace {

// Whether the group `gid` holds nobody but the effective user: the user's
// primary group without listed members other than the user.
bool GroupIsUsersOwn(gid_t gid) {
    if (gid != getegid()) return false;
    std::vector<char> buffer(16384);
    group entry;
    group* found = nullptr;
    if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return false;
    std::vector<char> userBuffer(16384);
    passwd user;
    passwd* me = nullptr;
    if (getpwuid_r(geteuid(), &user, userBuffer.data(), userBuffer.size(), &me) != 0 || !me)
        return false;
    for (char** member = found->gr_mem; member && *member; ++member)
        if (strcmp(*member, me->pw_name) != 0) return false;
    return true;
}

// What is wrong with one folder of the chain, or nothing.
std::string Problem(const std::string& path, bool isTheFolder) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return path + ": " + strerror(errno);
    if (!S_ISDIR(st.st_mode)) return path + " is not a folder";
    const uid_t me = geteuid();
    if (st.st_uid != me && (isTheFolder || st.st_uid != 0))
        return path + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    const bool othersWrite = (st.st_mode & S_IWOTH) != 0;
    const bool groupWrites = (st.st_mode & S_IWGRP) != 0 && !GroupIsUsersOwn(st.st_gid);
    if ((othersWrite || groupWrites) && (isTheFolder || !(st.st_mode & S_ISVTX)))
        return path + " can be written by other users";
    return {};
}

}  // namespace

bool IsPrivateFolder(const std::string& folder, std::string* why) {
    char* real = realpath(folder.empty() ? "." : folder.c_str(), nullptr);
    if (!real) {
        if (why) *why = folder + ": " + strerror(errno);
        return false;
    }
    std::string path = real;
    free(real);
    for (bool isTheFolder = true;; isTheFolder = false) {
        const std::string problem = Problem(path, isTheFolder);
        if (!problem.empty()) {
            if (why) *why = problem;
            return false;
        }
        if (path == "/") return true;
        const size_t slash = path.rfind('/');
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
}

}  // namespace Korvel
