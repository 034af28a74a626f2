// The utility: its full start-up and shutdown through the delegate, the main
// window, the About window, the help button, a start-up that fails, and the
// main window on a real X server.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <sstream>

#include "../base/AppFixture.h"
#include "MCUtilityAppDelegate.h"
#include "platform/services/FolderChooser.h"
#include "platform/services/MainThread.h"
#include "platform/services/Workspace.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenCapture.h"
#include "platform/ui/TextField.h"
#include "ui/KorvelThemes.h"
#include "ui/MCAboutWindowController.h"

namespace {

void ensureToolkit() {
    static const bool started = [] {
        if (!getenv("KORVEL_UTILITY_SCREENSHOT")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "test_app";
        static char* argv[] = {name, nullptr};
        platform::Application::initializeToolkit(argc, argv);
        registerKorvelThemes();
        return true;
    }();
    (void)started;
}

class UtilityTest : public ApplicationTest {
protected:
    void SetUp() override {
        ApplicationTest::SetUp();
        ensureToolkit();
        makeBundle("com.example.Sample", "6.5.0.1",
                   "\"ISOLanguage\" = \"en\";\n\"HelpFile\" = \"help.html\";\n");
    }
};

}  // namespace

TEST_F(UtilityTest, StartUpAndShutdownInTheirOrder) {
    std::unique_ptr<MCUtilityAppDelegate> delegate = MCUtilityAppDelegate::create();
    ASSERT_NE(delegate, nullptr);
    delegate->applicationWillFinishLaunching();
    ASSERT_NE(delegate->window(), nullptr);
    EXPECT_EQ(delegate->applicationShouldTerminate(),
              platform::ApplicationDelegate::TerminateReply::Now);
    delegate->applicationWillTerminate();
    EXPECT_EQ(XCBaseApplication4::GetBaseApplicationInstance(), nullptr);

    const std::string log = readFile(logPath());
    const size_t banner = log.find("Message : /\\/\\/\\ ");
    const size_t system = log.find("Message : System Info\n");
    const size_t language =
        log.find("Message : MCApplication4::GetISOLanguage localizedString: en");
    const size_t translations = log.find("Message : TranslationXMLPath = ");
    const size_t end = log.find("Message : /\\/\\/\\ Application was terminated normally");
    ASSERT_NE(banner, std::string::npos) << log;
    EXPECT_LT(banner, system);
    EXPECT_LT(system, language);
    EXPECT_LT(language, translations);
    EXPECT_LT(translations, end);
    ASSERT_NE(end, std::string::npos);
    // The language value is logged once, by the interface language only.
    EXPECT_EQ(log.find("GetTranslationFilePath localizedString"), std::string::npos);
    // The end banner is the last entry.
    EXPECT_EQ(log.find("Message : ", log.find("--\\/--", end) + 1), std::string::npos);
}

TEST_F(UtilityTest, MainWindowShowsWhatTheBaseKnows) {
    const std::string media = dir.file("Medias");
    mkdir(media.c_str(), 0755);
    std::unique_ptr<MCUtilityAppDelegate> delegate = MCUtilityAppDelegate::create();
    ASSERT_NE(delegate, nullptr);
    delegate->application()->SetPreferenceData("MediaFolderPath", media);
    delegate->applicationWillFinishLaunching();
    const std::vector<std::string> texts = delegate->window()->labelTexts();
    auto shows = [&](const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    EXPECT_TRUE(shows(logPath()));
    EXPECT_TRUE(shows(media));
    EXPECT_TRUE(shows("SampleRenderLog  (6.5.0.1)") || shows("SampleRenderLog   (6.5.0.1)") ||
                std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
                    return t.find("6.5.0.1") != std::string::npos;
                }));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
        return t.rfind("SampleRenderLog_DiagnosticReports_", 0) == 0;
    }));
    EXPECT_EQ(delegate->window()->applicationMenu()->numberOfItems(), 3);

    // The help button carries its tag and opens the help page for it.
    std::vector<std::string> opened;
    platform::setURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    ASSERT_EQ(delegate->mHelpButton->tag(), 401);
    delegate->window()->helpButton()->performClick();
    platform::setURLOpener(nullptr);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "/help.html#cshid=401");  // this bundle names no help site

    delegate->applicationWillTerminate();
}

