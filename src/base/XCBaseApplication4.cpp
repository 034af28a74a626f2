#include "base/XCBaseApplication4.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "base/XCPreferences4.h"
#include "db/XIMediasDatabase.h"
#include "foundation/CChemin.h"
#include "foundation/FolderHandles.h"
#include "foundation/PrivateFolder.h"
#include "foundation/TailCopy.h"
#include "foundation/XCDirectory.h"
#include "foundation/XCReporter.h"
#include "foundation/XCTmpFolder.h"
#include "image/services/XCImageTool.h"
#include "platform/CrashReports.h"
#include "platform/CrashSymbols.h"
#include "platform/SystemCrashRecord.h"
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
    const std::string logPath = GetReporterPath(false);
    std::string refusal;
    if (LogFoldersArePrivate(logPath, &refusal)) {
        // Before the new log replaces the previous one, so that it can be kept.
        CollectDiagnosticReports();
        // The file reporter deletes the previous log: every run starts a fresh one.
        mFileReporter = std::make_unique<Korvel::XCFileReporter>(logPath.c_str());
        mReporterScope = std::make_unique<Korvel::XStPushReporter>(mFileReporter.get(), true);
    } else {
        // Another user could aim the log, or what is kept of it, at any file.
        mCollectionProblems.assign(1, "XCBaseApplication4::AppInitialisation : " + refusal +
                                          "; the application runs without a log file");
    }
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

// The collections of `prefix` directly inside `userFolder`, oldest first:
// only folders named exactly prefix + stamp count, so a user's own folder
// whose name merely begins with the prefix is none.
std::vector<std::string> CollectionsIn(int folder, const std::string& prefix) {
    std::vector<std::string> collections;
    const int fd = dup(folder);
    DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
    if (!dir) {
        if (fd >= 0) close(fd);
        return collections;
    }
    while (dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            !IsCollectionStamp(name.substr(prefix.size())))
            continue;
        struct stat st;
        if (fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
            collections.emplace_back(name);
    }
    closedir(dir);
    std::sort(collections.begin(), collections.end());
    return collections;
}

std::string CollectionPrefix(const std::string& applicationName) {
    return applicationName + "_DiagnosticReports_";
}

// Whether the log at `path` (`size` bytes) ends with the banner of a normal
// termination.
bool EndedNormally(const std::string& path, off_t size) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    char tail[1024];
    const off_t from = size > static_cast<off_t>(sizeof tail) ? size - sizeof tail : 0;
    const ssize_t n = pread(fd, tail, sizeof tail, from);
    close(fd);
    return n > 0 && std::string_view(tail, static_cast<size_t>(n))
                            .find("Application was terminated normally") != std::string_view::npos;
}

// The time (seconds since the epoch) of a collection stamp in local time.
long long StampTime(const std::string& stamp) {
    struct tm local = {};
    if (!strptime(stamp.c_str(), "%Y-%m-%d-%H%M%S", &local)) return 0;
    local.tm_isdst = -1;
    const time_t when = mktime(&local);
    return when == static_cast<time_t>(-1) ? 0 : static_cast<long long>(when);
}

