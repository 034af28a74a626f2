// A panel holding bars and a highlighting container, shown by a real X
// server (Xvfb) and read back from the screen: the picture is kept as
// tests/artifacts/panel-screenshot.png in the build folder. Skipped where
// xvfb-run is not installed; a time limit keeps a stuck server from holding
// up the run.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/ScreenCapture.h"
#include "ui/MCStatusCenter.h"
#include "ui/bars/MCBarViews.h"
#include "ui/bars/MCHighLightingViews.h"
#include "ui/bars/MCRenderProgressViews.h"
#include "ui/windows/MCBasePanel.h"
#include "ui/windows/MCWindowContentView.h"

extern char** environ;

using platform::PixelImage;
using platform::Rect;

namespace {

constexpr const char* kOutputVariable = "KORVEL_SCREENSHOT_PNG";

std::optional<std::string> findInPath(const std::string& program) {
    const char* path = getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

std::string selfExecutable() {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return {};
    exe[n] = '\0';
    return exe;
}

// Whether `p` is the opaque colour (r, g, b) within `tolerance` steps.
::testing::AssertionResult near(const PixelImage::Pixel& p, int r, int g, int b,
                                int tolerance = 6) {
    if (std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance &&
        std::abs(p.b - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ") is not near ("
           << r << ", " << g << ", " << b << ")";
}

template <class T>
std::shared_ptr<T> loaded(const Rect& frame) {
    auto view = std::make_shared<T>(frame);
    view->awakeFromNib();
    return view;
}

}  // namespace

// The X half: runs only inside the server the next test starts.
TEST(PanelScreenshotChild, ShowsThePanelOnTheXServer) {
    const char* output = getenv(kOutputVariable);
    if (!output) GTEST_SKIP() << "runs under xvfb-run only";
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    platform::Application::initializeToolkit(argc, argv);
    ASSERT_TRUE(platform::Application::hasToolkit());

    // A 320 x 220 panel: banner at the top, side-bar header, a highlighting
    // container with the three axis swatches and a progress dot, a footer.
    MCBasePanel panel(Rect(40, 40, 320, 220), platform::Window::Titled |
                                                  platform::Window::UtilityWindow |
                                                  platform::Window::HUDWindow);
    panel.setTitle("Bars");
    auto content = std::make_shared<MCWindowContentView>();
    panel.setContentView(content);
    content->addSubview(loaded<MCBannerViewForPanel>(Rect(0, 190, 320, 30)));
    content->addSubview(loaded<MCSideBarHeaderToolbar>(Rect(0, 160, 320, 24)));
    content->addSubview(loaded<MCRenderingParametersDialogSeparator2>(Rect(10, 150, 300, 2)));
    auto container = loaded<MCHighLightingViewBGHUD>(Rect(10, 40, 300, 100));
    container->addSubview(loaded<MCInsertionDialogAxisXView>(Rect(10, 20, 60, 60)));
    container->addSubview(loaded<MCInsertionDialogAxisYView>(Rect(90, 20, 60, 60)));
    container->addSubview(loaded<MCInsertionDialogAxisZView>(Rect(170, 20, 60, 60)));
    container->addSubview(std::make_shared<MCRenderProgressIndicator>(Rect(250, 40, 20, 20)));
    container->addSubview(loaded<MCDialogFooterbar>(Rect(0, 0, 300, 12)));
    content->addSubview(container);
    content->addSubview(loaded<MCDialogFooterbar>(Rect(0, 0, 320, 24)));
    panel.awakeFromNib();
    panel.makeKeyAndOrderFront();
    platform::processEventsFor(1.0);

    // The pointer over the green swatch lights it up; the others stay dimmed.
    platform::Application::shared().activate();
    panel.dispatchMouseMoved({130, 100});
    panel.contentView()->setNeedsDisplay(true);
    platform::processEventsFor(0.5);

    const PixelImage shot = platform::captureScreen(panel.frame());
    ASSERT_EQ(shot.width, 320);
    ASSERT_EQ(shot.height, 220);
    ASSERT_TRUE(platform::writePNG(shot, output));

    // Rows count from the top of the panel.
    auto at = [&](double x, double y) { return shot.pixelAt(int(x), int(220 - y)); };
    EXPECT_TRUE(near(at(160, 30), 74, 74, 74)) << "window background";
    EXPECT_TRUE(near(at(160, 205), 0, 0, 0)) << "banner";
    EXPECT_TRUE(near(at(160, 172), 113, 113, 113)) << "side-bar header";
    EXPECT_TRUE(near(at(160, 12), 0, 0, 0)) << "footer";
    EXPECT_TRUE(near(at(130, 100), 46, 156, 8)) << "pointed swatch";
    // Dimmed swatches: 0.8 of their colour over the background.
    EXPECT_TRUE(near(at(50, 100), 164, 53, 18)) << "dimmed red swatch";
    EXPECT_TRUE(near(at(210, 100), 87, 103, 157)) << "dimmed blue swatch";
}

TEST(PanelScreenshot, PanelHasTheDarkHeadsUpLookOnARealXServer) {
    const std::optional<std::string> xvfbRun = findInPath("xvfb-run");
    const std::optional<std::string> timeout = findInPath("timeout");
    if (!xvfbRun || !timeout) GTEST_SKIP() << "xvfb-run or timeout is not installed";
    const std::string exe = selfExecutable();
    ASSERT_FALSE(exe.empty());
    const std::string folder = exe.substr(0, exe.rfind('/')) + "/artifacts";
    mkdir(folder.c_str(), 0755);
    const std::string output = folder + "/panel-screenshot.png";
    unlink(output.c_str());

    std::vector<std::string> args = {*timeout, "-k",
                                     "10",     "120",
                                     *xvfbRun, "-a",
                                     "-s",     "-screen 0 640x480x24",
                                     exe,      "--gtest_filter=PanelScreenshotChild.*"};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("QT_QPA_PLATFORM=", 0) != 0) env.emplace_back(*e);
    env.push_back(std::string(kOutputVariable) + "=" + output);
    std::vector<char*> argv, envp;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the X half failed (124: out of time)";
    struct stat info {};
    ASSERT_EQ(stat(output.c_str(), &info), 0) << output;
    EXPECT_GT(info.st_size, 0);
}
