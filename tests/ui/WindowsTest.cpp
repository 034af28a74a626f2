// The family's windows and panels: the painted window and title-bar
// backgrounds, activation on mouse entry, the panel's set-up, its window
// level, its own title bar on older systems, its observations and their end,
// its drawers, and the panel that quits the application.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "UiToolkit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Drawer.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemVersion.h"
#include "platform/ui/WindowController.h"
#include "ui/MCStatusCenter.h"
#include "ui/windows/MCBasePanel.h"
#include "ui/windows/MCBaseWindow.h"
#include "ui/windows/MCPanelTitleBarBackgroundView.h"
#include "ui/windows/MCWindowContentView.h"

using platform::Application;
using platform::Color;
using platform::Drawer;
using platform::PixelImage;
using platform::Rect;
using platform::Screen;
using platform::SystemVersion;
using platform::View;
using platform::Window;

namespace {

constexpr int kFloating = platform::kFloatingWindowLevel;
constexpr int kNormal = platform::kNormalWindowLevel;

// An opaque grey of `level` (0 to 1), within `tolerance` 8-bit steps.
void expectGrey(const PixelImage::Pixel& p, double level, int tolerance, const char* where) {
    const int want = static_cast<int>(level * 255 + 0.5);
    EXPECT_NEAR(p.r, want, tolerance) << where;
    EXPECT_EQ(p.r, p.g) << where;
    EXPECT_EQ(p.g, p.b) << where;
    EXPECT_EQ(p.a, 255) << where;
}

// Leaves the shared application, status centre and screens as it found them.
class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureOffscreenToolkit();
        MCStatusCenter::shared()->setIsApplicationActive(false);
    }
    void TearDown() override {
        MCStatusCenter::shared()->setIsApplicationActive(false);
        MCStatusCenter::shared()->setIsRunningAutoCloseWindow(false);
        Application::shared().deactivate();
        Application::shared().setDelegate(nullptr);
        Screen::setScreens({});
    }

    // Two screens side by side.
    static void useTwoScreens() {
        std::vector<std::unique_ptr<Screen>> screens;
        screens.push_back(std::make_unique<Screen>(Rect(0, 0, 1000, 800), Rect(0, 0, 1000, 780)));
        screens.push_back(
            std::make_unique<Screen>(Rect(1000, 0, 1000, 800), Rect(1000, 0, 1000, 800)));
        Screen::setScreens(std::move(screens));
    }
};

}  // namespace

TEST_F(WindowsTest, ContentViewPaintsTheWindowBackground) {
    MCWindowContentView view(Rect(0, 0, 40, 30));
    EXPECT_FALSE(view.mouseDownCanMoveWindow());
    const PixelImage image = view.renderToImage();
    ASSERT_EQ(image.width, 40);
    ASSERT_EQ(image.height, 30);
    // Row 0 is the top: the light line, then the fill.
    expectGrey(image.pixelAt(20, 0), 0.45, 1, "top line");
    expectGrey(image.pixelAt(20, 1), 0.29, 1, "fill below the line");
    expectGrey(image.pixelAt(20, 15), 0.29, 1, "middle");
    expectGrey(image.pixelAt(20, 29), 0.29, 1, "bottom edge");
    // Square top corners, rounded bottom ones.
    expectGrey(image.pixelAt(0, 0), 0.45, 1, "top left");
    expectGrey(image.pixelAt(39, 1), 0.29, 1, "top right");
    EXPECT_LT(image.pixelAt(0, 29).a, 100);
    EXPECT_LT(image.pixelAt(39, 29).a, 100);
    EXPECT_EQ(image.pixelAt(0, 24).a, 255);
    EXPECT_EQ(image.pixelAt(5, 29).a, 255);
}

