// A panel holding bars and a highlighting container, shown by a real X
// server (Xvfb) and read back from the screen: the picture is kept as
// tests/artifacts/panel-screenshot.png in the build folder. Skipped where
// xvfb-run is not installed; a time limit keeps a stuck server from holding
// up the run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenCapture.h"
#include "ui/KorvelThemes.h"
#include "ui/MCStatusCenter.h"
#include "ui/bars/MCBarViews.h"
#include "ui/bars/MCHighLightingViews.h"
#include "ui/bars/MCRenderProgressViews.h"
#include "ui/windows/MCBasePanel.h"
#include "ui/windows/MCWindowContentView.h"

using platform::PixelImage;
using platform::Rect;

namespace {

constexpr const char* kOutputVariable = "KORVEL_SCREENSHOT_PNG";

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
    registerKorvelThemes();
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
    const std::string output = testsupport::artifactsFolder() + "/panel-screenshot.png";
    unlink(output.c_str());
    const std::optional<int> status = testsupport::runSelfUnderXvfb(
        "PanelScreenshotChild.*", "640x480x24", {std::string(kOutputVariable) + "=" + output});
    if (!status) GTEST_SKIP() << "xvfb-run or timeout is not installed";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0) << "the X half failed (124: out of time)";
    struct stat info {};
    ASSERT_EQ(stat(output.c_str(), &info), 0) << output;
    EXPECT_GT(info.st_size, 0);
}
