// The application object: start-up and shutdown with the log banners, the
// interface language, the log and translation paths, folders and versions.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>

#include "AppFixture.h"
#include "TestSupport.h"
#include "base/MCApplication4.h"
#include "foundation/XCReporter.h"
#include "foundation/XCTmpFolder.h"
#include "platform/Bundle.h"

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

const char* const kDashes = "--  --  --  --  --  --  --  --  --  --  --  --  --  --  --  --  --";
const char* const kDashesEnd =
    "--\\/--  --  --  --  --  --  --  --  --  --  --  --  --  --  --  --";

// Replaces the time in banner lines so that whole logs can be compared.
std::string maskTimes(const std::string& log) {
    static const std::regex time(
        "(Start|End) time : [A-Z][a-z]{2} [A-Z][a-z]{2} [ 123][0-9] "
        "[0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}");
    return std::regex_replace(log, time, "$1 time : T");
}

std::string banner(const std::string& line3, const std::string& line4) {
    return std::string("Message : ") + kDashes + "\nMessage :  ____\nMessage : " + line3 +
           "\nMessage : " + line4 + "\nMessage :  \\  / \nMessage : " + kDashesEnd + "\n";
}

}  // namespace

TEST_F(ApplicationTest, StartAndEndBannersFrameTheLog) {
    {
        MCApplication4 app;
        EXPECT_EQ(XCBaseApplication4::GetBaseApplicationInstance(), &app);
        EXPECT_EQ(MCApplication4::GetApplicationInstance(), &app);
        ASSERT_TRUE(app.AppInitialisation());
        EXPECT_EQ(app.GetApplicationName(), "SampleRenderLog");
        EXPECT_EQ(app.GetReporterPath(false), logPath());
        EXPECT_EQ(XCTmpFolder::GetFolderPath(),
                  XCTmpFolder::DefaultFolderPath(getuid(), "SampleRenderLog"));
        app.AppTermination();
        EXPECT_EQ(app.GetMediasDBV5(), nullptr);
        EXPECT_EQ(app.GetCollectorDatabase(), nullptr);
    }
    EXPECT_EQ(XCBaseApplication4::GetBaseApplicationInstance(), nullptr);
    // Nothing is written after the end banner, also once the object is gone.
    Korvel::XCReporter::Printf("after the end");
    // Start banner, the machine report as one entry of several lines, end banner.
    const std::string log = maskTimes(readFile(logPath()));
    const std::string start = banner("/\\/\\/\\ ", "\\/\\/\\/ Start time : T") +
                              "Message : System Info\n -  OS detected :               Linux - ";
    const std::string end =
        banner("/\\/\\/\\ Application was terminated normally", "\\/\\/\\/ End time : T");
    EXPECT_EQ(log.compare(0, start.size(), start), 0) << log;
    ASSERT_GT(log.size(), end.size());
    EXPECT_EQ(log.substr(log.size() - end.size()), end) << log;
    EXPECT_NE(log.find("\n -  Screen "), std::string::npos);
}

TEST_F(ApplicationTest, SecondRunLogHoldsOnlyItsOwnBanners) {
    for (int run = 0; run < 2; ++run) {
        MCApplication4 app;
        ASSERT_TRUE(app.AppInitialisation());
        Korvel::XCReporter::Printf("run %d", run);
        app.AppTermination();
    }
    const std::string log = readFile(logPath());
    EXPECT_EQ(log.find("run 0"), std::string::npos);
    EXPECT_NE(log.find("run 1"), std::string::npos);
    EXPECT_EQ(maskTimes(log).find(banner("/\\/\\/\\ ", "\\/\\/\\/ Start time : T")), 0u);
}

TEST_F(ApplicationTest, FormatTimeUsesTheAsctimeLayout) {
    struct tm t = {};
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 3;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    t.tm_isdst = -1;
    EXPECT_EQ(XCBaseApplication4::FormatTime(mktime(&t)), "Thu Dec  3 09:05:07 2026");
}

TEST_F(ApplicationTest, UnlocalisedBundleYieldsEnglishWithTwoMessages) {
    makeBundle("com.example.Sample", "6.5", "");
    MCApplication4 app;
    ASSERT_TRUE(app.AppInitialisation());
    EXPECT_EQ(app.GetISOLanguage(), 25966);
    EXPECT_EQ(app.GetISOLanguage(), 25966);  // cached: no further lines
    app.AppTermination();
    const std::string log = readFile(logPath());
    EXPECT_NE(log.find("Message : MCApplication4::GetISOLanguage localizedString: ISOLanguage\n"
                       "Message : MCApplication4::GetISOLanguage the file Localizable.strings is "
                       "not correct\n"),
              std::string::npos)
        << log;
    // Start-up asks the translation path too, which logs its own line.
    EXPECT_EQ(log.find("GetISOLanguage localizedString", log.find("not correct")),
              std::string::npos);
}

TEST_F(ApplicationTest, LanguageComesFromTheBundlesStrings) {
    makeBundle("com.example.Sample", "6.5", "\"ISOLanguage\" = \"fr\";");
    MCApplication4 app;
    EXPECT_EQ(app.GetISOLanguage(), 'f' * 256 + 'r');
}