TEST_F(WindowsTest, TitleBarBackgroundIsDarkerWhileTheWindowIsKey) {
    struct Case {
        bool key;
        double bottom, top;
    };
    for (const Case c : {Case{true, 0.29, 0.4}, Case{false, 0.34, 0.45}}) {
        SCOPED_TRACE(c.key ? "key" : "not key");
        Window window(Rect(0, 0, 60, 19));
        Window other(Rect(100, 0, 60, 19));
        auto view = std::make_shared<MCPanelTitleBarBackgroundView>(Rect(0, 0, 60, 19));
        window.contentView()->addSubview(view);
        window.orderFront();
        other.orderFront();
        (c.key ? window : other).makeKeyWindow();
        ASSERT_EQ(window.isKeyWindow(), c.key);

        const PixelImage image = view->renderToImage();
        // The dark line along the bottom, square bottom corners.
        expectGrey(image.pixelAt(30, 18), 0.15, 1, "bottom line");
        expectGrey(image.pixelAt(0, 18), 0.15, 1, "bottom left");
        // The gradient runs from its start colour at the bottom to its end at the top.
        expectGrey(image.pixelAt(30, 17), c.bottom, 4, "just above the line");
        expectGrey(image.pixelAt(30, 0), c.top, 4, "top");
        EXPECT_LT(image.pixelAt(30, 17).r, image.pixelAt(30, 1).r);
        // Rounded top corners.
        EXPECT_LT(image.pixelAt(0, 0).a, 100);
        EXPECT_LT(image.pixelAt(59, 0).a, 100);
    }
}

TEST_F(WindowsTest, AutomaticContentViewMakesItsWindowKeyWhenEntered) {
    Application& app = Application::shared();
    app.activate();
    Window first(Rect(0, 0, 100, 100));
    Window second(Rect(200, 0, 100, 100));
    auto content = std::make_shared<MCAutomaticActiveContentView>();
    second.setContentView(content);
    first.orderFront();
    second.orderFront();

    // One area of its own, however often the areas are rebuilt.
    content->updateTrackingAreas();
    content->updateTrackingAreas();
    ASSERT_EQ(content->trackingAreas().size(), 1u);
    EXPECT_EQ(content->trackingAreas()[0]->options(), 0x41u);
    EXPECT_EQ(content->trackingAreas()[0]->rect(), content->bounds());

    struct Blocker {
        const char* what;
        void (*block)(Window&);
        void (*unblock)(Window&);
    };
    const Blocker blockers[] = {
        {"modal window", [](Window& w) { Application::shared().beginModalSession(&w); },
         [](Window& w) { Application::shared().endModalSession(&w); }},
        {"self-closing window",
         [](Window&) { MCStatusCenter::shared()->setIsRunningAutoCloseWindow(true); },
         [](Window&) { MCStatusCenter::shared()->setIsRunningAutoCloseWindow(false); }},
    };
    for (const Blocker& b : blockers) {
        SCOPED_TRACE(b.what);
        first.makeKeyWindow();
        b.block(first);
        second.dispatchMouseMoved({50, 50});
        EXPECT_TRUE(first.isKeyWindow());
        second.dispatchMouseMoved({150, 50});  // out again
        b.unblock(first);
    }
    second.dispatchMouseMoved({50, 50});
    EXPECT_TRUE(second.isKeyWindow());
}

TEST_F(WindowsTest, PanelSetsItselfUpWhenLoaded) {
    MCBasePanel panel(Rect(0, 0, 200, 100));
    panel.setCollectionBehavior(Window::CanJoinAllSpaces);
    panel.awakeFromNib();
    EXPECT_EQ(panel.collectionBehavior(),
              unsigned(Window::CanJoinAllSpaces) | Window::Managed | Window::ParticipatesInCycle);
    EXPECT_EQ(panel.collectionBehavior() & 0x24u, 0x24u);
    EXPECT_EQ(panel.level(), kFloating);
    EXPECT_FALSE(panel.isExcludedFromWindowsMenu());
    // A current system keeps the platform's own title bar.
    EXPECT_EQ(panel.titleLabel(), nullptr);
    EXPECT_EQ(panel.frameView()->subviews().size(), 1u);
    EXPECT_FALSE(panel.isObserved(&panel, "title"));
}

