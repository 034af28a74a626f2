// What the media library benchmarks share: a fresh media folder, removed with
// everything in it, and the check of SQLite's C interface answers.
#pragma once

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "foundation/CChemin.h"

namespace mediabench {

// A fresh folder under $KORVEL_BENCH_DIR, else the system's temporary folder.
class Folder {
public:
    Folder() {
        namespace fs = std::filesystem;
        const char* root = getenv("KORVEL_BENCH_DIR");
        std::string pattern = (fs::path(root && *root ? root : fs::temp_directory_path().string()) /
                               "korvel_bench_XXXXXX")
                                  .string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        mPath = pattern;
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(mPath, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const std::string& path() const { return mPath; }
    std::string url() const { return Korvel::CChemin(mPath).DonneURL(); }
    std::string database() const { return mPath + "/VxlMediaDB.db"; }

private:
    std::string mPath;
};

// Raises SQLite's message, prefixed with `what`, unless `code` is a success.
inline void Check(int code, sqlite3* db, const char* what) {
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

}  // namespace mediabench
