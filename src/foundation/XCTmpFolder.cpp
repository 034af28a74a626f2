#include "foundation/XCTmpFolder.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "foundation/CChemin.h"
#include "foundation/FolderHandles.h"
#include "foundation/XCReporter.h"

using Korvel::CChemin;
using Korvel::XCReporter;

namespace {

const char* const kLockName = ".Lock";

std::string& FolderPath() {
    static std::string path;
    return path;
}

std::string& RootFolder() {
    static std::string root = "/var/tmp/";
    return root;
}

// The descriptor of the ".Lock" whose lock this process holds, and the folder
// it belongs to. Kept open for the life of the process: the lock is an open
// file description lock, so closing other descriptors of the file keeps it.
int& HeldLock() {
    static int fd = -1;
    return fd;
}

std::string& HeldLockFolder() {
    static std::string folder;
    return folder;
}

void ReleaseLock() {
    if (HeldLock() >= 0) close(HeldLock());
    HeldLock() = -1;
    HeldLockFolder().clear();
}

bool HoldsLockOf(const std::string& folder) {
    return HeldLock() >= 0 && HeldLockFolder() == folder;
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

std::string ErrnoText(int error) {
    return std::to_string(error) + " " + strerror(error);
}

// Closes a descriptor when it goes out of scope.
struct Handle {
    int fd = -1;
    Handle() = default;
    explicit Handle(int d) : fd(d) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (fd >= 0) close(fd);
    }
    int release() {
        const int d = fd;
        fd = -1;
        return d;
    }
};

// The temporary folder and its per-user parent, opened once each without
// following a link and checked on the handles: both must be folders of this
// user, and the parent writable by this user alone (otherwise anyone could
// swap the folder for a link between two starts). Refusals are reported.
struct CheckedFolder {
    Handle parent;
    Handle folder;
    std::string name;
    bool ok = false;
};

void RefuseFolder(const std::string& path, const char* why) {
    XCReporter::Error(
        "XCTmpFolder: %s is not a folder owned by this user (%s); "
        "the temporary folder is not emptied",
        path.c_str(), why);
}

bool OpenChecked(const std::string& folderPath, CheckedFolder* checked) {
    if (folderPath.empty()) return false;
    const std::string folder = WithoutTrailingSlashes(folderPath);
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos || slash + 1 >= folder.size()) return false;
    const std::string parent = slash == 0 ? "/" : folder.substr(0, slash);
    checked->name = folder.substr(slash + 1);

    // Opens `name` under `at` without following a link and checks it is a
    // folder of this user; fills `st`. Refusals are reported.
    auto openOwn = [](int at, const std::string& name, const std::string& shown, Handle& handle,
                      struct stat& st) {
        handle.fd = Korvel::OpenFolderNoFollow(at, name.c_str());
        if (handle.fd < 0) {
            RefuseFolder(shown, errno == ELOOP || errno == ENOTDIR ? "a link or not a folder"
                                                                   : strerror(errno));
            return false;
        }
        if (fstat(handle.fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
            RefuseFolder(shown, "another owner");
            return false;
        }
        return true;
    };
    struct stat st;
    if (!openOwn(AT_FDCWD, parent, parent, checked->parent, st)) return false;
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        XCReporter::Error(
            "XCTmpFolder: %s is writable by other users (mode %03o); "
            "the temporary folder is not used",
            parent.c_str(), static_cast<unsigned>(st.st_mode & 0777));
        return false;
    }
    if (!openOwn(checked->parent.fd, checked->name, folder, checked->folder, st)) return false;
    checked->ok = true;
    return true;
}

// Opens the ".Lock" of the folder open on `folder`, creating it when missing,
// without following a link and without blocking (a FIFO would otherwise hang
// the open); anything but a regular file is refused. -1 on failure, reported.
int OpenLockFile(int folder, const std::string& lockPath, int access) {
    struct stat st;
    if (fstatat(folder, kLockName, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
        XCReporter::Error("XCTmpFolder: %s is not a regular file; the temporary folder is not used",
                          lockPath.c_str());
        return -1;
    }
    const int fd =
        openat(folder, kLockName, access | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        fprintf(stderr, "XCTmpFolder::CanCleanFolder() open(%s) returned error: %d\n",
                lockPath.c_str(), error);
        XCReporter::Error("XCTmpFolder: cannot open %s: %s", lockPath.c_str(),
                          ErrnoText(error).c_str());
        return -1;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        XCReporter::Error("XCTmpFolder: %s is not a regular file; the temporary folder is not used",
                          lockPath.c_str());
        return -1;
    }
    return fd;
}

struct flock LockRange(short type) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 3;
    lock.l_len = 0;
    lock.l_pid = 0;  // required by open file description locks
    return lock;
}

