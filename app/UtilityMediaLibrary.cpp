#include "UtilityMediaLibrary.h"

#include <sys/stat.h>

#include <stdexcept>

#include "base/MCApplication4.h"
#include "base/XCPreferences4.h"
#include "foundation/CChemin.h"
#include "foundation/XCThread.h"
#include "image/MediaFileTypes.h"
#include "platform/services/FolderChooser.h"
#include "platform/services/MainThread.h"

using Korvel::CChemin;
using Korvel::sMediaImportResult;
using Korvel::XCMediasDatabase;

namespace {

const char kDatabaseName[] = "VxlMediaDB.db";

// A library connection of our own: the application's shared one keeps the
// folder it was first made with.
std::unique_ptr<XCMediasDatabase> OpenLibrary(const std::string& folder) {
    try {
        auto db = std::make_unique<XCMediasDatabase>(CChemin(folder).DonneURL().c_str());
        if (!db->OpenDB(CChemin(folder).Ajoute(kDatabaseName).c_str())) return nullptr;
        return db;
    } catch (const std::invalid_argument&) {
        return nullptr;
    }
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

class UtilityMediaLibrary::ImportThread : public Korvel::XCThread {
public:
    ImportThread(std::string folder, std::shared_ptr<bool> alive, UtilityMediaLibrary& owner,
                 Progress progress, Finished finished)
        : XCThread("Media import"),
          mFolder(std::move(folder)),
          mAlive(std::move(alive)),
          mOwner(owner),
          mProgress(std::move(progress)),
          mFinished(std::move(finished)) {}

    void Run() override {
        sMediaImportResult result;
        if (std::unique_ptr<XCMediasDatabase> db = OpenLibrary(mFolder)) {
            size_t shown = static_cast<size_t>(-1);
            result =
                db->ImportMedias({}, Korvel::IsLibraryMediaName, [&](size_t done, size_t total) {
                    // A hundred steps at most reach the main thread.
                    const size_t percent = total ? done * 100 / total : 100;
                    if (percent == shown) return;
                    shown = percent;
                    Post([done, total](UtilityMediaLibrary& owner, ImportThread& thread) {
                        (void)owner;
                        if (thread.mProgress) thread.mProgress(done, total);
                    });
                });
            db->CloseDB();
        } else {
            result.error = "the media library cannot be opened";
        }
        Post([result](UtilityMediaLibrary& owner, ImportThread& thread) {
            owner.mImporting = false;
            owner.countMedia();
            if (thread.mFinished) thread.mFinished(result);
        });
    }

private:
    // Runs `work` on the main thread while the owner still exists.
    void Post(std::function<void(UtilityMediaLibrary&, ImportThread&)> work) {
        std::shared_ptr<bool> alive = mAlive;
        UtilityMediaLibrary* owner = &mOwner;
        ImportThread* thread = this;
        platform::runOnMainThreadAsync([alive, owner, thread, work = std::move(work)] {
            if (*alive) work(*owner, *thread);
        });
    }

    const std::string mFolder;
    const std::shared_ptr<bool> mAlive;
    UtilityMediaLibrary& mOwner;
    const Progress mProgress;
    const Finished mFinished;
};

UtilityMediaLibrary::UtilityMediaLibrary(MCApplication4& application)
    : mApplication(application), mFolder(application.GetMediaFolder()) {
    countMedia();
}

UtilityMediaLibrary::~UtilityMediaLibrary() {
    *mAlive = false;
    joinImport();
}

void UtilityMediaLibrary::joinImport() {
    if (mThread) mThread->Join();
}

void UtilityMediaLibrary::countMedia() {
    mCount = 0;
    if (!IsFolder(mFolder)) return;
    const std::string file = CChemin(mFolder).Ajoute(kDatabaseName).str();
    struct stat st;
    if (stat(file.c_str(), &st) != 0) return;
    std::unique_ptr<XCMediasDatabase> db = OpenLibrary(mFolder);
    mCount = db ? db->CountMedias() : -1;
    if (db) db->CloseDB();
}

bool UtilityMediaLibrary::setFolder(const std::string& folder) {
    if (mImporting || !IsFolder(folder)) return false;
    if (!mApplication.SetPreferenceData(pref_MediaFolderPath, folder)) return false;
    mFolder = folder;
    countMedia();
    return true;
}

bool UtilityMediaLibrary::chooseFolder(const std::string& title) {
    if (mImporting) return false;
    const std::optional<std::string> chosen = platform::chooseFolder(title, mFolder);
    return chosen && setFolder(*chosen);
}

bool UtilityMediaLibrary::startImport(Progress progress, Finished finished) {
    if (mImporting || !IsFolder(mFolder)) return false;
    joinImport();
    mThread = std::make_unique<ImportThread>(mFolder, mAlive, *this, std::move(progress),
                                             std::move(finished));
    mImporting = true;
    try {
        mThread->Start();
    } catch (const std::exception&) {
        mImporting = false;
        return false;
    }
    return true;
}
