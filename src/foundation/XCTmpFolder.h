// Owner of the per-user, per-application temporary folder
// ("/var/tmp/Korvel_<user id>/<application>/") and of its ".Lock" file.
// The process that initialises the folder holds an open-file-description
// write lock on ".Lock" from byte 3 on for the rest of its life, so that no
// other instance empties the folder while it runs. The folder is checked and
// emptied through one open handle, never through a link, and only when its
// per-user parent is owned by this user and writable by nobody else. The
// folder path is process-wide, set once on the main thread at start-up.
#pragma once

#include <string>

/// Owner of the per-user, per-application temporary folder (by default
/// "/var/tmp/Korvel_uid/name/") and of its ".Lock" file. The process that
/// initialises the folder holds a write lock on ".Lock" for the rest of its
/// life, so that no other instance empties the folder while it runs. The
/// folder is checked and emptied through one open handle, never through a
/// link, and only when its per-user parent is owned by this user and writable
/// by nobody else; refusals are reported as errors through XCReporter and
/// never raise. All static; the folder path is process-wide, set once on the
/// main thread at start-up.
class XCTmpFolder {
public:
    /// Sets up the temporary folder of application `name`. Keeps an already
    /// stored path (re-creating missing folders and taking the lock when not
    /// held); otherwise uses DefaultFolderPath() for this user, takes the lock
    /// and, when it could be had, empties the folder (the lock file stays).
    /// Refusals are reported; the start goes on.
    static void InitDefaultTmpFolderPath(const char* name);
    /// Stores the path (ending in "/") and creates, owner-only, its parent and
    /// the folder itself when missing. A lock held on another folder is released.
    static void SetFolderPath(const char* path);
    /// The stored folder path, empty before one is set.
    static const char* GetFolderPath();
    /// True when the folder and its parent pass the checks above and no other
    /// process holds a lock on the ".Lock" file (always true in the process
    /// that holds it). The ".Lock" is created when missing; anything but a
    /// regular file there is refused. Never drops this process's own lock.
    static bool CanCleanFolder();
    /// Takes the lock when not held, then empties the folder (the lock file
    /// stays); with `removeFolder`, also removes the lock file and the folder
    /// and releases the lock.
    static void CleanTmpFolder(bool removeFolder);

    /// Sets the folder under which per-user folders are made; "/var/tmp/"
    /// unless set (tests). A "/" is added when missing.
    static void SetRootFolder(const char* root);
    /// The folder under which per-user folders are made.
    static const std::string& GetRootFolder();
    /// The root folder + "Korvel_" + `uid` + "/" + `name` + "/".
    static std::string DefaultFolderPath(unsigned uid, const char* name);
    /// The lock file of a temporary folder path: the path followed by ".Lock".
    static std::string LockFilePath(const std::string& folder);
    /// True while this process holds the lock of the stored folder.
    static bool HoldsLock();
    /// Forgets the stored path and releases the lock, so that the next
    /// InitDefaultTmpFolderPath() starts afresh (tests).
    static void ForgetFolderPath();
};
