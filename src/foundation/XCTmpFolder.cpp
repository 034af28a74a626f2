#include "foundation/XCTmpFolder.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "foundation/CChemin.h"
#include "foundation/XCReporter.h"

using Korvel::CChemin;
using Korvel::XCReporter;

namespace {

std::string& FolderPath() {
    static std::string path;
    return path;
}

std::string& RootFolder() {
    static std::string root = "/var/tmp/";
    return root;
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The parent that SetFolderPath creates: for "a/b/c/" that is "a/b".
bool ParentOf(const std::string& path, std::string* parent) {
    try {
        *parent = CChemin(path).Remonte().Remonte().str();
        return true;
    } catch (const std::invalid_argument&) {
        return false;
    }
}

// A folder that is about to be emptied must be a real folder of this user:
// emptying through a link, or inside somebody else's folder, could delete
// files that are not ours.
bool IsOwnFolder(const std::string& path) {
    struct stat st;
    const std::string target = WithoutTrailingSlashes(path);
    if (lstat(target.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
        XCReporter::Error(
            "XCTmpFolder: %s is not a folder owned by this user (a link or another owner); "
            "the temporary folder is not emptied",
            target.c_str());
        return false;
    }
    return true;
}

bool FolderIsSafeToEmpty(const std::string& folder) {
    if (folder.empty()) return false;
    std::string parent;
    if (ParentOf(folder, &parent) && !parent.empty() && !IsOwnFolder(parent)) return false;
    return IsOwnFolder(folder);
}

void CreateOwnerOnly(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        XCReporter::Error("XCTmpFolder: cannot create %s: %s", path.c_str(),
                          XCReporter::GetLastSystemErrorEnglish(Korvel::XIReporter::kError,
                                                                XCReporter::kErrno, nullptr)
                              .c_str());
}

}  // namespace

void XCTmpFolder::InitDefaultTmpFolderPath(const char* name) {
    if (!FolderPath().empty()) {
        const std::string stored = FolderPath();
        SetFolderPath(stored.c_str());
        return;
    }
    SetFolderPath(DefaultFolderPath(static_cast<unsigned>(getuid()), name).c_str());
    if (CanCleanFolder()) CChemin(FolderPath()).DetruitContenuRepertoire(nullptr);
}

void XCTmpFolder::SetFolderPath(const char* path) {
    FolderPath() = path ? path : "";
    const std::string& folder = FolderPath();
    if (folder.empty()) return;
    std::string parent;
    if (ParentOf(folder, &parent) && !parent.empty() && !CChemin(parent).RepertoireExiste())
        CreateOwnerOnly(parent);
    if (!CChemin(folder).RepertoireExiste()) CreateOwnerOnly(folder);
}

const char* XCTmpFolder::GetFolderPath() {
    return FolderPath().c_str();
}

bool XCTmpFolder::CanCleanFolder() {
    if (!FolderIsSafeToEmpty(FolderPath())) return false;
    const std::string lockPath = LockFilePath(FolderPath());
    if (access(lockPath.c_str(), F_OK) != 0) {
        const int created =
            open(lockPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (created >= 0) {
            close(created);
            return true;
        }
        // Made by another process in the meantime: ask its lock as below.
        if (errno != EEXIST) return true;
    }
    const int fd = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fprintf(stderr, "XCTmpFolder::CanCleanFolder() open(%s) returned error: %d\n",
                lockPath.c_str(), errno);
        return false;
    }
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 3;
    lock.l_len = 0;
    lock.l_pid = getpid();
    if (fcntl(fd, F_GETLK, &lock) != 0) {
        fprintf(stderr, "XCTmpFolder::CanCleanFolder() fcntl (%s) returned error: %d\n",
                lockPath.c_str(), errno);
        close(fd);
        return false;
    }
    close(fd);
    // No conflicting lock: the answer is unchanged apart from the type.
    return lock.l_type == F_UNLCK;
}

void XCTmpFolder::CleanTmpFolder(bool removeFolder) {
    if (!CanCleanFolder()) return;
    const CChemin folder(FolderPath());
    folder.DetruitContenuRepertoire(nullptr);
    if (removeFolder) folder.DetruitRepertoire(nullptr);
}

void XCTmpFolder::SetRootFolder(const char* root) {
    RootFolder() = root ? root : "";
    if (RootFolder().empty() || RootFolder().back() != '/') RootFolder() += '/';
}

const std::string& XCTmpFolder::GetRootFolder() {
    return RootFolder();
}

std::string XCTmpFolder::DefaultFolderPath(unsigned uid, const char* name) {
    return RootFolder() + "Korvel_" + std::to_string(uid) + "/" + (name ? name : "") + "/";
}

std::string XCTmpFolder::LockFilePath(const std::string& folder) {
    return folder + ".Lock";
}

void XCTmpFolder::ForgetFolderPath() {
    FolderPath().clear();
}
