// Windows, panels and the application: key and main state, sheets, drawers,
// tracking areas, hiding, modal sessions, the Window menu, and showing a
// window through the toolkit on the offscreen platform.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UiToolkit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Drawer.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

using platform::Application;
using platform::Drawer;
using platform::Event;
using platform::Notification;
using platform::NotificationCenter;
using platform::Object;
using platform::Panel;
using platform::Rect;
using platform::TrackingArea;
using platform::View;
using platform::Window;

namespace {

// LoggingWindow writes each key and main transition, tagged with the window's name, into a log
// owned by the test.
class LoggingWindow : public Window {
public:
    LoggingWindow(std::vector<std::string>& log, std::string name)
        : Window(Rect(0, 0, 100, 100)), mLog(log), mName(std::move(name)) {}
    void becomeKeyWindow() override {
        // The entry is written before the base call and records isKeyWindow at that moment; the
        // expected "yes" shows the key flag is already set when this hook runs.
        mLog.push_back(mName + " key " + (isKeyWindow() ? "yes" : "no"));
        Window::becomeKeyWindow();
    }
    void resignKeyWindow() override {
        mLog.push_back(mName + " resign key");
        Window::resignKeyWindow();
    }
    // These main-state hooks only write to the log and do not call Window's versions.
    void becomeMainWindow() override { mLog.push_back(mName + " main"); }
    void resignMainWindow() override { mLog.push_back(mName + " resign main"); }

private:
    // Only a reference is held, so the test's log must outlive the window.
    std::vector<std::string>& mLog;
    std::string mName;
};

// Counter keeps the key of each change it is told about, so a test can compare the full sequence
// of changes.
struct Counter : platform::KeyValueObserver {
    std::vector<std::string> keys;
    void observeValueForKeyPath(const std::string& key, Object*, void*) override {
        keys.push_back(key);
    }
};

// TrackingView rebuilds a single tracking area over its bounds whenever asked and logs each mouse
// event it receives.
class TrackingView : public View {
public:
    using View::View;
    std::vector<std::string> events;
    void updateTrackingAreas() override {
        // The list is copied first because removing an area changes the container being looped
        // over.
        for (const auto& a : std::vector(trackingAreas()))
            removeTrackingArea(a.get());
        // ActiveInActiveApp limits the area to times when the application is active, which is what
        // the deactivation steps below test.
        addTrackingArea(std::make_shared<TrackingArea>(bounds(),
                                                       TrackingArea::MouseEnteredAndExited |
                                                           TrackingArea::MouseMoved |
                                                           TrackingArea::ActiveInActiveApp,
                                                       this));
    }
    void mouseEntered(const Event&) override { events.push_back("entered"); }
    void mouseExited(const Event&) override { events.push_back("exited"); }
    void mouseMoved(const Event&) override { events.push_back("moved"); }
    void mouseDown(const Event&) override { events.push_back("down"); }
};

}  // namespace

TEST(WindowTest, KeyAndMainStateMoveBetweenWindows) {
    std::vector<std::string> log;
    LoggingWindow a(log, "a"), b(log, "b");
    a.makeKeyAndOrderFront();
    b.makeKeyAndOrderFront();
    // The old key window resigns key before the new one becomes key, and the old main window
    // resigns main before the new one becomes main.
    const std::vector<std::string> expected = {"a key yes", "a main",        "a resign key",
                                               "b key yes", "a resign main", "b main"};
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(b.isKeyWindow());
    EXPECT_TRUE(b.isMainWindow());
    EXPECT_FALSE(a.isKeyWindow());

    // A panel becomes key but never main.
    Panel panel(Rect(0, 0, 50, 50));
    panel.makeKeyAndOrderFront();
    EXPECT_TRUE(panel.isKeyWindow());
    // A panel taking key leaves b as the main window.
    EXPECT_TRUE(b.isMainWindow());
    panel.setFloatingPanel(true);
    EXPECT_EQ(panel.level(), platform::windowLevelForKey(platform::WindowLevelKey::Floating));
    EXPECT_NE(panel.level(), platform::windowLevelForKey(platform::WindowLevelKey::Normal));

    // Ordering out gives up key state; a destroyed window is forgotten.
    panel.orderOut();
    // Once the panel is ordered out there is no key window; key state does not pass back to b.
    EXPECT_EQ(Application::shared().keyWindow(), nullptr);
    {
        Window temp(Rect(0, 0, 10, 10));
        // temp takes key and main, including main from b, and is then destroyed at the end of the
        // block.
        temp.makeKeyAndOrderFront();
    }
    EXPECT_EQ(Application::shared().keyWindow(), nullptr);
    // The application is expected to drop both pointers when temp is destroyed rather than keep
    // pointing at it.
    EXPECT_EQ(Application::shared().mainWindow(), nullptr);
}

