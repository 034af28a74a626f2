#include "foundation/CChemin.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "foundation/FileCopy.h"
#include "foundation/XCReporter.h"

namespace Korvel {

namespace {

const char kNoSlash[] = "Path doesn't contain '/'";

// Deeper folders are left as they are while emptying or copying; paths that
// deep exceed what the system accepts anyway.
constexpr int kMaxFolderDepth = 2048;

void FillError(std::string* error) {
    if (error)
        *error =
            XCReporter::GetLastSystemErrorEnglish(XIReporter::kError, XCReporter::kErrno, nullptr);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%" and two hexadecimal digits become one byte; a "%" without them is kept.
std::string DecodePercent(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

bool PathExists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// A relative link target names a file next to the link, not in the working folder.
std::string JoinLinkTarget(const std::string& link, const std::string& target) {
    if (target.empty() || target[0] == '/') return target;
    const size_t slash = link.rfind('/');
    if (slash == std::string::npos) return target;
    return link.substr(0, slash + 1) + target;
}

// Empties the folder open on `folder` (closed here). Entries are never
// followed through links: a link is removed like a file.
void EmptyFolderAt(int folder, int depth) {
    DIR* dir = fdopendir(folder);
    if (!dir) {
        close(folder);
        return;
    }
    const int fd = dirfd(dir);
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
        struct stat st;
        if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (depth >= kMaxFolderDepth) continue;
            const int sub = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0) EmptyFolderAt(sub, depth + 1);
            unlinkat(fd, name, AT_REMOVEDIR);
        } else if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) {
            unlinkat(fd, name, 0);
        }
    }
    closedir(dir);
}

// Makes `path` a link to `target`, replacing a file or link already there.
bool CopyLink(const std::string& target, const std::string& path) {
    if (symlink(target.c_str(), path.c_str()) == 0) return true;
    if (errno != EEXIST) return false;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) {
        errno = EEXIST;
        return false;
    }
    return unlink(path.c_str()) == 0 && symlink(target.c_str(), path.c_str()) == 0;
}

int CopyFolderContent(const std::string& source, const CChemin& target, std::string* error,
                      int depth) {
    DIR* dir = opendir(source.c_str());
    if (!dir) {
        FillError(error);
        return -1;
    }
    const std::string prefix = (!source.empty() && source.back() == '/') ? source : source + "/";
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
        const std::string from = prefix + name;
        const CChemin to = target.Ajoute(name);
        struct stat st;
        if (lstat(from.c_str(), &st) != 0) {
            FillError(error);
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            if (depth >= kMaxFolderDepth) continue;
            if (mkdir(to.c_str(), 0777) != 0) {
                // An existing destination is filled too, but only when it is a real folder.
                struct stat existing;
                if (errno != EEXIST || lstat(to.c_str(), &existing) != 0) {
                    FillError(error);
                    continue;
                }
                if (!S_ISDIR(existing.st_mode)) {
                    errno = ENOTDIR;
                    FillError(error);
                    continue;
                }
            }
            CopyFolderContent(from, to, error, depth + 1);
        } else if (S_ISREG(st.st_mode)) {
            if (!CopyFileWithMetadata(from, to.str(), false)) FillError(error);
        } else if (S_ISLNK(st.st_mode)) {
            std::string link;
            if (!ReadLinkTarget(from, &link) || !CopyLink(link, to.str())) FillError(error);
        }
    }
    closedir(dir);
    return 0;
}

}  // namespace

CChemin::CChemin(const char* path) : mPath(path ? path : "") {}

CChemin::CChemin(const std::string& path) : mPath(path) {}

CChemin::CChemin(const CChemin& other) : mPath(other.mPath) {}

CChemin::CChemin(ETypeChemin, const char* url) {
    PrendsURL(url);
}

bool CChemin::TestExtension(const char* ext) const {
    if (!ext) return false;
    const size_t length = strlen(ext);
    if (length > mPath.size()) return false;
    return strncasecmp(mPath.c_str() + mPath.size() - length, ext, length) == 0;
}

CChemin CChemin::ChangeExtension(const char* ext) const {
    const size_t dot = mPath.rfind('.');
    const size_t slash = mPath.rfind('/');
    // A "." in a folder name is no extension: the file name is kept whole.
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    std::string result = hasExtension ? mPath.substr(0, dot) : mPath;
    if (ext) result += ext;
    return CChemin(result);
}

CChemin CChemin::Remonte() const {
    const size_t slash = mPath.rfind('/');
    if (slash == std::string::npos) throw std::invalid_argument(kNoSlash);
    return CChemin(mPath.substr(0, slash));
}

