// The one application object of the process: starts and stops the application
// in a fixed order, owns the application log (file reporter and reporter
// scope) and answers folders, interface language and versions. Made and used
// on the main thread; reached through GetBaseApplicationInstance().
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/eISO639.h"

namespace Korvel {
class CChemin;
class XCFileReporter;
class XIMediasDatabase;
class XStPushReporter;
}  // namespace Korvel
namespace QRX {
class qrx_image_RGBAn8;
}
class XCCollectorDatabase;
class XIRenderingProductFactory;

// Kinds of user alert; the buttons and style of each are the delegate's.
enum EAlertType : int {
    eAlertOk = 0,
    eAlertYesNo = 1,
    eAlertYesNoCancel = 2,
    eAlertQuit = 3,
    eAlertReplaceInstance = 4,
    eAlertCriticalOk = 5,
    eAlertCriticalYesNo = 6,
    eAlertCriticalQuit = 7,
    eAlertCriticalOk2 = 8,
    eAlertCriticalYesNo2 = 9,
    eAlertCriticalQuit2 = 10,
};

// Shows user alerts for the application object; the application delegate
// registers its implementation at start-up (the application layer sits below it).
class XIUserAlertHandler {
public:
    virtual ~XIUserAlertHandler() = default;
    // Answers 0 to 3 as the alert table of the delegate gives.
    virtual int showPlatformUserAlertWithType(EAlertType type, const std::string& stringID,
                                              const std::string& message) = 0;
};

class XCBaseApplication4 {
public:
    XCBaseApplication4();
    virtual ~XCBaseApplication4();
    XCBaseApplication4(const XCBaseApplication4&) = delete;
    XCBaseApplication4& operator=(const XCBaseApplication4&) = delete;

    // Start-up: name, fresh log, reporter scope, temporary folder, start banner.
    // When another user owns or can write the user folder or the log's folder
    // (or a folder above them), the start says so on standard error and runs
    // without a log file and without collecting the previous one.
    virtual bool AppInitialisation(std::string name);
    // Shutdown: end banner. Nothing is written to the log afterwards.
    virtual void AppTermination();
    virtual Korvel::eISO639 GetISOLanguage();
    virtual std::string GetReporterPath(bool);
    virtual bool ImportFavoritesToMediaDataBase();
    virtual void WriteDLLVersionsInLog() const;
    virtual std::string GetFlashPlayerFolderPath() = 0;
    virtual std::string GetWebGLPlayerFolderPath() = 0;
    virtual std::string GetTranslationFilePath(bool englishFallback);
    virtual void GetApplicationVersionNumber(unsigned& major, unsigned& minor, unsigned& release,
                                             unsigned& build) = 0;
    virtual std::string GetApplicationVersionString();
    virtual int PlatformUserAlert(const std::string& stringID, EAlertType type,
                                  const std::string& message) = 0;
    // Leaves the image untouched and answers false in the base.
    virtual bool GetPlatformImage(int id, QRX::qrx_image_RGBAn8* image);
    virtual std::string GetResourcePlatformString(int id);
    virtual std::string GetResourcePlatformString(std::string id);
    virtual std::string GetApplicationUserFolder();
    // The stored "MediaFolderPath" (even an empty one), else GetDefaultMediaFolder().
    virtual std::string GetMediaFolder();
    virtual std::string GetDefaultMediaFolder();
    virtual std::string GetAIESFolderPath() = 0;
    virtual std::string GetREDFolderPath();
    // Preference writes store and flush the value; false when the store
    // could not be written.
    virtual bool SetPreferenceData(const std::string& key, bool value) = 0;
    virtual bool SetPreferenceData(const std::string& key, int value) = 0;
    virtual bool SetPreferenceData(const std::string& key, double value) = 0;
    virtual bool SetPreferenceData(const std::string& key, const std::string& value) = 0;
    virtual void SendCollectorDatas(const char*);
    // Preference reads: true when the key holds a value of that type; the
    // value is untouched otherwise.
    virtual bool GetPreferenceData(const std::string& key, bool& value) = 0;
    virtual bool GetPreferenceData(const std::string& key, int& value) = 0;
    virtual bool GetPreferenceData(const std::string& key, double& value) = 0;
    virtual bool GetPreferenceData(const std::string& key, std::string& value) = 0;