TEST_F(UtilityTest, AboutWindowTakesItsFieldsFromTheBundle) {
    writeFile(dir.file("bundle/Info.plist"),
              "<plist><dict><key>CFBundleIdentifier</key><string>com.example.Sample</string>"
              "<key>CFBundleShortVersionString</key><string>6.5</string>"
              "<key>CFBundleName</key><string>Sample Tool</string>"
              "<key>NSHumanReadableCopyright</key><string>&#169; 2026 Sample</string>"
              "</dict></plist>");
    platform::Bundle::setMain(std::make_unique<platform::Bundle>(dir.file("bundle")));
    std::unique_ptr<MCUtilityAppDelegate> delegate = MCUtilityAppDelegate::create();
    ASSERT_NE(delegate, nullptr);
    delegate->performAction("showAboutWindow:", nullptr);
    MCAboutWindowController* about = MCAboutWindowController::shared();
    EXPECT_EQ(about, MCAboutWindowController::shared());
    EXPECT_TRUE(about->window()->isVisible());
    EXPECT_EQ(about->versionTextfield()->stringValue(), "6.5");
    EXPECT_EQ(about->appNameTextfield()->stringValue(), "Sample Tool");
    EXPECT_EQ(about->aboutTextfield()->stringValue(), "");
    EXPECT_EQ(about->copyrightTextfield()->stringValue(), "\xC2\xA9 2026 Sample");
    about->window()->orderOut();
    delegate->applicationWillTerminate();
}

TEST_F(UtilityTest, StartUpWithoutSupportFolderEndsWithTheErrorLine) {
    writeFile(dir.file("blocker"), "x");
    setenv("XDG_DATA_HOME", dir.file("blocker").c_str(), 1);
    std::string printed;
    std::unique_ptr<MCUtilityAppDelegate> delegate;
    {
        testsupport::CaptureStdout capture;
        delegate = MCUtilityAppDelegate::create();
        printed = capture.text();
    }
    EXPECT_EQ(delegate, nullptr);
    // The one error line of the failed start comes last (the folder checks before it
    // report their own stat failures).
    const std::string line =
        "XCReporter: Error(\"MCApplication4::AppInitialisation - the application "
        "initialisation threw an exception: Path doesn't contain '/'\")\n";
    ASSERT_GE(printed.size(), line.size());
    EXPECT_EQ(printed.substr(printed.size() - line.size()), line);
    EXPECT_EQ(printed.find("threw"), printed.rfind("threw"));  // one error line
    EXPECT_EQ(XCBaseApplication4::GetBaseApplicationInstance(), nullptr);
}

TEST_F(UtilityTest, ScreenshotChildShowsTheMainWindow) {
    const char* output = getenv("KORVEL_UTILITY_SCREENSHOT");
    if (!output) GTEST_SKIP() << "runs under xvfb-run only";
    std::unique_ptr<MCUtilityAppDelegate> delegate = MCUtilityAppDelegate::create();
    ASSERT_NE(delegate, nullptr);
    delegate->applicationWillFinishLaunching();
    MCUtilityMainWindow* window = delegate->window();
    window->makeKeyAndOrderFront();
    platform::processEventsFor(1.0);
    const platform::PixelImage shot = platform::captureScreen(window->frame());
    ASSERT_TRUE(platform::writePNG(shot, output));
    const int h = shot.height;
    auto at = [&](int x, int y) { return shot.pixelAt(x, h - y); };
    // The window background (0.29 white), the black banner and the black footer.
    EXPECT_NEAR(at(400, 120).r, 74, 6);
    EXPECT_NEAR(at(600, h - 10).r, 0, 6);
    EXPECT_NEAR(at(400, 40).r, 0, 6);
    delegate->applicationWillTerminate();
}

