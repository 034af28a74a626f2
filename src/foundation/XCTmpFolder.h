// Owner of the per-user, per-application temporary folder
// ("/var/tmp/Korvel_<user id>/<application>/") and of its ".Lock" file.
// A process that must keep its temporary folder from being emptied by another
// instance holds a write lock on the ".Lock" file from byte 3 on. The folder
// path is process-wide, set once on the main thread at start-up.
#pragma once

#include <string>

class XCTmpFolder {
public:
    // Keeps an already stored path (re-creating missing folders); otherwise
    // uses DefaultFolderPath for this user and empties the folder when no
    // other process holds its lock.
    static void InitDefaultTmpFolderPath(const char* name);
    // Stores the path (ending in "/") and creates, owner-only, its parent and
    // the folder itself when missing.
    static void SetFolderPath(const char* path);
    static const char* GetFolderPath();
    // True when no other process holds a write lock on the ".Lock" file and the
    // folder and its parent are real folders (not links) owned by this user.
    static bool CanCleanFolder();
    // Empties the folder when CanCleanFolder(), and removes it when `removeFolder`.
    static void CleanTmpFolder(bool removeFolder);

    // The folder under which per-user folders are made; "/var/tmp/" unless set
    // (tests). A "/" is added when missing.
    static void SetRootFolder(const char* root);
    static const std::string& GetRootFolder();
    // root + "Korvel_" + uid + "/" + name + "/".
    static std::string DefaultFolderPath(unsigned uid, const char* name);
    // The lock file of a temporary folder path: the path followed by ".Lock".
    static std::string LockFilePath(const std::string& folder);
    // Forgets the stored path, so that the next InitDefaultTmpFolderPath starts afresh.
    static void ForgetFolderPath();
};
