#include "platform/UserFolders.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace platform {

std::vector<std::string> userLibraryFolders() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return {data};
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') {
        std::string folder = home;
        if (folder.back() != '/') folder += '/';
        return {folder + ".local/share"};
    }
    return {};
}

bool createDirectoryWithIntermediates(const std::string& path, std::string* error) {
    if (path.empty()) {
        if (error) *error = "empty path";
        return false;
    }
    // Create each missing component from the top down.
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/') continue;
        const std::string part = path.substr(0, pos);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
            if (error) *error = "cannot create " + part + ": " + strerror(errno);
            return false;
        }
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (error) *error = path + " exists and is not a folder";
        return false;
    }
    return true;
}

void PlatformLog(const char* fmt, ...) {
    if (!fmt) return;
    va_list args;
    va_start(args, fmt);
    vfprintf(stderr, fmt, args);
    va_end(args);
    fputc('\n', stderr);
}

}  // namespace platform