TEST_F(WindowsTest, PanelFloatsOnlyWhileEveryConditionHolds) {
    useTwoScreens();
    Application& app = Application::shared();
    MCBaseWindow main(Rect(100, 100, 400, 300));
    main.makeKeyAndOrderFront();
    ASSERT_EQ(app.mainWindow(), &main);
    MCBasePanel panel(Rect(600, 100, 200, 150));
    panel.awakeFromNib();
    MCStatusCenter* center = MCStatusCenter::shared();
    center->setIsApplicationActive(true);
    EXPECT_EQ(panel.level(), kFloating);

    center->setIsApplicationActive(false);
    EXPECT_EQ(panel.level(), kNormal) << "inactive application";
    center->setIsApplicationActive(true);
    EXPECT_EQ(panel.level(), kFloating);

    Window sheet(Rect(0, 0, 200, 100));
    ASSERT_TRUE(main.beginSheet(&sheet));
    EXPECT_EQ(panel.level(), kNormal) << "sheet on the main window";
    main.endSheet(&sheet);
    EXPECT_EQ(panel.level(), kFloating) << "sheet gone";

    Window modal(Rect(0, 0, 200, 100));
    app.beginModalSession(&modal);
    EXPECT_EQ(panel.level(), kNormal) << "modal window";
    app.endModalSession(&modal);
    EXPECT_EQ(panel.level(), kFloating);

    panel.setFrame(Rect(1200, 100, 200, 150));
    EXPECT_EQ(panel.level(), kNormal) << "second screen";
    panel.setFrame(Rect(600, 100, 200, 150));
    EXPECT_EQ(panel.level(), kFloating);
}

TEST_F(WindowsTest, PanelFindsTheMainWindowThroughTheDelegate) {
    Window appMain(Rect(0, 0, 100, 100));
    appMain.makeKeyAndOrderFront();
    Window delegateWindow(Rect(0, 0, 100, 100));
    MCBasePanel panel(Rect(0, 0, 100, 100));
    EXPECT_EQ(panel.appMainWindow(), &appMain);

    struct WindowDelegate : platform::ApplicationDelegate, platform::WindowProviding {
        Window* w = nullptr;
        Window* window() const override { return w; }
    } byWindow;
    byWindow.w = &delegateWindow;
    Application::shared().setDelegate(&byWindow);
    EXPECT_EQ(panel.appMainWindow(), &delegateWindow);

    struct ControllerDelegate : platform::ApplicationDelegate, platform::WindowControllerProviding {
        platform::WindowController* c = nullptr;
        platform::WindowController* windowController() const override { return c; }
    } byController;
    platform::WindowController controller(&delegateWindow);
    byController.c = &controller;
    Application::shared().setDelegate(&byController);
    EXPECT_EQ(panel.appMainWindow(), &delegateWindow);
    byController.c = nullptr;
    EXPECT_EQ(panel.appMainWindow(), nullptr);
}

