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

/// Kinds of user alert; the buttons and style of each are the delegate's.
enum EAlertType : int {
    eAlertOk = 0,               ///< A message with an OK button.
    eAlertYesNo = 1,            ///< A question answered yes or no.
    eAlertYesNoCancel = 2,      ///< A question answered yes, no or cancel.
    eAlertQuit = 3,             ///< A message whose button quits.
    eAlertReplaceInstance = 4,  ///< Whether to replace another running instance.
    eAlertCriticalOk = 5,       ///< A critical message with an OK button.
    eAlertCriticalYesNo = 6,    ///< A critical question answered yes or no.
    eAlertCriticalQuit = 7,     ///< A critical message whose button quits.
    eAlertCriticalOk2 = 8,      ///< A second style of critical OK message.
    eAlertCriticalYesNo2 = 9,   ///< A second style of critical yes-no question.
    eAlertCriticalQuit2 = 10,   ///< A second style of critical quit message.
};

/// Shows user alerts for the application object; the application delegate
/// registers its implementation at start-up (the application layer sits below
/// it). Called on the main thread.
class XIUserAlertHandler {
public:
    virtual ~XIUserAlertHandler() = default;
    /// Shows the alert of `type` with the text of `stringID` and `message`,
    /// and answers 0 to 3 (the button chosen) as the delegate's alert table
    /// gives.
    virtual int showPlatformUserAlertWithType(EAlertType type, const std::string& stringID,
                                              const std::string& message) = 0;
};

/// The one application object of the process: starts and stops the
/// application in a fixed order, owns the application log (file reporter and
/// reporter scope) and the media library, and answers folders, interface
/// language, versions and preferences. The platform subclass supplies the
/// pure virtual answers. Made and used on the main thread; reached through
/// GetBaseApplicationInstance().
class XCBaseApplication4 {
public:
    /// Becomes the instance GetBaseApplicationInstance() answers.
    XCBaseApplication4();
    /// Ends the reporter scope (putting back the reporters that were current
    /// before) and the log, and stops being the instance.
    virtual ~XCBaseApplication4();
    XCBaseApplication4(const XCBaseApplication4&) = delete;
    XCBaseApplication4& operator=(const XCBaseApplication4&) = delete;

    /// Start-up under the application `name`: collects the previous run's
    /// diagnostics (CollectDiagnosticReports()), starts a fresh log at
    /// GetReporterPath() and makes it the reporter of every thread, sets up
    /// the temporary folder, writes the start banner and the system
    /// information, and loads the interface language's translations. When
    /// another user owns or can write the user folder or the log's folder (or
    /// a folder above them), the start says so on standard error and runs
    /// without a log file and without collecting the previous one. Answers
    /// true; the collection raises std::invalid_argument when there is no
    /// user folder.
    virtual bool AppInitialisation(std::string name);
    /// Shutdown: unloads the translations, closes the media library and
    /// writes the end banner. Nothing is written to the log afterwards.
    virtual void AppTermination();
    /// The interface language; English in the base.
    virtual Korvel::eISO639 GetISOLanguage();
    /// The path of the application log; empty in the base. The flag is not used.
    virtual std::string GetReporterPath(bool);
    /// Imports the favourites into the media library; false (nothing done) in the base.
    virtual bool ImportFavoritesToMediaDataBase();
    /// Writes the versions of the application's libraries to the log; nothing in the base.
    virtual void WriteDLLVersionsInLog() const;
    /// The folder of the Flash player's files.
    virtual std::string GetFlashPlayerFolderPath() = 0;
    /// The folder of the WebGL player's files.
    virtual std::string GetWebGLPlayerFolderPath() = 0;
    /// The translation file of the interface language; with `englishFallback`
    /// the English one when the language has none. Empty in the base.
    virtual std::string GetTranslationFilePath(bool englishFallback);
    /// The application's version as four numbers.
    virtual void GetApplicationVersionNumber(unsigned& major, unsigned& minor, unsigned& release,
                                             unsigned& build) = 0;
    /// The version text written in the start banner; empty in the base.
    virtual std::string GetApplicationVersionString();
    /// Shows a user alert of `type` with the text of `stringID` and `message`;
    /// answers the button chosen (0 to 3).
    virtual int PlatformUserAlert(const std::string& stringID, EAlertType type,
                                  const std::string& message) = 0;
    /// Fills `image` with the platform image `id`. Leaves the image untouched
    /// and answers false in the base.
    virtual bool GetPlatformImage(int id, QRX::qrx_image_RGBAn8* image);
    /// The platform resource text `id`; empty in the base.
    ///@{
    virtual std::string GetResourcePlatformString(int id);
    virtual std::string GetResourcePlatformString(std::string id);
    ///@}
    /// The application's per-user folder (created when missing); empty in the
    /// base and when there is none.
    virtual std::string GetApplicationUserFolder();
    /// The stored "MediaFolderPath" (even an empty one), else GetDefaultMediaFolder().
    virtual std::string GetMediaFolder();
    /// The media folder used when none is stored; empty in the base.
    virtual std::string GetDefaultMediaFolder();
    /// The folder of the default AIES files.
    virtual std::string GetAIESFolderPath() = 0;
    /// The folder of the RED renderer's files; empty in the base.
    virtual std::string GetREDFolderPath();
    /// Preference writes store and flush the value under `key`; false when
    /// the store could not be written.
    ///@{
    virtual bool SetPreferenceData(const std::string& key, bool value) = 0;
    virtual bool SetPreferenceData(const std::string& key, int value) = 0;
    virtual bool SetPreferenceData(const std::string& key, double value) = 0;
    virtual bool SetPreferenceData(const std::string& key, const std::string& value) = 0;
    ///@}
    /// Sends usage data to the collector; nothing in the base.
    virtual void SendCollectorDatas(const char*);
    /// Preference reads: true when `key` holds a value of that type; the
    /// value is untouched otherwise.
    ///@{
    virtual bool GetPreferenceData(const std::string& key, bool& value) = 0;
    virtual bool GetPreferenceData(const std::string& key, int& value) = 0;
    virtual bool GetPreferenceData(const std::string& key, double& value) = 0;
    virtual bool GetPreferenceData(const std::string& key, std::string& value) = 0;
    ///@}