TEST(WindowTest, SheetsAndModalSessionsAreObservable) {
    Window main(Rect(0, 0, 300, 200));
    Window sheet(Rect(0, 0, 100, 50));
    Counter counter;
    main.addObserver(&counter, "attachedSheet");
    Application::shared().addObserver(&counter, "modalWindow");

    EXPECT_TRUE(main.beginSheet(&sheet));
    // While a sheet is attached, a second beginSheet is refused and returns false.
    EXPECT_FALSE(main.beginSheet(&sheet));  // one sheet at a time
    EXPECT_EQ(main.attachedSheet(), &sheet);
    EXPECT_TRUE(sheet.isVisible());
    main.endSheet(&sheet);
    EXPECT_EQ(main.attachedSheet(), nullptr);

    Application::shared().beginModalSession(&sheet);
    EXPECT_EQ(Application::shared().modalWindow(), &sheet);
    Application::shared().endModalSession(&sheet);
    EXPECT_EQ(Application::shared().modalWindow(), nullptr);

    const std::vector<std::string> expected = {"attachedSheet", "attachedSheet", "modalWindow",
                                               "modalWindow"};
    // Each begin and end of the sheet and of the modal session posts one change, giving four in
    // that order.
    EXPECT_EQ(counter.keys, expected);
    // The shared application outlives this test, so the observer is removed before the local
    // counter is destroyed.
    Application::shared().removeObserver(&counter, "modalWindow");
    main.removeObserver(&counter, "attachedSheet");
}

TEST(WindowTest, DrawersTellTheirDelegateAndTheCentreBeforeTheyChange) {
    struct Delegate : platform::DrawerDelegate {
        std::vector<std::string> log;
        void drawerWillOpen(const Notification& n) override {
            // The notification's object is the drawer that is changing.
            auto* d = dynamic_cast<Drawer*>(n.object);
            // The number recorded is the drawer's state at the moment the will-open hook runs,
            // before it has reached Open.
            log.push_back(std::string("will open, state ") + std::to_string(d->state()));
        }
        void drawerWillClose(const Notification&) override { log.push_back("will close"); }
    } delegate;
    Panel panel(Rect(0, 0, 100, 100));
    auto drawer = std::make_shared<Drawer>(platform::Size{80, 100});
    drawer->setDelegate(&delegate);
    panel.addDrawer(drawer);
    int token = 0;
    std::vector<std::string> posted;
    // An empty name with the drawer as sender hears every notification this drawer posts.
    NotificationCenter::defaultCenter().addObserver(
        &token, {}, drawer.get(), [&](const Notification& n) { posted.push_back(n.name); });

    drawer->open();
    EXPECT_EQ(drawer->state(), Drawer::Open);
    EXPECT_TRUE(drawer->drawerWindow().isVisible());
    EXPECT_EQ(drawer->contentView()->window(), &drawer->drawerWindow());
    // Opening an open drawer posts nothing and does not call the delegate, so each log holds one
    // open cycle.
    drawer->open();  // already open: nothing
    drawer->close();
    EXPECT_EQ(drawer->state(), Drawer::Closed);
    NotificationCenter::defaultCenter().removeObserver(&token);

    EXPECT_EQ(delegate.log, (std::vector<std::string>{"will open, state 0", "will close"}));
    EXPECT_EQ(posted, (std::vector<std::string>{"DrawerWillOpen", "DrawerDidOpen",
                                                "DrawerWillClose", "DrawerDidClose"}));
    // Adding the drawer to the panel makes the panel its parent window.
    EXPECT_EQ(drawer->parentWindow(), &panel);
}