TEST_F(WindowsTest, OlderSystemsGetThePanelsOwnTitleBar) {
    platform::ScopedSystemVersion older(SystemVersion{10, 9, 5});
    MCBasePanel panel(Rect(0, 0, 200, 100));
    panel.setTitle("Tools");
    panel.awakeFromNib();

    platform::TextField* label = panel.titleLabel();
    ASSERT_NE(label, nullptr);
    const auto& subviews = panel.frameView()->subviews();
    ASSERT_EQ(subviews.size(), 3u);
    // Background at the back, then the label, then the content view.
    auto* background = dynamic_cast<MCPanelTitleBarBackgroundView*>(subviews[0].get());
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(subviews[1].get(), label);
    EXPECT_EQ(background->frame(), Rect(0, 81, 200, 19));
    EXPECT_EQ(label->frame(), Rect(0, 82, 200, 15));
    EXPECT_EQ(label->autoresizingMask(), 10u);
    EXPECT_EQ(background->autoresizingMask(), 10u);
    EXPECT_EQ(label->stringValue(), "Tools");
    EXPECT_EQ(label->alignment(), platform::TextAlignment::Center);
    EXPECT_EQ(label->font(), platform::Font::labelFont(11));
    EXPECT_FALSE(label->cell()->isEditable());
    EXPECT_TRUE(label->refusesFirstResponder());
    EXPECT_TRUE(label->wantsLayer());

    // Light grey until the panel is key, then white.
    EXPECT_EQ(label->textColor(), Color::lightGray());
    panel.orderFront();
    panel.makeKeyWindow();
    EXPECT_EQ(label->textColor(), Color::white());
    // Becoming key also lists the panel in the Window menu.
    const auto& items = Application::shared().windowsMenuItems();
    auto entry = [&]() -> const Application::WindowsMenuItem* {
        for (const auto& item : items)
            if (item.window == &panel) return &item;
        return nullptr;
    };
    ASSERT_NE(entry(), nullptr);
    EXPECT_EQ(entry()->title, "Tools");
    EXPECT_FALSE(entry()->isFilename);

    // A new title reaches the label and the Window menu.
    panel.setTitle("Render");
    EXPECT_EQ(label->stringValue(), "Render");
    EXPECT_EQ(entry()->title, "Render");

    Window other(Rect(300, 0, 50, 50));
    other.orderFront();
    other.makeKeyWindow();
    EXPECT_EQ(label->textColor(), Color::lightGray());

    // Customising again replaces the label and keeps one title observation.
    panel.customizeTitleBar();
    int labels = 0;
    for (const auto& view : panel.frameView()->subviews())
        labels += dynamic_cast<platform::TextField*>(view.get()) != nullptr;
    EXPECT_EQ(labels, 1);
    ASSERT_NE(panel.titleLabel(), nullptr);
    EXPECT_EQ(panel.titleLabel()->stringValue(), "Render");
    EXPECT_TRUE(panel.removeObserver(&panel, "title"));
    EXPECT_FALSE(panel.isObserved(&panel, "title"));
}

TEST_F(WindowsTest, TenTenIsNotAnOlderSystemWhateverTheNumbering) {
    // 10.10 and later, 11.0 included, keep the platform's title bar.
    for (const SystemVersion v : {SystemVersion{10, 10, 0}, SystemVersion{11, 0, 0}}) {
        platform::ScopedSystemVersion version(v);
        MCBasePanel panel(Rect(0, 0, 200, 100));
        panel.awakeFromNib();
        EXPECT_EQ(panel.titleLabel(), nullptr) << v.majorVersion << "." << v.minorVersion;
    }
    platform::ScopedSystemVersion older(SystemVersion{9, 12, 0});
    MCBasePanel panel(Rect(0, 0, 200, 100));
    panel.awakeFromNib();
    EXPECT_NE(panel.titleLabel(), nullptr);
}

TEST_F(WindowsTest, PanelEndsItsObservationsWhenDestroyed) {
    platform::ScopedSystemVersion older(SystemVersion{10, 8, 0});
    auto main = std::make_unique<Window>(Rect(0, 0, 400, 300));
    main->makeKeyAndOrderFront();
    auto panel = std::make_unique<MCBasePanel>(Rect(500, 0, 100, 100));
    panel->awakeFromNib();
    const platform::KeyValueObserver* observer = panel.get();
    const void* token = panel.get();
    Application& app = Application::shared();
    MCStatusCenter* center = MCStatusCenter::shared();
    ASSERT_TRUE(center->isObserved(observer, "isApplicationActive"));
    ASSERT_TRUE(main->isObserved(observer, "attachedSheet"));
    ASSERT_TRUE(app.isObserved(observer, "modalWindow"));
    ASSERT_TRUE(platform::NotificationCenter::defaultCenter().hasObserver(token));

    // A drawer that outlives the panel forgets it as delegate.
    auto drawer = std::make_shared<Drawer>(platform::Size{50, 50});
    panel->addDrawer(drawer);
    panel->saveDrawerStatus();
    ASSERT_EQ(drawer->delegate(), panel.get());

    panel.reset();
    EXPECT_FALSE(center->isObserved(observer, "isApplicationActive"));
    EXPECT_FALSE(main->isObserved(observer, "attachedSheet"));
    EXPECT_FALSE(app.isObserved(observer, "modalWindow"));
    EXPECT_FALSE(platform::NotificationCenter::defaultCenter().hasObserver(token));
    EXPECT_EQ(drawer->delegate(), nullptr);
    // Later changes reach no one.
    center->setIsApplicationActive(true);
    drawer->open();

    // A main window that goes first is no trouble at the panel's end.
    panel = std::make_unique<MCBasePanel>(Rect(500, 0, 100, 100));
    panel->awakeFromNib();
    main.reset();
    panel.reset();
}