// Removes the oldest collections of `prefix` directly inside `userFolder`
// so that nine remain.
void PruneCollections(const std::string& userFolder, const std::string& prefix) {
    const int folder = open(userFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    const std::vector<std::string> collections = CollectionsIn(folder, prefix);
    if (collections.size() >= 10) {
        for (size_t i = 0; i < collections.size() - 9; ++i)
            Korvel::RemoveFolderAt(folder, collections[i].c_str());
    }
    close(folder);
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

// How many names a kept log tries before giving up: starts within one
// second share a stamp, and each keeps its log under a name of its own.
constexpr int kUniqueNameTries = 1000;

// The n-th name for a kept file: `name` itself, then with "-2", "-3"...
// before its extension, or at its end when `atEnd`.
std::string NumberedName(const std::string& name, int n, bool atEnd) {
    if (n <= 1) return name;
    const std::string suffix = "-" + std::to_string(n);
    const size_t dot = name.rfind('.');
    const size_t slash = name.rfind('/');
    if (atEnd || dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return name + suffix;
    return name.substr(0, dot) + suffix + name.substr(dot);
}

// Calls `keep` with `name`, then numbered names, while it fails because the
// name is taken. The name used, or empty (errno from the last try).
template <class Keep>
std::string KeepUnderFreeName(const std::string& name, bool numberAtEnd, Keep keep) {
    for (int n = 1; n <= kUniqueNameTries; ++n) {
        const std::string candidate = NumberedName(name, n, numberAtEnd);
        if (keep(candidate)) return candidate;
        if (errno != EEXIST) return {};
    }
    return {};
}

// The order of a log kept aside, "<log>.kept-<stamp>" or
// "<log>.kept-<stamp>-<n>": by stamp, then by number; none for other names.
std::optional<std::pair<std::string, long>> KeptOrder(std::string_view name,
                                                      std::string_view prefix) {
    if (name.size() < prefix.size() + 17 || name.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    const std::string_view stamp = name.substr(prefix.size(), 17);
    if (!IsCollectionStamp(stamp)) return std::nullopt;
    std::string_view rest = name.substr(prefix.size() + 17);
    if (rest.empty()) return std::make_pair(std::string(stamp), 1L);
    if (rest[0] != '-' || rest.size() < 2 || rest.size() > 8) return std::nullopt;
    long n = 0;
    for (char c : rest.substr(1)) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return std::make_pair(std::string(stamp), n);
}

// Removes the oldest logs kept aside beside `log` so that nine remain, as
// the collections are pruned; other files are left alone.
void PruneKeptLogs(const std::string& log) {
    const size_t slash = log.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : log.substr(0, slash));
    const std::string prefix =
        (slash == std::string::npos ? log : log.substr(slash + 1)) + ".kept-";
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    const int fd = dirfd(dir);
    std::vector<std::pair<std::pair<std::string, long>, std::string>> kept;
    while (dirent* entry = readdir(dir)) {
        const auto order = KeptOrder(entry->d_name, prefix);
        struct stat st;
        if (order && fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode))
            kept.emplace_back(*order, entry->d_name);
    }
    std::sort(kept.begin(), kept.end());
    if (kept.size() >= 10) {
        for (size_t i = 0; i < kept.size() - 9; ++i)
            unlinkat(fd, kept[i].second.c_str(), 0);
    }
    closedir(dir);
}

}  // namespace

bool XCBaseApplication4::LogFoldersArePrivate(const std::string& logPath, std::string* why) {
    const size_t slash = logPath.rfind('/');
    const std::string logFolder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : logPath.substr(0, slash));
    std::string problem;
    const std::string userFolder = GetApplicationUserFolder();
    if ((userFolder.empty() || Korvel::IsPrivateFolder(userFolder, &problem)) &&
        Korvel::IsPrivateFolder(logFolder, &problem))
        return true;
    *why = "the log folder is not safe to write in: " + problem;
    return false;
}

void XCBaseApplication4::KeepPreviousLog(const std::string& log, const CChemin& collection,
                                         const std::string& stamp) {
    const std::string copy = collection.Ajoute(CChemin(log).DonneNom()).str();
    // Starts within one second share the collection: each copy takes a name
    // of its own.
    if (!KeepUnderFreeName(copy, false, [&](const std::string& to) {
             return Korvel::CopyFileTail(log, to, kPreviousLogMaxBytes);
         }).empty())
        return;
    const int error = errno;
    std::string problem = "XCBaseApplication4::CollectDiagnosticReports : the previous log " + log +
                          " could not be copied into " + collection.str() + ": " + strerror(error);
    if (error == EINVAL) {
        mCollectionProblems.push_back(problem + " (not a regular file)");
        return;
    }
    // The new log replaces this one: without room for a copy, the log itself
    // moves into the collection (a rename needs no room), or aside.
    const auto moveTo = [&](const std::string& to) { return RenameNoReplace(log, to); };
    std::string kept = KeepUnderFreeName(copy, false, moveTo);
    if (kept.empty()) kept = KeepUnderFreeName(log + ".kept-" + stamp, true, moveTo);
    problem += kept.empty() ? "; it could not be kept either" : "; it was moved to " + kept;
    mCollectionProblems.push_back(problem);
}