TEST(WindowTest, TrackingAreasFireWhileTheirActivationHolds) {
    Window window(Rect(0, 0, 100, 100));
    auto view = std::make_shared<TrackingView>(Rect(10, 10, 20, 20));
    window.contentView()->addSubview(view);  // entering the window builds the area
    // Adding the view to a window's tree has called updateTrackingAreas, which left exactly one
    // area.
    ASSERT_EQ(view->trackingAreas().size(), 1u);

    Application::shared().deactivate();
    window.dispatchMouseMoved({15, 15});
    EXPECT_TRUE(view->events.empty());  // inactive application

    Application::shared().activate();
    window.dispatchMouseMoved({15, 15});
    window.dispatchMouseMoved({16, 16});
    window.dispatchMouseMoved({50, 50});
    window.dispatchMouseMoved({12, 12});
    window.dispatchMouseExitedWindow();
    window.dispatchMouseDown({12, 12});
    const std::vector<std::string> expected = {"entered", "moved", "moved",  "exited",
                                               "entered", "moved", "exited", "down"};
    // (15,15) lies inside the frame spanning 10 to 30, giving entered and moved; (16,16) gives
    // moved; (50,50) is outside, giving exited; (12,12) gives entered and moved; leaving the
    // window gives exited; the click reaches the view as down.
    EXPECT_EQ(view->events, expected);
    // The shared application is left inactive so later tests do not start out active.
    Application::shared().deactivate();
}

TEST(WindowTest, HidingOrdersWindowsOutAndUnhidingBringsThemBack) {
    Window shown(Rect(0, 0, 10, 10)), notShown(Rect(0, 0, 10, 10));
    shown.orderFront();
    std::vector<std::string> posted;
    int token = 0;
    NotificationCenter::defaultCenter().addObserver(
        &token, {}, &Application::shared(), [&](const Notification& n) {
            // Each entry records whether the visible window is still showing at the moment that
            // notification is posted.
            posted.push_back(n.name + (shown.isVisible() ? " visible" : " hidden"));
        });
    Application::shared().hide(nullptr);
    EXPECT_TRUE(Application::shared().isHidden());
    Application::shared().unhide(nullptr);
    NotificationCenter::defaultCenter().removeObserver(&token);
    EXPECT_TRUE(shown.isVisible());
    // Unhiding brings back only the windows that were visible before hiding, so notShown stays
    // hidden.
    EXPECT_FALSE(notShown.isVisible());
    const std::vector<std::string> expected = {
        "ApplicationWillHide visible", "ApplicationDidHide hidden", "ApplicationWillUnhide hidden",
        "ApplicationDidUnhide visible"};
    // Will-hide arrives while the window is still visible and did-hide after it is gone; unhiding
    // mirrors this.
    EXPECT_EQ(posted, expected);
}

TEST(WindowTest, WindowsMenuListsAndRenamesWindows) {
    Application& app = Application::shared();
    auto panel = std::make_unique<Panel>(Rect(0, 0, 10, 10));
    app.addWindowsItem(panel.get(), "Tools", false);
    // Adding the same window again does not add a second entry.
    app.addWindowsItem(panel.get(), "Tools", false);  // listed once
    app.changeWindowsItem(panel.get(), "Inspector", false);
    ASSERT_EQ(app.windowsMenuItems().size(), 1u);
    EXPECT_EQ(app.windowsMenuItems()[0].title, "Inspector");
    panel.reset();
    // Destroying the panel removes its menu entry.
    EXPECT_TRUE(app.windowsMenuItems().empty());
}