    /// Reads with a default: `value` is `fallback` when the key holds no such
    /// value. True when the key held one.
    template <class T>
    bool GetPreferenceData(const std::string& key, T& value, const T& fallback) {
        const bool found = GetPreferenceData(key, value);
        if (!found) value = fallback;
        return found;
    }
    /// Reads an enumeration stored as its integer value, `fallback` when the
    /// key holds no integer. True when the key held one.
    template <class E>
    bool GetPreferenceDataToEnum(const std::string& key, E& value, const E& fallback) {
        int stored = 0;
        const bool found = GetPreferenceData(key, stored);
        value = found ? static_cast<E>(stored) : fallback;
        return found;
    }

    /// Keeps a dated copy of the previous log (its last 16 MB at most) and of
    /// the newest crash report of this application in the user folder, pruning
    /// old collections to nine; only folders directly in the user folder named
    /// exactly prefix + stamp are pruned. When the log cannot be copied it is
    /// moved into the collection (or aside as "log.kept-stamp"), never
    /// lost; such failures are reported once the new log exists. Starts within
    /// one second share a collection, and each keeps its log under a name of
    /// its own ("-2", "-3"... before the extension). Logs kept aside are
    /// pruned to nine like the collections. After a run that did not end
    /// normally, the system's record of its crash is kept too, when there is
    /// one. Raises std::invalid_argument when there is no user folder.
    void CollectDiagnosticReports();
    /// The diagnostic collections of this application in its user folder:
    /// the folders (not links) directly inside named exactly the application
    /// name, "_DiagnosticReports_" and a "YYYY-MM-DD-HHMMSS" stamp, oldest
    /// first. The one answer to which folders are collections, for the
    /// pruning and for the window that lists them. Empty without a user folder.
    [[nodiscard]] std::vector<std::string> DiagnosticCollections();

    /// The application object; null before construction and after destruction.
    static XCBaseApplication4* GetBaseApplicationInstance();
    /// The name given to AppInitialisation().
    const std::string& GetApplicationName() const { return mApplicationName; }
    /// The media library, owned by this object (closed by AppTermination());
    /// null until InitMediaDataBase() made it.
    Korvel::XIMediasDatabase* GetMediasDBV5() const { return mMediasDatabase; }
    /// Opens the media library "VxlMediaDB.db" in the media folder; false (with
    /// a Message line, or an Error line when the library cannot be made) when
    /// there is no media folder or it cannot be opened.
    bool InitMediaDataBase();
    /// Closes and opens the library again (or opens it the first time); false
    /// when either fails.
    bool ReInitMediaDataBase();
    /// The collector database; never set here, so null.
    XCCollectorDatabase* GetCollectorDatabase() const { return mCollectorDatabase; }
    /// GetApplicationUserFolder() joined with "MediaConverterConfig.txt"; empty without it.
    std::string GetMediaConverterConfigFilePath();
    /// Hands the factory to the image services, which take their products from
    /// it at once; the caller keeps ownership of the factory, which must
    /// outlive its use.
    void SetRenderingProductFactory(XIRenderingProductFactory* factory);
    /// The factory last set (not owned), or null.
    XIRenderingProductFactory* GetRenderingProductFactory() const {
        return mRenderingProductFactory;
    }

    /// `when` as local time in the asctime layout, without the newline; empty
    /// when it cannot be converted.
    static std::string FormatTime(time_t when);
    /// The folder where the system (here: the application itself) keeps crash
    /// reports: the user folder's grandparent joined with "Logs/DiagnosticReports".
    /// Raises std::invalid_argument for a user folder without two levels.
    static std::string DiagnosticReportsFolder(const std::string& userFolder);

protected:
    /// The interface language once a subclass has read it; eISO639_None before.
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