CChemin CChemin::Ajoute(const char* name) const {
    std::string result = mPath;
    if (result.empty() || result.back() != '/') result += '/';
    if (name) result += name;
    return CChemin(result);
}

const char* CChemin::DonneNom() const {
    const size_t slash = mPath.rfind('/');
    return slash == std::string::npos ? mPath.c_str() : mPath.c_str() + slash + 1;
}

std::string CChemin::DonneNomSansExtension() const {
    const size_t slash = mPath.rfind('/');
    if (slash == std::string::npos) return mPath;
    const size_t dot = mPath.rfind('.');
    // A "." in a folder name is no extension of the file name.
    if (dot == std::string::npos || dot < slash) return mPath.substr(slash + 1);
    return mPath.substr(slash + 1, dot - slash - 1);
}

std::string CChemin::DonneChemin() const {
    const size_t slash = mPath.rfind('/');
    if (slash == std::string::npos) throw std::invalid_argument(kNoSlash);
    return mPath.substr(0, slash + 1);
}

std::string CChemin::DonneURL() const {
    std::string url = "file://";
    for (char c : mPath) {
        switch (c) {
            case '?':
                url += "%3F";
                break;
            case '%':
                url += "%25";
                break;
            case ' ':
                url += "%20";
                break;
            default:
                url += c;
        }
    }
    bool first = true;
    for (const auto& [name, value] : mParametres) {
        url += first ? '?' : '&';
        first = false;
        url += name;
        url += '=';
        url += value;
    }
    return url;
}

std::string CChemin::DonneNomURL() const {
    const std::string url = DonneURL();
    return url.substr(url.rfind('/') + 1);
}

void CChemin::PrendsURL(const char* url) {
    static const char kScheme[] = "file://";
    const size_t schemeLength = sizeof kScheme - 1;
    if (!url || strncmp(url, kScheme, schemeLength) != 0)
        throw std::invalid_argument("URL invalid");
    const std::string rest(url + schemeLength);
    const size_t question = rest.rfind('?');
    const std::string pathText = question == std::string::npos ? rest : rest.substr(0, question);
    const std::string query = question == std::string::npos ? "" : rest.substr(question + 1);

    std::string path = DecodePercent(pathText);
    // "%00" would put a zero byte in the path: every file operation would then
    // act on the shorter path before it, not on the one the address names.
    if (path.find('\0') != std::string::npos) throw std::invalid_argument("URL invalid");
    if (!path.empty() && !PathExists(path)) {
        // The address may name a mounted volume, or carry the volume name first.
        const size_t slash = path.find('/', 1);
        if (PathExists("/Volumes" + path)) {
            path = "/Volumes" + path;
        } else if (slash != std::string::npos && PathExists(path.substr(slash))) {
            path = path.substr(slash);
        }
    }
    mPath = path;

    std::map<std::string, std::string> parameters;
    if (!query.empty()) {
        size_t start = 0;
        for (;;) {
            const size_t amp = query.find('&', start);
            const std::string piece =
                query.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
            const size_t equal = piece.find('=');
            if (equal == std::string::npos) throw std::invalid_argument("URL parameter is invalid");
            parameters.emplace(piece.substr(0, equal), piece.substr(equal + 1));
            if (amp == std::string::npos) break;
            start = amp + 1;
        }
    }
    mParametres = std::move(parameters);
}

bool CChemin::RepertoireExiste() const {
    struct stat st;
    if (stat(mPath.c_str(), &st) != 0) {
        const int err = errno;
        if (err != ENOENT)
            XCReporter::Error("CChemin::RepertoireExiste stat(%s) returned  errno = %d\n",
                              mPath.c_str(), err);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) return false;
    return access(mPath.c_str(), F_OK) == 0;
}

bool CChemin::FichierExiste() const {
    return PathExists(mPath);
}

bool CChemin::PlusRecent(const CChemin& other) const {
    struct stat mine;
    if (stat(mPath.c_str(), &mine) != 0) return false;
    struct stat theirs;
    if (stat(other.mPath.c_str(), &theirs) != 0) return true;
    return mine.st_mtim.tv_sec >= theirs.st_mtim.tv_sec;
}

int CChemin::CreerRepertoire(std::string* error) const {
    // The process umask decides who else may use the folder.
    if (mkdir(mPath.c_str(), 0777) != 0) {
        FillError(error);
        return -1;
    }
    return 0;
}

int CChemin::DetruitRepertoire(std::string* error) const {
    if (rmdir(mPath.c_str()) != 0) {
        FillError(error);
        return -1;
    }
    return 0;
}

int CChemin::DetruitContenuRepertoire(std::string* error) const {
    const int folder = open(mPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        FillError(error);
        return -1;
    }
    EmptyFolderAt(folder, 0);
    return 0;
}

