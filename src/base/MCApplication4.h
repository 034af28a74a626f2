// The concrete application object of the Linux desktop: supplies the log
// path, interface language, folders and versions from the application bundle
// and the per-user folders. Main thread only.
#pragma once

#include <memory>

#include "base/XCBaseApplication4.h"
#include "image/services/XIRenderingProductFactory.h"

/// The concrete application object of the Linux desktop: supplies the log
/// path, interface language, folders and versions from the application bundle
/// and the per-user folders, and keeps the preferences in the per-user
/// defaults store. Main thread only.
class MCApplication4 : public XCBaseApplication4 {
public:
    /// Becomes the instance GetApplicationInstance() answers and reads the
    /// system information.
    MCApplication4();
    /// Stops being the instance.
    ~MCApplication4() override;

    /// The application object; null before construction and after destruction.
    static MCApplication4* GetApplicationInstance();
    /// Replaces the instance GetApplicationInstance() answers (not owned).
    static void SetApplicationInstance(MCApplication4* instance);

    /// Hands the platform's image and movie products to the image services,
    /// then runs the start-up sequence with the name taken from the log
    /// file's name. False (after one Error line) when anything was thrown.
    bool AppInitialisation();
    using XCBaseApplication4::AppInitialisation;
    /// From now on a fatal signal leaves a crash report in the diagnostic
    /// reports folder, for the next start's collection. False when there is no
    /// user folder or the folder cannot be made.
    bool InstallCrashReports();
    /// Whether the application may quit now; always true.
    bool CanQuit();

    /// Registers who shows user alerts (the application delegate); not owned.
    void SetUserAlertHandler(XIUserAlertHandler* handler) { mAlertHandler = handler; }

    /// The bundle's "ISOLanguage" text (English when it is missing or too
    /// short, said in the log), read once and kept.
    Korvel::eISO639 GetISOLanguage() override;
    /// The user folder joined with the last part of the bundle identifier and
    /// "RenderLog.txt" (the bare file name without a user folder).
    std::string GetReporterPath(bool) override;
    /// The bundle's resource folder joined with "player".
    std::string GetFlashPlayerFolderPath() override;
    /// The bundle's resource folder joined with "webglPlayer".
    std::string GetWebGLPlayerFolderPath() override;
    /// The bundle resource "ToolTips/Translations_xx.xml" of the interface
    /// language `xx`. When it is missing: the English one with
    /// `englishFallback`, else "xx.xml" in the English one's folder; empty
    /// when even that is missing. The answer is written to the log.
    std::string GetTranslationFilePath(bool englishFallback) override;
    /// The bundle's "CFBundleVersion" read as up to four dot-separated
    /// numbers (leading digits of each; missing parts are 0).
    void GetApplicationVersionNumber(unsigned& major, unsigned& minor, unsigned& release,
                                     unsigned& build) override;
    /// Asks the registered XIUserAlertHandler; 0 when none is registered.
    int PlatformUserAlert(const std::string& stringID, EAlertType type,
                          const std::string& message) override;
    /// "Application Support/Vexlor6" in the user's library folder, created
    /// with its parents when missing; empty when there is not exactly one
    /// library folder or the folder cannot be made (said in the platform log).
    std::string GetApplicationUserFolder() override;
    /// The folder of the bundle resource "aies/default.aies"; empty without it.
    std::string GetAIESFolderPath() override;

    /// Preferences live in the per-user defaults store: bool, int and double
    /// as byte data of 1, 4 and 8 bytes in little-endian order, text as text.
    /// A read finds a value only when the stored data has that form.
    ///@{
    bool SetPreferenceData(const std::string& key, bool value) override;
    bool SetPreferenceData(const std::string& key, int value) override;
    bool SetPreferenceData(const std::string& key, double value) override;
    bool SetPreferenceData(const std::string& key, const std::string& value) override;
    bool GetPreferenceData(const std::string& key, bool& value) override;
    bool GetPreferenceData(const std::string& key, int& value) override;
    bool GetPreferenceData(const std::string& key, double& value) override;
    bool GetPreferenceData(const std::string& key, std::string& value) override;
    ///@}
    using XCBaseApplication4::GetPreferenceData;

private:
    // Makes the image services' products (reader-writer, movie reader and writer).
    std::unique_ptr<XIRenderingProductFactory> mRenderingProductFactory;
    // The language text of the bundle: its "ISOLanguage" string, "en" when
    // unlocalised (said in the log). `logValue` also logs the value read.
    std::string LanguageText(const char* operation, bool logValue);

    XIUserAlertHandler* mAlertHandler = nullptr;
    static MCApplication4* sApplicationInstance;
};
