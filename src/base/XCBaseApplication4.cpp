#include "base/XCBaseApplication4.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "base/XCPreferences4.h"
#include "db/XIMediasDatabase.h"
#include "foundation/CChemin.h"
#include "foundation/FolderHandles.h"
#include "foundation/TailCopy.h"
#include "foundation/XCDirectory.h"
#include "foundation/XCReporter.h"
#include "foundation/XCTmpFolder.h"
#include "image/services/XCImageTool.h"
#include "platform/CrashReports.h"
#include "platform/CrashSymbols.h"
#include "sysinfo/XCSystemInfo.h"
#include "xml/XCTranslationsMgr.h"

using Korvel::CChemin;
using Korvel::XCReporter;
using Korvel::XIReporter;

XCBaseApplication4* XCBaseApplication4::sInstance = nullptr;

XCBaseApplication4::XCBaseApplication4()
    : mISOLanguage(Korvel::eISO639_None), mCollectorDatabase(nullptr), mMediasDatabase(nullptr) {
    sInstance = this;
}

XCBaseApplication4::~XCBaseApplication4() {
    // End the reporter scope first: it puts back the reporters that were current before.
    mReporterScope.reset();
    mFileReporter.reset();
    if (sInstance == this) sInstance = nullptr;
}

XCBaseApplication4* XCBaseApplication4::GetBaseApplicationInstance() {
    return sInstance;
}

std::string XCBaseApplication4::FormatTime(time_t when) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    struct tm t;
    if (!localtime_r(&when, &t)) return {};
    char buffer[64];
    snprintf(buffer, sizeof buffer, "%s %s %2d %02d:%02d:%02d %d", days[t.tm_wday % 7],
             months[t.tm_mon % 12], t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 1900 + t.tm_year);
    return buffer;
}

void XCBaseApplication4::WriteBanner(const std::string& line3, const std::string& line4) {
    XCReporter::Message(XIReporter::kMessage, "%s",
                        "--  --  --  --  --  --  --  --  --  --  --  --  --  --  --  --  --");
    XCReporter::Message(XIReporter::kMessage, "%s", " ____");
    XCReporter::Message(XIReporter::kMessage, "%s", line3.c_str());
    XCReporter::Message(XIReporter::kMessage, "%s", line4.c_str());
    XCReporter::Message(XIReporter::kMessage, "%s", " \\  / ");
    XCReporter::Message(XIReporter::kMessage, "%s",
                        "--\\/--  --  --  --  --  --  --  --  --  --  --  --  --  --  --  --");
}

bool XCBaseApplication4::AppInitialisation(std::string name) {
    mApplicationName = std::move(name);
    // Before the new log replaces the previous one, so that it can be kept.
    CollectDiagnosticReports();
    // The file reporter deletes the previous log: every run starts a fresh one.
    mFileReporter = std::make_unique<Korvel::XCFileReporter>(GetReporterPath(false).c_str());
    mReporterScope = std::make_unique<Korvel::XStPushReporter>(mFileReporter.get(), true);
    // What the collection could not do, now that there is a log to say it in;
    // also on standard error, as a full disk may keep the log from taking it.
    for (const std::string& problem : mCollectionProblems) {
        XCReporter::Error("%s", problem.c_str());
        fprintf(stderr, "%s\n", problem.c_str());
    }
    XCTmpFolder::InitDefaultTmpFolderPath(mApplicationName.c_str());
    const std::string now = FormatTime(time(nullptr));
    WriteBanner("/\\/\\/\\ " + GetApplicationVersionString(), "\\/\\/\\/ Start time : " + now);
    if (XCSystemInfo* info = XCSystemInfo::GetSystemInfoInstance())
        XCReporter::Message(XIReporter::kMessage, "System Info\n%s",
                            info->GetSystemInfoStamp().c_str());
    // The interface language's translations, with English as fallback; a
    // failure is reported there and does not stop the start.
    const Korvel::eISO639 language = GetISOLanguage();
    Korvel::XCTranslationsMgr::Create(GetTranslationFilePath(true), language, true);
    WriteDLLVersionsInLog();
    return true;
}

void XCBaseApplication4::AppTermination() {
    Korvel::XCTranslationsMgr::Terminate();
    if (mMediasDatabase) {
        mMediasDatabase->Destroy();
        mMediasDatabase = nullptr;
    }
    const std::string now = FormatTime(time(nullptr));
    WriteBanner("/\\/\\/\\ Application was terminated normally", "\\/\\/\\/ End time : " + now);
}

