// The concrete application object of the Linux desktop: supplies the log
// path, interface language, folders and versions from the application bundle
// and the per-user folders. Main thread only.
#pragma once

#include <memory>

#include "base/XCBaseApplication4.h"
#include "image/services/XIRenderingProductFactory.h"

class MCApplication4 : public XCBaseApplication4 {
public:
    MCApplication4();
    ~MCApplication4() override;

    static MCApplication4* GetApplicationInstance();
    static void SetApplicationInstance(MCApplication4* instance);

    // Runs the start-up sequence with the name taken from the log file's name.
    // False (after one Error line) when anything was thrown.
    bool AppInitialisation();
    using XCBaseApplication4::AppInitialisation;
    // From now on a fatal signal leaves a crash report in the diagnostic
    // reports folder, for the next start's collection. False when there is no
    // user folder or the folder cannot be made.
    bool InstallCrashReports();
    // Whether the application may quit now.
    bool CanQuit();

    // Registers who shows user alerts (the application delegate); not owned.
    void SetUserAlertHandler(XIUserAlertHandler* handler) { mAlertHandler = handler; }

    Korvel::eISO639 GetISOLanguage() override;
    std::string GetReporterPath(bool) override;
    std::string GetFlashPlayerFolderPath() override;
    std::string GetWebGLPlayerFolderPath() override;
    std::string GetTranslationFilePath(bool englishFallback) override;
    void GetApplicationVersionNumber(unsigned& major, unsigned& minor, unsigned& release,
                                     unsigned& build) override;
    int PlatformUserAlert(const std::string& stringID, EAlertType type,
                          const std::string& message) override;
    std::string GetApplicationUserFolder() override;
    std::string GetAIESFolderPath() override;

    // Preferences live in the per-user defaults store: bool, int and double
    // as byte data of 1, 4 and 8 bytes in little-endian order, text as text.
    bool SetPreferenceData(const std::string& key, bool value) override;
    bool SetPreferenceData(const std::string& key, int value) override;
    bool SetPreferenceData(const std::string& key, double value) override;
    bool SetPreferenceData(const std::string& key, const std::string& value) override;
    bool GetPreferenceData(const std::string& key, bool& value) override;
    bool GetPreferenceData(const std::string& key, int& value) override;
    bool GetPreferenceData(const std::string& key, double& value) override;
    bool GetPreferenceData(const std::string& key, std::string& value) override;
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