    // Reads with a default: the fallback when the key holds no such value.
    template <class T>
    bool GetPreferenceData(const std::string& key, T& value, const T& fallback) {
        const bool found = GetPreferenceData(key, value);
        if (!found) value = fallback;
        return found;
    }
    // Reads an enumeration stored as its integer value.
    template <class E>
    bool GetPreferenceDataToEnum(const std::string& key, E& value, const E& fallback) {
        int stored = 0;
        const bool found = GetPreferenceData(key, stored);
        value = found ? static_cast<E>(stored) : fallback;
        return found;
    }

    // Keeps a dated copy of the previous log (its last 16 MB at most) and of
    // the newest crash report of this application in the user folder, pruning
    // old collections to nine; only folders directly in the user folder named
    // exactly prefix + stamp are pruned. When the log cannot be copied it is
    // moved into the collection (or aside as "<log>.kept-<stamp>"), never
    // lost; such failures are reported once the new log exists. Starts within
    // one second share a collection, and each keeps its log under a name of
    // its own ("-2", "-3"... before the extension). Logs kept aside are
    // pruned to nine like the collections. Raises std::invalid_argument when
    // there is no user folder.
    void CollectDiagnosticReports();
    // The diagnostic collections of this application in its user folder:
    // the folders (not links) directly inside named exactly the application
    // name, "_DiagnosticReports_" and a "YYYY-MM-DD-HHMMSS" stamp, oldest
    // first. The one answer to which folders are collections, for the
    // pruning and for the window that lists them.
    [[nodiscard]] std::vector<std::string> DiagnosticCollections();

    // Null before construction and after destruction.
    static XCBaseApplication4* GetBaseApplicationInstance();
    const std::string& GetApplicationName() const { return mApplicationName; }
    Korvel::XIMediasDatabase* GetMediasDBV5() const { return mMediasDatabase; }
    // Opens the media library "VxlMediaDB.db" in the media folder; false (with
    // a Message line) when there is no media folder or it cannot be opened.
    bool InitMediaDataBase();
    // Closes and opens the library again (or opens it the first time).
    bool ReInitMediaDataBase();
    XCCollectorDatabase* GetCollectorDatabase() const { return mCollectorDatabase; }
    // GetApplicationUserFolder() joined with "MediaConverterConfig.txt"; empty without it.
    std::string GetMediaConverterConfigFilePath();
    // Hands the factory to the image services, which take their products from
    // it at once; the caller keeps ownership of the factory.
    void SetRenderingProductFactory(XIRenderingProductFactory* factory);
    XIRenderingProductFactory* GetRenderingProductFactory() const {
        return mRenderingProductFactory;
    }

    // The current local time in the asctime layout, without the newline.
    static std::string FormatTime(time_t when);
    // The folder where the system (here: the application itself) keeps crash
    // reports: the user folder's grandparent joined with "Logs/DiagnosticReports".
    // Raises std::invalid_argument for a user folder without two levels.
    static std::string DiagnosticReportsFolder(const std::string& userFolder);

protected:
    Korvel::eISO639 mISOLanguage;

private:
    void WriteBanner(const std::string& line3, const std::string& line4);
    // Whether the user folder and the folder of the log are the user's own
    // (nobody else can own or write them, nor a folder above them); when not,
    // `why` says what is wrong.
    bool LogFoldersArePrivate(const std::string& logPath, std::string* why);
    // Replaces the collected copy of one of the application's own crash
    // reports by its readable form; the raw one is kept beside it.
    void MakeReportReadable(const std::string& copy);
    // Keeps in `collection` the system's record (coredumpctl) of this
    // program's newest crash at or after `since`, when there is one.
    void KeepSystemCrashRecord(const std::string& collection, long long since);
    void KeepPreviousLog(const std::string& log, const Korvel::CChemin& collection,
                         const std::string& stamp);

    XCCollectorDatabase* mCollectorDatabase;
    Korvel::XIMediasDatabase* mMediasDatabase;
    std::unique_ptr<Korvel::XCFileReporter> mFileReporter;
    std::unique_ptr<Korvel::XStPushReporter> mReporterScope;
    std::string mApplicationName;
    // Failures of the last collection, reported once the log exists.
    std::vector<std::string> mCollectionProblems;
    XIRenderingProductFactory* mRenderingProductFactory = nullptr;

    static XCBaseApplication4* sInstance;
};