TEST(WindowTest, ScreenIsTheOneHoldingMostOfTheWindow) {
    std::vector<std::unique_ptr<platform::Screen>> screens;
    screens.push_back(
        std::make_unique<platform::Screen>(Rect(0, 0, 800, 600), Rect(0, 0, 800, 580)));
    screens.push_back(
        std::make_unique<platform::Screen>(Rect(800, 0, 800, 600), Rect(800, 0, 800, 600)));
    platform::Screen* second = screens[1].get();
    platform::Screen::setScreens(std::move(screens));
    Window window(Rect(700, 100, 300, 100));
    // The window spans x 700 to 1000, which puts 100 points on the first screen and 200 on the
    // second, so it belongs to the second.
    EXPECT_EQ(window.screen(), second);
    window.setFrame(Rect(-1000, -1000, 10, 10));
    // A frame that overlaps no screen yields no screen.
    EXPECT_EQ(window.screen(), nullptr);
    // Resets the global screen list so later tests do not see these screens.
    platform::Screen::setScreens({});
}

TEST(WindowTest, OrderedFrontWindowIsShownByTheToolkit) {
    ensureOffscreenToolkit();
    ASSERT_TRUE(Application::hasToolkit());
    Window window(Rect(100, 100, 200, 120));
    window.setTitle("Sample");
    Counter counter;
    window.addObserver(&counter, "frame");
    window.orderFront();
    // Ordering the window front on a toolkit realizes it.
    EXPECT_TRUE(window.isRealized());
    window.setFrame(Rect(120, 100, 240, 120));
    EXPECT_EQ(window.frame(), Rect(120, 100, 240, 120));
    // The content view follows the new size and keeps its origin at zero.
    EXPECT_EQ(window.contentView()->frame(), Rect(0, 0, 240, 120));
    // Only setFrame posts a frame change; ordering the window front posts none.
    EXPECT_EQ(counter.keys, std::vector<std::string>{"frame"});
    window.orderOut();
    EXPECT_FALSE(window.isVisible());
    window.removeObserver(&counter, "frame");
}

TEST(ApplicationTest, TerminateAsksTheDelegateFirst) {
    struct Delegate : platform::ApplicationDelegate {
        TerminateReply reply = TerminateReply::Cancel;
        std::vector<std::string> log;
        TerminateReply applicationShouldTerminate() override {
            log.push_back("should");
            return reply;
        }
        void applicationWillTerminate() override { log.push_back("will"); }
        void applicationWillBecomeActive() override { log.push_back("become active"); }
        void applicationDidResignActive() override { log.push_back("resign active"); }
    } delegate;
    Application& app = Application::shared();
    // The application starts out inactive, so the first activate below is a real change that
    // reaches the new delegate.
    app.deactivate();
    app.setDelegate(&delegate);
    app.activate();
    app.activate();  // already active: nothing
    app.deactivate();
    app.terminate(nullptr);
    // With a Cancel reply the delegate is asked but termination does not start, and no
    // will-terminate follows.
    EXPECT_FALSE(app.isTerminating());
    delegate.reply = platform::ApplicationDelegate::TerminateReply::Now;
    app.terminate(nullptr);
    // With a Now reply termination starts, and the delegate is told it will terminate.
    EXPECT_TRUE(app.isTerminating());
    // The delegate is a local, so it is detached from the shared application before it goes out of
    // scope.
    app.setDelegate(nullptr);
    const std::vector<std::string> expected = {"become active", "resign active", "should", "should",
                                               "will"};
    EXPECT_EQ(delegate.log, expected);
}