Korvel::eISO639 XCBaseApplication4::GetISOLanguage() {
    return Korvel::eISO639_English;
}
std::string XCBaseApplication4::GetReporterPath(bool) {
    return {};
}
bool XCBaseApplication4::ImportFavoritesToMediaDataBase() {
    return false;
}
void XCBaseApplication4::WriteDLLVersionsInLog() const {}
std::string XCBaseApplication4::GetTranslationFilePath(bool) {
    return {};
}
std::string XCBaseApplication4::GetApplicationVersionString() {
    return {};
}
bool XCBaseApplication4::GetPlatformImage(int, QRX::qrx_image_RGBAn8*) {
    return false;
}
std::string XCBaseApplication4::GetResourcePlatformString(int) {
    return {};
}
std::string XCBaseApplication4::GetResourcePlatformString(std::string) {
    return {};
}
std::string XCBaseApplication4::GetApplicationUserFolder() {
    return {};
}
std::string XCBaseApplication4::GetDefaultMediaFolder() {
    return {};
}

std::string XCBaseApplication4::GetMediaFolder() {
    std::string folder;
    if (GetPreferenceData(pref_MediaFolderPath, folder)) return folder;
    return GetDefaultMediaFolder();
}
std::string XCBaseApplication4::GetREDFolderPath() {
    return {};
}
void XCBaseApplication4::SendCollectorDatas(const char*) {}

std::string XCBaseApplication4::GetMediaConverterConfigFilePath() {
    const std::string folder = GetApplicationUserFolder();
    if (folder.empty()) return {};
    return Korvel::CChemin(folder).Ajoute("MediaConverterConfig.txt").str();
}

void XCBaseApplication4::SetRenderingProductFactory(XIRenderingProductFactory* factory) {
    mRenderingProductFactory = factory;
    XCImageTool::Create()->SetRenderingProductFactory(factory);
}

std::string XCBaseApplication4::DiagnosticReportsFolder(const std::string& userFolder) {
    return CChemin(userFolder).Remonte().Remonte().Ajoute("Logs/DiagnosticReports").str();
}

namespace {

// Previous logs are copied up to this size; beyond it, their end.
constexpr std::uint64_t kPreviousLogMaxBytes = 16u << 20;

bool ByPath(const CChemin& a, const CChemin& b) {
    return a.str() < b.str();
}

// The 17-character stamp of a collection name: "YYYY-MM-DD-HHMMSS".
bool IsCollectionStamp(std::string_view text) {
    if (text.size() != 17) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 4 || i == 7 || i == 10;
        if (dash ? text[i] != '-' : (text[i] < '0' || text[i] > '9')) return false;
    }
    return true;
}

// Removes the oldest collections of `prefix` directly inside `userFolder`
// so that nine remain. Only folders named exactly prefix + stamp count: a
// user's own folder whose name merely begins with the prefix stays.
void PruneCollections(const std::string& userFolder, const std::string& prefix) {
    DIR* dir = opendir(userFolder.c_str());
    if (!dir) return;
    const int fd = dirfd(dir);
    std::vector<std::string> collections;
    while (dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            !IsCollectionStamp(name.substr(prefix.size())))
            continue;
        struct stat st;
        if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
            collections.emplace_back(name);
    }
    std::sort(collections.begin(), collections.end());
    if (collections.size() >= 10) {
        for (size_t i = 0; i < collections.size() - 9; ++i)
            Korvel::RemoveFolderAt(fd, collections[i].c_str());
    }
    closedir(dir);
}

// Whether the file at `path` was last changed before `when`.
bool WrittenBefore(const std::string& path, const struct timespec& when) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    return st.st_mtim.tv_sec < when.tv_sec ||
           (st.st_mtim.tv_sec == when.tv_sec && st.st_mtim.tv_nsec < when.tv_nsec);
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
    return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

}  // namespace

void XCBaseApplication4::KeepPreviousLog(const std::string& log, const CChemin& collection,
                                         const std::string& stamp) {
    const std::string copy = collection.Ajoute(CChemin(log).DonneNom()).str();
    if (Korvel::CopyFileTail(log, copy, kPreviousLogMaxBytes)) return;
    const int error = errno;
    std::string problem = "XCBaseApplication4::CollectDiagnosticReports : the previous log " + log +
                          " could not be copied into " + collection.str() + ": " + strerror(error);
    if (error == EINVAL) {
        mCollectionProblems.push_back(problem + " (not a regular file)");
        return;
    }
    // The new log replaces this one: without room for a copy, the log itself
    // moves into the collection (a rename needs no room), or aside.
    std::string kept;
    if (RenameNoReplace(log, copy))
        kept = copy;
    else if (RenameNoReplace(log, log + ".kept-" + stamp))
        kept = log + ".kept-" + stamp;
    problem += kept.empty() ? "; it could not be kept either" : "; it was moved to " + kept;
    mCollectionProblems.push_back(problem);
}

