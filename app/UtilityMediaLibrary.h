// The media library of the utility's media folder, as the main window shows
// it: the folder (the "MediaFolderPath" preference), the number of media in
// its library (the file VxlMediaDB.db in the folder), and an import of the
// folder that runs on a worker thread with its own connection. Main thread
// only: progress and the end of an import are delivered on the main thread,
// while its events are handled. The destructor waits for a running import.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "db/XCMediasDatabase.h"

class MCApplication4;

class UtilityMediaLibrary {
public:
    using Progress = std::function<void(size_t done, size_t total)>;
    using Finished = std::function<void(const Korvel::sMediaImportResult& result)>;

    // Reads the folder from the application's preferences.
    explicit UtilityMediaLibrary(MCApplication4& application);
    ~UtilityMediaLibrary();
    UtilityMediaLibrary(const UtilityMediaLibrary&) = delete;
    UtilityMediaLibrary& operator=(const UtilityMediaLibrary&) = delete;

    // Empty when none is set.
    const std::string& folder() const { return mFolder; }
    // The media in the folder's library: 0 when there is no library file
    // yet (looking does not make one), -1 when it cannot be read.
    long mediaCount() const { return mCount; }

    // Stores the folder in the preferences and counts its library; refused
    // (false) while an import runs or for a folder that does not exist.
    bool setFolder(const std::string& folder);
    // Asks for a folder with the desktop's dialog; false when cancelled or refused.
    bool chooseFolder(const std::string& title);

    // Starts importing the whole folder; false without a folder or while an
    // import runs. `progress` and `finished` are called on the main thread.
    bool startImport(Progress progress, Finished finished);
    bool isImporting() const { return mImporting; }
    // Waits for the worker thread of the last import (its end is delivered
    // later, with the main thread's events).
    void joinImport();

private:
    class ImportThread;
    void countMedia();

    MCApplication4& mApplication;
    std::string mFolder;
    long mCount = 0;
    bool mImporting = false;
    // Cleared when this object goes, so that work still queued for the main
    // thread leaves it alone.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
    std::unique_ptr<ImportThread> mThread;
};