// Takes the write lock of the checked folder for this process. False when
// another process holds it or the lock file is refused.
bool TakeLock(const CheckedFolder& checked, const std::string& folderPath) {
    if (HoldsLockOf(folderPath)) return true;
    ReleaseLock();
    const std::string lockPath = XCTmpFolder::LockFilePath(folderPath);
    Handle lockFile(OpenLockFile(checked.folder.fd, lockPath, O_RDWR));
    if (lockFile.fd < 0) return false;
    struct flock lock = LockRange(F_WRLCK);
    if (fcntl(lockFile.fd, F_OFD_SETLK, &lock) != 0) {
        const int error = errno;
        if (error == EAGAIN || error == EACCES) {
            XCReporter::Message(Korvel::XIReporter::kMessage,
                                "XCTmpFolder: %s is in use by another running instance; "
                                "it is not emptied",
                                folderPath.c_str());
        } else {
            fprintf(stderr, "XCTmpFolder::CanCleanFolder() fcntl (%s) returned error: %d\n",
                    lockPath.c_str(), error);
        }
        return false;
    }
    HeldLock() = lockFile.release();
    HeldLockFolder() = folderPath;
    return true;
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
    if (FolderPath().empty())
        SetFolderPath(DefaultFolderPath(getuid(), name).c_str());
    else {
        const std::string stored = FolderPath();
        SetFolderPath(stored.c_str());
        // A later call only takes the lock again (after CleanTmpFolder(true)).
        if (HoldsLockOf(stored)) return;
        CheckedFolder checked;
        if (OpenChecked(stored, &checked)) TakeLock(checked, stored);
        return;
    }
    CheckedFolder checked;
    if (!OpenChecked(FolderPath(), &checked)) return;
    if (TakeLock(checked, FolderPath())) Korvel::EmptyOpenFolder(checked.folder.fd, kLockName);
}

void XCTmpFolder::SetFolderPath(const char* path) {
    FolderPath() = path ? path : "";
    if (!HoldsLockOf(FolderPath())) ReleaseLock();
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
    const std::string& folderPath = FolderPath();
    CheckedFolder checked;
    if (!OpenChecked(folderPath, &checked)) return false;
    if (HoldsLockOf(folderPath)) return true;
    const std::string lockPath = LockFilePath(folderPath);
    // A descriptor of its own: the query and its close touch no lock of ours.
    Handle lockFile(OpenLockFile(checked.folder.fd, lockPath, O_RDONLY));
    if (lockFile.fd < 0) return false;
    struct flock lock = LockRange(F_WRLCK);
    if (fcntl(lockFile.fd, F_OFD_GETLK, &lock) != 0) {
        fprintf(stderr, "XCTmpFolder::CanCleanFolder() fcntl (%s) returned error: %d\n",
                lockPath.c_str(), errno);
        return false;
    }
    return lock.l_type == F_UNLCK;
}

void XCTmpFolder::CleanTmpFolder(bool removeFolder) {
    const std::string folderPath = FolderPath();
    CheckedFolder checked;
    if (!OpenChecked(folderPath, &checked) || !TakeLock(checked, folderPath)) return;
    Korvel::EmptyOpenFolder(checked.folder.fd, kLockName);
    if (!removeFolder) return;
    unlinkat(checked.folder.fd, kLockName, 0);
    ReleaseLock();
    unlinkat(checked.parent.fd, checked.name.c_str(), AT_REMOVEDIR);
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
    return folder + kLockName;
}

bool XCTmpFolder::HoldsLock() {
    return HoldsLockOf(FolderPath());
}

void XCTmpFolder::ForgetFolderPath() {
    ReleaseLock();
    FolderPath().clear();
}