TEST_F(ApplicationTest, VersionNumbersTakeUpToFourParts) {
    const struct {
        const char* version;
        unsigned expected[4];
    } cases[] = {
        {"6.5", {6, 5, 0, 0}},
        {"6.5.2.17.9", {6, 5, 2, 17}},
        {"", {0, 0, 0, 0}},
        {"7", {7, 0, 0, 0}},
        {"1.x.3", {1, 0, 3, 0}},
        {"2..4", {2, 0, 4, 0}},
        {"99999999999.1", {0xFFFFFFFFu, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        makeBundle("com.example.Sample", c.version, "\"ISOLanguage\" = \"en\";");
        MCApplication4 app;
        unsigned v[4] = {9, 9, 9, 9};
        app.GetApplicationVersionNumber(v[0], v[1], v[2], v[3]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(v[i], c.expected[i]) << c.version << " part " << i;
    }
}

TEST_F(ApplicationTest, LogFileIsNamedAfterTheLastIdentifierComponent) {
    makeBundle("Plain", "1", "\"ISOLanguage\" = \"en\";");
    MCApplication4 app;
    EXPECT_EQ(app.GetReporterPath(false), supportFolder() + "/PlainRenderLog.txt");
}

TEST_F(ApplicationTest, SupportFolderIsCreatedAndNamesTheConverterConfig) {
    MCApplication4 app;
    EXPECT_EQ(app.GetApplicationUserFolder(), supportFolder());
    struct stat st;
    ASSERT_EQ(stat(supportFolder().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(app.GetMediaConverterConfigFilePath(), supportFolder() + "/MediaConverterConfig.txt");
}

TEST_F(ApplicationTest, WithoutSupportFolderTheLogIsABareFileName) {
    // A file where the data folder should be: the support folder cannot be made.
    writeFile(dir.file("blocker"), "x");
    setenv("XDG_DATA_HOME", dir.file("blocker").c_str(), 1);
    MCApplication4 app;
    EXPECT_EQ(app.GetApplicationUserFolder(), "");
    EXPECT_EQ(app.GetMediaConverterConfigFilePath(), "");
    EXPECT_EQ(app.GetReporterPath(false), "SampleRenderLog.txt");

    unsetenv("XDG_DATA_HOME");
    const char* home = getenv("HOME");
    const std::string savedHome = home ? home : "";
    unsetenv("HOME");
    EXPECT_EQ(app.GetApplicationUserFolder(), "");  // no library folder at all
    if (home) setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(ApplicationTest, TranslationFilePathFallsBackToEnglish) {
    const std::string tips = dir.file("bundle/Resources/ToolTips");
    mkdir(tips.c_str(), 0755);
    makeBundle("com.example.Sample", "6.5", "\"ISOLanguage\" = \"de\";");
    MCApplication4 app;
    EXPECT_EQ(app.GetTranslationFilePath(true), "");  // no file at all
    writeFile(tips + "/Translations_en.xml", "<x/>");
    EXPECT_EQ(app.GetTranslationFilePath(true), tips + "/Translations_en.xml");
    EXPECT_EQ(app.GetTranslationFilePath(false), tips + "/de.xml");
    writeFile(tips + "/Translations_de.xml", "<x/>");
    EXPECT_EQ(app.GetTranslationFilePath(false), tips + "/Translations_de.xml");
}

TEST_F(ApplicationTest, BundleResourceFolders) {
    MCApplication4 app;
    const std::string resources = dir.file("bundle/Resources");
    EXPECT_EQ(app.GetFlashPlayerFolderPath(), resources + "/player");
    EXPECT_EQ(app.GetWebGLPlayerFolderPath(), resources + "/webglPlayer");
    EXPECT_EQ(app.GetAIESFolderPath(), "");
    mkdir((resources + "/aies").c_str(), 0755);
    writeFile(resources + "/aies/default.aies", "");
    EXPECT_EQ(app.GetAIESFolderPath(), resources + "/aies");
}

namespace {
// An application whose start-up throws.
class FailingApplication : public MCApplication4 {
public:
    std::string GetReporterPath(bool) override { throw std::runtime_error("no log path"); }
};

class AlertCounter : public XIUserAlertHandler {
public:
    int showPlatformUserAlertWithType(EAlertType type, const std::string& id,
                                      const std::string& message) override {
        last = id + "|" + message;
        return static_cast<int>(type) == 2 ? 3 : 1;
    }
    std::string last;
};
}  // namespace

TEST_F(ApplicationTest, ThrowingStartUpWritesOneErrorLineAndAnswersFalse) {
    testsupport::CaptureStdout capture;
    {
        FailingApplication app;
        EXPECT_FALSE(app.AppInitialisation());
    }
    const std::string out = capture.text();
    EXPECT_EQ(out,
              "XCReporter: Error(\"MCApplication4::AppInitialisation - the application "
              "initialisation threw an exception: no log path\")\n");
}

TEST_F(ApplicationTest, UserAlertsGoToTheRegisteredHandler) {
    MCApplication4 app;
    EXPECT_EQ(app.PlatformUserAlert("str_X", eAlertYesNo, "m"), 0);  // nobody to ask
    AlertCounter handler;
    app.SetUserAlertHandler(&handler);
    EXPECT_EQ(app.PlatformUserAlert("str_X", eAlertYesNoCancel, "m"), 3);
    EXPECT_EQ(handler.last, "str_X|m");
    EXPECT_TRUE(app.CanQuit());
}