TEST_F(WindowsTest, PanelIgnoresObservationsOfOtherContexts) {
    MCBasePanel panel(Rect(0, 0, 100, 100));
    panel.awakeFromNib();
    ASSERT_EQ(panel.level(), kFloating);
    int other = 0;
    panel.observeValueForKeyPath("isApplicationActive", MCStatusCenter::shared(), &other);
    panel.observeValueForKeyPath("frame", &panel, nullptr);
    EXPECT_EQ(panel.level(), kFloating);
}

TEST_F(WindowsTest, DrawersCloseWhileThePanelIsAwayAndAllComeBack) {
    MCBasePanel panel(Rect(0, 0, 200, 100));
    panel.awakeFromNib();
    auto open = std::make_shared<Drawer>(platform::Size{80, 100});
    auto closed = std::make_shared<Drawer>(platform::Size{80, 100});
    panel.addDrawer(open);
    panel.addDrawer(closed);
    EXPECT_FALSE(panel.wasDrawerOpen());
    panel.orderFront();
    open->open();

    panel.orderOut();
    EXPECT_TRUE(panel.wasDrawerOpen());
    EXPECT_EQ(open->state(), Drawer::Closed);
    EXPECT_EQ(closed->state(), Drawer::Closed);
    EXPECT_EQ(open->drawerWindow().alphaValue(), 0.0);
    EXPECT_EQ(open->delegate(), &panel);

    // Every drawer opens again, not only the one that was open.
    panel.orderFront();
    EXPECT_EQ(open->state(), Drawer::Open);
    EXPECT_EQ(closed->state(), Drawer::Open);
    EXPECT_EQ(closed->drawerWindow().alphaValue(), 1.0);

    // With none open, none comes back.
    open->close();
    closed->close();
    panel.orderOut();
    EXPECT_FALSE(panel.wasDrawerOpen());
    panel.orderFront();
    EXPECT_EQ(open->state(), Drawer::Closed);
    EXPECT_EQ(closed->state(), Drawer::Closed);
}

TEST_F(WindowsTest, HidingTheApplicationClosesDrawersAndUnhidingReopensThem) {
    // The panel itself stays out of sight: only the application's
    // notifications act on its drawers.
    MCBasePanel panel(Rect(0, 0, 200, 100));
    panel.awakeFromNib();
    auto a = std::make_shared<Drawer>(platform::Size{80, 100});
    auto b = std::make_shared<Drawer>(platform::Size{80, 100});
    panel.addDrawer(a);
    panel.addDrawer(b);
    b->open();

    Application& app = Application::shared();
    app.hide(nullptr);
    EXPECT_TRUE(panel.wasDrawerOpen());
    EXPECT_EQ(a->state(), Drawer::Closed);
    EXPECT_EQ(b->state(), Drawer::Closed);
    app.unhide(nullptr);
    EXPECT_EQ(a->state(), Drawer::Open);
    EXPECT_EQ(b->state(), Drawer::Open);
}

TEST_F(WindowsTest, ClosingTheAutoQuitPanelQuitsTheApplication) {
    // Quitting is for good, so it happens in a process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            struct Delegate : platform::ApplicationDelegate {
                bool willTerminate = false;
                void applicationWillTerminate() override { willTerminate = true; }
            } delegate;
            Application& app = Application::shared();
            app.setDelegate(&delegate);
            MCAutoQuitPanel panel(Rect(0, 0, 100, 100));
            panel.awakeFromNib();
            panel.orderFront();
            const bool before = app.isTerminating();
            panel.close();
            const bool ok =
                !before && app.isTerminating() && delegate.willTerminate && !panel.isVisible();
            app.setDelegate(nullptr);
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