void XCBaseApplication4::MakeReportReadable(const std::string& copy) {
    // The raw report stays beside the readable one, under its name + ".raw".
    const std::string raw = copy + ".raw";
    if (!RenameNoReplace(copy, raw)) return;
    std::ifstream in(raw, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string readable = platform::symbolizeCrashReport(text.str());
    bool written = false;
    if (readable != text.str()) {
        std::ofstream out(copy, std::ios::binary | std::ios::trunc);
        out << readable;
        out.close();
        written = static_cast<bool>(out);
    }
    // Nothing resolved (or no room): the report stays as it came.
    if (!written) {
        unlink(copy.c_str());
        rename(raw.c_str(), copy.c_str());
    }
}

void XCBaseApplication4::CollectDiagnosticReports() {
    mCollectionProblems.clear();
    const std::string prefix = mApplicationName + "_DiagnosticReports_";
    char stamp[32] = "";
    const time_t now = time(nullptr);
    struct tm local;
    if (localtime_r(&now, &local)) strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    const std::string collectionName = prefix + stamp;

    const CChemin userFolder(GetApplicationUserFolder());
    // Without a user folder there is nowhere to collect: this raises before
    // anything is made (rather than at the root of the file system).
    const std::string reportsFolder = DiagnosticReportsFolder(userFolder.str());

    if (!userFolder.RepertoireExiste()) userFolder.CreerRepertoire(nullptr);
    PruneCollections(userFolder.str(), prefix);

    const CChemin collection = userFolder.Ajoute(collectionName.c_str());
    collection.CreerRepertoire(nullptr);

    CChemin log(GetReporterPath(false));
    log.ResolveSymbolicLink();
    // When the previous run's log was last written, if there was one.
    struct stat logStat;
    const bool hadLog = stat(log.str().c_str(), &logStat) == 0;
    if (log.FichierExiste()) KeepPreviousLog(log.str(), collection, stamp);

    CChemin reports(reportsFolder);
    reports.ResolveSymbolicLink();
    if (reports.RepertoireExiste()) {
        Korvel::XCDirectory reportWalk;
        reportWalk.Parcours(reports);
        std::vector<CChemin> found;
        for (const CChemin& file : reportWalk.GetFiles()) {
            if (std::string(file.DonneNom())
                    .compare(0, mApplicationName.size(), mApplicationName) == 0)
                found.push_back(file);
        }
        if (!found.empty()) {
            std::sort(found.begin(), found.end(), ByPath);
            const CChemin& newest = found.back();
            const std::string copy = collection.Ajoute(newest.DonneNom()).str();
            if (!Korvel::CopyFileTail(newest.str(), copy, kPreviousLogMaxBytes))
                mCollectionProblems.push_back(
                    "XCBaseApplication4::CollectDiagnosticReports : the report " + newest.str() +
                    " could not be copied into " + collection.str() + ": " + strerror(errno));
            else if (platform::isCrashReportName(newest.DonneNom(), mApplicationName) &&
                     (!hadLog || !WrittenBefore(newest.str(), logStat.st_mtim)))
                // Made readable once, when it is the previous run's: a report
                // older than that run's last log line was made readable before.
                MakeReportReadable(copy);
        }
    }
}

bool XCBaseApplication4::InitMediaDataBase() {
    const std::string folder = GetMediaFolder();
    if (folder.empty()) {
        XCReporter::Message(XIReporter::kMessage,
                            "XCBaseApplication4::InitMediaDataBase : Media Folder is empty.");
        return false;
    }
    const CChemin mediaFolder(folder);
    const std::string path = mediaFolder.Ajoute("VxlMediaDB.db").str();
    try {
        mMediasDatabase = Korvel::XIMediasDatabase::Create(mediaFolder.DonneURL().c_str());
    } catch (const std::exception& e) {
        XCReporter::Error("XCBaseApplication4::InitMediaDataBase : %s", e.what());
        return false;
    }
    if (!mMediasDatabase->OpenDB(path.c_str())) {
        XCReporter::Message(XIReporter::kMessage,
                            "XCBaseApplication4::InitMediaDataBase : Error in OpenDB call for %s.",
                            path.c_str());
        return false;
    }
    return true;
}

bool XCBaseApplication4::ReInitMediaDataBase() {
    if (!mMediasDatabase) return InitMediaDataBase();
    if (!mMediasDatabase->CloseDB()) return false;
    return mMediasDatabase->OpenDB(mMediasDatabase->GetDatabasePath().c_str());
}
