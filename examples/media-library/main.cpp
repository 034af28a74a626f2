// The media library from a worker thread: the worker opens a connection of
// its own and imports a media folder in one transaction, handing its progress
// to the main thread through a locked queue; the main thread, with its own
// connection, lists what was stored once the worker has ended.
//   media-library MEDIA_FOLDER
#include <cstdio>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "db/XCMediasDatabase.h"
#include "foundation/CChemin.h"
#include "image/MediaFileTypes.h"

using Korvel::CChemin;
using Korvel::XCMediasDatabase;

//! [open]
// One connection per thread: a connection is never handed to another thread.
std::unique_ptr<XCMediasDatabase> openLibrary(const std::string& folder) {
    try {
        auto library = std::make_unique<XCMediasDatabase>(CChemin(folder).DonneURL().c_str());
        if (!library->OpenDB(CChemin(folder).Ajoute("VxlMediaDB.db").c_str())) return nullptr;
        return library;
    } catch (const std::invalid_argument&) {
        return nullptr;  // not a folder path
    }
}
//! [open]

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: media-library MEDIA_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];

    //! [worker]
    std::mutex lock;
    std::vector<std::string> progress;  // written by the worker, read by the main thread
    Korvel::sMediaImportResult result;
    std::thread worker([&] {
        std::unique_ptr<XCMediasDatabase> library = openLibrary(folder);
        if (!library) return;
        result =
            library->ImportMedias({}, Korvel::IsLibraryMediaName, [&](size_t done, size_t total) {
                std::lock_guard<std::mutex> hold(lock);
                progress.push_back(std::to_string(done) + "/" + std::to_string(total));
            });
    });
    worker.join();  // a windowed application posts to the main thread instead
    //! [worker]

    for (const std::string& step : progress)
        printf("imported %s\n", step.c_str());
    if (!result.completed) {
        fprintf(stderr, "media-library: the import failed: %s\n", result.error.c_str());
        return 1;
    }
    std::unique_ptr<XCMediasDatabase> library = openLibrary(folder);
    std::vector<Korvel::sMediaRecord> records;
    if (!library || !library->ListMedias(records)) return 1;
    for (const Korvel::sMediaRecord& record : records)
        printf("%s\n", record.fileName.c_str());
    printf("%zu added, %zu ignored\n", result.added, result.ignored);
    return 0;
}