int CChemin::CopierContenuRepertoire(const CChemin& target, std::string* error) {
    return CopyFolderContent(mPath, target, error, 0);
}

bool CChemin::CopierVers(CChemin target, std::string* error) const {
    if (!CopyFileWithMetadata(mPath, target.mPath)) {
        FillError(error);
        return false;
    }
    return true;
}

int CChemin::DetruitFichier(std::string* error) const {
    if (unlink(mPath.c_str()) != 0) {
        FillError(error);
        return -1;
    }
    return 0;
}

FILE* CChemin::OpenFile(const char* mode, std::string* error) const {
    FILE* file = fopen(mPath.c_str(), mode ? mode : "rb");
    if (!file) FillError(error);
    return file;
}

bool CChemin::RenameFile(const char* newName) {
    if (!newName) return false;
    // Without a "/" the file lies in the working folder, where the new name goes too.
    const std::string to = mPath.find('/') == std::string::npos ? std::string(newName)
                                                                : Remonte().Ajoute(newName).mPath;
    return rename(mPath.c_str(), to.c_str()) == 0;
}

CChemin CChemin::Courant() {
    char buffer[1024];
    if (!getcwd(buffer, sizeof buffer)) return CChemin("");
    return CChemin(buffer);
}

void CChemin::CheminMac(unsigned char* out) const {
    if (mPath.size() > 255) throw std::runtime_error("Path too long");
    out[0] = static_cast<unsigned char>(mPath.size());
    memcpy(out + 1, mPath.data(), mPath.size());
}

void CChemin::RelatifMacVersWin() {
    const size_t colon = mPath.find(':');
    if (colon == std::string::npos) return;
    if (colon != 0) throw std::runtime_error("Path must be relative");
    std::string result = ".\\";
    size_t start = 1;
    for (;;) {
        const size_t next = mPath.find(':', start);
        if (next == std::string::npos) break;
        const std::string component = mPath.substr(start, next - start);
        result += component.empty() ? std::string("..\\") : component + "\\";
        start = next + 1;
    }
    result += mPath.substr(start);
    mPath = result;
}

void CChemin::RelatifWinVersMac() {}

void CChemin::AjouteParametre(const char* name, const char* value) {
    mParametres[name ? name : ""] = value ? value : "";
}

std::string CChemin::DonneParametre(const char* name) const {
    const auto it = mParametres.find(name ? name : "");
    return it == mParametres.end() ? std::string() : it->second;
}

void CChemin::DetruitParametre(const char* name) {
    mParametres.erase(name ? name : "");
}

std::string CChemin::DonneMessageErreurFonction(FonctionErrorMessageType type) {
    switch (type) {
        case kCreerFichier:
            return "CChemin::CreerFichier";
        case kCreerRepertoire:
            return "CChemin::CreerRepertoire";
        case kCopierFichier:
            return "CChemin::CopierFichier";
        case kCopierContenuRepertoire:
            return "CChemin::CopierContenuRepertoire";
        case kDetruitFichier:
            return "CChemin::DetruitFichier";
        case kDetruitRepertoire:
            return "CChemin::DetruitRepertoire";
        case kDetruitContenuRepertoire:
            return "CChemin::DetruitContenuRepertoire";
        default:
            return std::string();
    }
}

bool CChemin::ResolveSymbolicLink() {
    std::string result;
    if (!ResolveSymbolicLink(mPath, &result)) return false;
    mPath = result;
    return true;
}

bool CChemin::ResolveSymbolicLink(std::string path, std::string* result) {
    // Each prefix of the path that ends before a "/" is resolved in turn,
    // the resolved parent carrying over to the next prefix.
    bool resolved = false;
    std::string current;
    size_t begin = 0;
    size_t end = path.find('/');
    if (end == std::string::npos) end = path.size();
    for (;;) {
        std::string prefix;
        const std::string* candidate = &current;
        if (resolved) {
            current.append(path, begin, end - begin);
        } else {
            prefix = path.substr(0, end);
            candidate = &prefix;
        }
        std::string target;
        // Longer paths are refused by the system, so they cannot name a link.
        if (candidate->size() < PATH_MAX && ReadLinkTarget(*candidate, &target)) {
            current = JoinLinkTarget(*candidate, target);
            resolved = true;
        }
        if (end == path.size()) break;
        if (!resolved && end >= PATH_MAX) return false;
        begin = end;
        end = path.find('/', begin + 1);
        if (end == std::string::npos) end = path.size();
    }
    if (resolved && result) *result = current;
    return resolved;
}

}  // namespace Korvel