std::vector<std::string> XCBaseApplication4::DiagnosticCollections() {
    const std::string userFolder = GetApplicationUserFolder();
    if (userFolder.empty()) return {};
    const int folder = open(userFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return {};
    std::vector<std::string> collections =
        CollectionsIn(folder, CollectionPrefix(mApplicationName));
    close(folder);
    return collections;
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
    const std::string prefix = CollectionPrefix(mApplicationName);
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
    PruneKeptLogs(GetReporterPath(false));

    // The previous start made the newest collection so far.
    const std::vector<std::string> earlier = DiagnosticCollections();
    long long previousStart = earlier.empty() ? 0 : StampTime(earlier.back().substr(prefix.size()));

    const CChemin collection = userFolder.Ajoute(collectionName.c_str());
    collection.CreerRepertoire(nullptr);

    CChemin log(GetReporterPath(false));
    log.ResolveSymbolicLink();
    // Only a log of this user is kept: a link to someone else's file is not
    // copied (nor moved) into the collection.
    // When the previous run's log was last written, if there was one.
    struct stat logStat;
    const bool hadLog = lstat(log.str().c_str(), &logStat) == 0;
    // Only a run that did not end normally can have left a crash with the system.
    const bool endedNormally =
        hadLog && S_ISREG(logStat.st_mode) && EndedNormally(log.str(), logStat.st_size);
    if (hadLog) {
        if (S_ISREG(logStat.st_mode) && logStat.st_uid == geteuid())
            KeepPreviousLog(log.str(), collection, stamp);
        else
            mCollectionProblems.push_back(
                "XCBaseApplication4::CollectDiagnosticReports : " + log.str() +
                " is not a file of this user; it was not kept");
    }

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
            struct stat reportStat;
            const bool stated = stat(newest.str().c_str(), &reportStat) == 0;
            const std::string name = newest.DonneNom();
            // Made readable once, when it is the previous run's: a crash
            // report older than that run's last log line was made readable
            // before; a hang report (its run went on logging after it) when
            // it was written after the previous start.
            const bool previousRun =
                platform::isCrashReportName(name, mApplicationName) &&
                (!hadLog || !WrittenBefore(newest.str(), logStat.st_mtim) ||
                 (name.size() > 5 && name.compare(name.size() - 5, 5, ".hang") == 0 && stated &&
                  reportStat.st_mtim.tv_sec >= previousStart));
            if (!Korvel::CopyFileTail(newest.str(), copy, kPreviousLogMaxBytes))
                mCollectionProblems.push_back(
                    "XCBaseApplication4::CollectDiagnosticReports : the report " + newest.str() +
                    " could not be copied into " + collection.str() + ": " + strerror(errno));
            else if (previousRun)
                MakeReportReadable(copy);
            // The system's record is wanted only when newer than ours.
            if (stated)
                previousStart = std::max<long long>(previousStart, reportStat.st_mtim.tv_sec + 1);
        }
    }
    if (hadLog && !endedNormally) KeepSystemCrashRecord(collection.str(), previousStart);
}

void XCBaseApplication4::KeepSystemCrashRecord(const std::string& collection, long long since) {
    char executable[4096];
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (length <= 0) return;
    executable[length] = '\0';
    const std::string record = platform::systemCrashRecord(executable, since);
    if (record.empty()) return;
    const std::string path =
        CChemin(collection).Ajoute((mApplicationName + "_coredumpctl.txt").c_str()).str();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << record;
    out.close();
    if (!out)
        mCollectionProblems.push_back("XCBaseApplication4::CollectDiagnosticReports : " + path +
                                      " could not be written");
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
