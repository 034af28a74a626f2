#include "foundation/qrx_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <ctime>
#include <random>

#include "foundation/FileCopy.h"

namespace QRX {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Position of the last "." of the last component, or npos.
size_t ExtensionDot(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return dot;
    const size_t slash = path.rfind(useparator[0]);
    if (slash != std::string::npos && slash > dot) return std::string::npos;
    return dot;
}

// Folders deeper than this are listed without their content.
constexpr int kMaxParseDepth = 2048;

void ParseInto(const std::string& folder, bool recursive, int depth, qrx_path::filelist* out) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    const std::string listed =
        (!folder.empty() && folder.back() == useparator[0]) ? folder : folder + useparator;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            isFolder =
                fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        const qrx_path entryPath(name);
        qrx_path::filedescriptor descriptor;
        descriptor.name = entryPath.get_name();
        descriptor.extension = entryPath.get_extension();
        descriptor.folder = listed;
        descriptor.is_folder = isFolder;
        if (!out->push_back(descriptor)) continue;
        if (recursive && isFolder && depth < kMaxParseDepth)
            ParseInto(listed + name, true, depth + 1, out);
    }
    closedir(dir);
}

}  // namespace

std::string utext(const char* text) {
    return text ? std::string(text) : std::string();
}

std::string utext(const std::string& text) {
    return text;
}

void print(const char* fmt, ...) {
    if (!fmt) return;
    va_list args;
    va_start(args, fmt);
    vprintf(fmt, args);
    va_end(args);
}

qrx_path::qrx_path(const type&, const char* address) {
    static const char kPrefix[] = "file:///";
    if (!address || strncmp(address, kPrefix, sizeof kPrefix - 1) != 0) return;
    const std::string text(address + strlen("file://"));
    std::string path;
    path.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                path.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        path.push_back(text[i]);
    }
    // "%00" would put a zero byte in the path, and opening it would open the
    // shorter path before that byte: such an address is refused like others.
    if (path.find('\0') != std::string::npos) return;
    _path = path;
}

// Opens `path` for reading only when it is a regular file (links followed).
// Opening without blocking first means a FIFO is refused instead of waiting for
// a writer; a device such as /dev/zero is refused too, as it never ends.
FILE* qrx_path::open_regular(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st;
    int code = 0;
    if (fstat(fd, &st) != 0) {
        code = errno;
    } else if (!S_ISREG(st.st_mode)) {
        code = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    } else {
        const int flags = fcntl(fd, F_GETFL);
        if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) code = errno;
    }
    FILE* file = code == 0 ? fdopen(fd, "rb") : nullptr;
    if (!file) {
        if (code == 0) code = errno;
        ::close(fd);
        errno = code;
    }
    return file;
}

FILE* qrx_path::open(const mode& how) const {
    const char* text = how == read ? "rb" : how == write ? "wb+" : "rb+";
    FILE* file = how == read ? open_regular(_path) : fopen(_path.c_str(), text);
    if (!file) fprintf(stderr, "qrx_path::open fopen(%s, %s) returned NULL\n", _path.c_str(), text);
    return file;
}

bool qrx_path::remove() const {
    return unlink(_path.c_str()) == 0;
}

bool qrx_path::remove_folder() const {
    return rmdir(_path.c_str()) == 0;
}

bool qrx_path::folder() const {
    return mkdir(_path.c_str(), 0700) == 0;
}

bool qrx_path::exist() const {
    return access(_path.c_str(), F_OK) == 0;
}

bool qrx_path::rename(const std::string& to) const {
    return ::rename(_path.c_str(), to.c_str()) == 0;
}

bool qrx_path::copy(const std::string& to) const {
    return Korvel::CopyFileWithMetadata(_path, to);
}

std::string qrx_path::get_name() const {
    const size_t slash = _path.rfind(useparator[0]);
    qrx_path name(slash == std::string::npos ? _path : _path.substr(slash + 1));
    name.set_extension("");
    return name._path;
}

std::string qrx_path::get_extension() const {
    const size_t dot = ExtensionDot(_path);
    return dot == std::string::npos ? std::string() : _path.substr(dot);
}

void qrx_path::set_extension(const std::string& ext) {
    const size_t dot = ExtensionDot(_path);
    if (dot != std::string::npos) _path.resize(dot);
    _path += ext;
}

bool qrx_path::use_extension(const std::string& ext) const {
    const std::string mine = get_extension();
    return mine.size() == ext.size() && strncasecmp(mine.c_str(), ext.c_str(), mine.size()) == 0;
}

std::string qrx_path::get_path() const {
    const size_t slash = _path.rfind(useparator[0]);
    return slash == std::string::npos ? std::string() : _path.substr(0, slash + 1);
}

bool qrx_path::is_folder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

qrx_path::filelist qrx_path::parse(const std::string& folder, bool recursive) {
    filelist list;
    ParseInto(folder, recursive, 0, &list);
    return list;
}

std::string qrx_tmpfile::tmpname(const std::string& folder) {
    thread_local std::minstd_rand generator(std::random_device{}());
    char name[64];
    snprintf(name, sizeof name, "_QRX_%lx%x.tmp", static_cast<unsigned long>(clock()),
             static_cast<unsigned>(generator()));
    return folder + name;
}

}  // namespace QRX