TEST(UtilityScreenshot, MainWindowOnARealXServer) {
    const std::string output = testsupport::artifactsFolder() + "/utility-main-window.png";
    unlink(output.c_str());
    const std::optional<int> status =
        testsupport::runSelfUnderXvfb("UtilityTest.ScreenshotChildShowsTheMainWindow",
                                      "1024x768x24", {"KORVEL_UTILITY_SCREENSHOT=" + output});
    if (!status) GTEST_SKIP() << "xvfb-run or timeout is not installed";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0) << "the X half failed (124: out of time)";
    EXPECT_EQ(access(output.c_str(), F_OK), 0);
}

TEST_F(UtilityTest, MediaPartChoosesAFolderAndImportsIt) {
    const std::string media = dir.file("Medias");
    ASSERT_EQ(0, mkdir(media.c_str(), 0755));
    ASSERT_EQ(0, mkdir((media + "/sub").c_str(), 0755));
    for (const char* name : {"a.jpg", "sub/b.hdr", "c.mov", "notes.txt"})
        writeFile(media + "/" + name, "x");
    std::unique_ptr<MCUtilityAppDelegate> delegate = MCUtilityAppDelegate::create();
    ASSERT_NE(delegate, nullptr);
    delegate->applicationWillFinishLaunching();
    MCUtilityMainWindow* window = delegate->window();
    window->makeKeyAndOrderFront();
    EXPECT_EQ("(not set)", window->mediaFolderLabel()->stringValue());
    EXPECT_EQ("0", window->mediaCountLabel()->stringValue());
    EXPECT_FALSE(window->importButton()->isEnabled());

    // "Choose…" asks the desktop's folder dialog, here the test's answer.
    std::string askedTitle;
    platform::setFolderChooser([&](const std::string& title, const std::string&) {
        askedTitle = title;
        return std::optional<std::string>(media);
    });
    delegate->performAction("chooseMediaFolder:", window->chooseFolderButton());
    platform::setFolderChooser(nullptr);
    EXPECT_EQ("Choose the media folder", askedTitle);
    EXPECT_EQ(media, window->mediaFolderLabel()->stringValue());
    EXPECT_EQ(media, delegate->application()->GetMediaFolder());  // kept in the preferences
    EXPECT_TRUE(window->importButton()->isEnabled());
    EXPECT_FALSE(testsupport::exists(media + "/VxlMediaDB.db"));  // looking made no library

    // "Import" runs on a worker thread; the window keeps handling its events.
    auto importAndWait = [&] {
        delegate->performAction("importMedia:", window->importButton());
        EXPECT_FALSE(window->importProgress()->isHidden());
        while (window->mediaLibrary()->isImporting()) {
            EXPECT_FALSE(window->importButton()->isEnabled());
            EXPECT_FALSE(window->chooseFolderButton()->isEnabled());
            platform::processMainThreadEvents();
        }
    };
    importAndWait();
    EXPECT_EQ("3", window->mediaCountLabel()->stringValue());
    EXPECT_EQ("imported 3, present 0, refused 0", window->importStatusLabel()->stringValue());
    EXPECT_EQ(1.0, window->importProgress()->fraction());
    EXPECT_TRUE(window->importButton()->isEnabled());
    importAndWait();
    EXPECT_EQ("3", window->mediaCountLabel()->stringValue());
    EXPECT_EQ("imported 0, present 3, refused 0", window->importStatusLabel()->stringValue());

    if (const char* output = getenv("KORVEL_UTILITY_SCREENSHOT")) {
        platform::processEventsFor(0.5);
        ASSERT_TRUE(platform::writePNG(platform::captureScreen(window->frame()), output));
    }
    delegate->applicationWillTerminate();
}

TEST(UtilityScreenshot, MediaPartOnARealXServer) {
    const std::string output = testsupport::artifactsFolder() + "/utility-media-import.png";
    unlink(output.c_str());
    const std::optional<int> status =
        testsupport::runSelfUnderXvfb("UtilityTest.MediaPartChoosesAFolderAndImportsIt",
                                      "1024x768x24", {"KORVEL_UTILITY_SCREENSHOT=" + output});
    if (!status) GTEST_SKIP() << "xvfb-run or timeout is not installed";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0) << "the X half failed (124: out of time)";
    EXPECT_EQ(access(output.c_str(), F_OK), 0);
}
