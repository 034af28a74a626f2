// The application object: the event loop, the delegate, the active and
// hidden states, the windows with the key, main and modal ones, and the
// Window menu. One per process, made on first use and kept until the process
// ends. Observable key: "modalWindow". Notifications (sender: the
// application) are posted to the default centre. Main thread only; the
// toolkit is made once, before the loop, on the main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ApplicationDelegate.h"
#include "platform/ui/Color.h"
#include "platform/ui/Gradient.h"
#include "platform/ui/Object.h"

namespace platform {

class Menu;
class Window;
struct Event;

// The colours of what the toolkit draws itself (dialogs, alerts, choosers,
// menus, scroll bars), which the application derives from its look.
struct InterfacePalette {
    Color window;      // backgrounds
    Color windowText;  // text on them
    Color base;        // text fields and lists
    Color text;        // text in them
    Color button;      // button faces
    Color buttonText;
    Color highlight;  // selections
    Color highlightedText;
    Color disabledText;
    // Scroll bars: the track's and the knob's fills (across the bar, from its
    // left or top side) and the knob's outline; none leaves the toolkit's own.
    std::optional<Gradient> scrollerTrack, scrollerKnob;
    std::optional<Color> scrollerStroke;
};

class Application : public Object {
public:
    static constexpr const char* kWillHideNotification = "ApplicationWillHide";
    static constexpr const char* kDidHideNotification = "ApplicationDidHide";
    static constexpr const char* kWillUnhideNotification = "ApplicationWillUnhide";
    static constexpr const char* kDidUnhideNotification = "ApplicationDidUnhide";
    static constexpr const char* kDidBecomeActiveNotification = "ApplicationDidBecomeActive";
    static constexpr const char* kDidResignActiveNotification = "ApplicationDidResignActive";
    static constexpr const char* kWillTerminateNotification = "ApplicationWillTerminate";

    struct WindowsMenuItem {
        Window* window;
        std::string title;
        bool isFilename;
    };

    static Application& shared();

    // Makes the toolkit application (Qt Widgets) when there is none yet. The
    // arguments must live as long as the process. Qt reads its platform from
    // QT_QPA_PLATFORM ("offscreen" for tests without a display).
    static void initializeToolkit(int& argc, char** argv);
    static bool hasToolkit();
    // One palette for every window, dialog and menu of the application.
    static void setInterfacePalette(const InterfacePalette& palette);
    // The desktop identity of the application's windows: the desktop entry's
    // name (without ".desktop") and the icon file every window shows.
    static void setDesktopIdentity(const std::string& desktopFileName, const std::string& iconPath);
    // Turns SIGTERM, SIGINT and SIGHUP into terminate(), run from the event
    // loop: the handler only writes the signal to a pipe. Once per process;
    // false when the pipe or the handlers cannot be set up.
    bool terminateOnSignals();

    // The application menu (About, Quit): its key equivalents work in every
    // window, and F10 opens it. Null for none.
    const std::shared_ptr<Menu>& mainMenu() const { return mMainMenu; }
    void setMainMenu(std::shared_ptr<Menu> menu);
    // The last stop of a key: the main menu's key equivalents (Ctrl+Q).
    bool performKeyEquivalent(const Event& event);

    ApplicationDelegate* delegate() const { return mDelegate; }
    // Not owned.
    void setDelegate(ApplicationDelegate* delegate) { mDelegate = delegate; }

    // Tells the delegate the application will finish launching, once per
    // process however often called; run() does it when nobody did before.
    void finishLaunching();
    // Runs the event loop until terminate() ends it; returns at once without
    // a toolkit or once terminating.
    int run();
    bool isRunning() const { return mRunning; }
    // Asks the delegate; when it agrees, posts kWillTerminateNotification,
    // tells the delegate and ends the loop.
    void terminate(Object* sender);
    bool isTerminating() const { return mTerminating; }
    // Whether closing the last visible window while the loop runs asks to
    // terminate (false unless set).
    bool terminatesAfterLastWindowClosed() const { return mTerminatesAfterLastWindowClosed; }
    void setTerminatesAfterLastWindowClosed(bool terminates) {
        mTerminatesAfterLastWindowClosed = terminates;
    }

    bool isActive() const { return mActive; }
    // The delegate hears will-become-active before, did-resign-active after.
    void activate();
    void deactivate();

    bool isHidden() const { return mHidden; }
    // Orders out the visible windows and remembers them; unhide shows them again.
    void hide(Object* sender);
    void unhide(Object* sender);

    const std::vector<Window*>& windows() const { return mWindows; }
    Window* keyWindow() const { return mKeyWindow; }
    Window* mainWindow() const { return mMainWindow; }
    Window* modalWindow() const { return mModalWindow; }
    // A modal session makes `window` the modal window until it ends; sessions
    // nest.
    void beginModalSession(Window* window);
    void endModalSession(Window* window);

    const std::vector<WindowsMenuItem>& windowsMenuItems() const { return mWindowsMenu; }
    // Adds the window under `title`, or renames it when already listed.
    void addWindowsItem(Window* window, std::string_view title, bool isFilename);
    // Renames a listed window; nothing for an unlisted one.
    void changeWindowsItem(Window* window, std::string_view title, bool isFilename);
    void removeWindowsItem(Window* window);

private:
    friend class Window;
    Application() = default;
    void windowCreated(Window* window);
    void windowDestroyed(Window* window);
    void windowOrderedOut(Window* window);
    void windowClosed(Window* window);
    void setKeyWindow(Window* window);
    void setMainWindow(Window* window);

    ApplicationDelegate* mDelegate = nullptr;
    bool mRunning = false;
    bool mTerminating = false;
    bool mLaunched = false;
    bool mTerminatesAfterLastWindowClosed = false;
    bool mActive = false;
    bool mHidden = false;
    std::vector<Window*> mWindows;
    std::vector<Window*> mHiddenWindows;
    std::vector<Window*> mModalStack;
    Window* mKeyWindow = nullptr;
    Window* mMainWindow = nullptr;
    Window* mModalWindow = nullptr;
    std::vector<WindowsMenuItem> mWindowsMenu;
    std::shared_ptr<Menu> mMainMenu;
};

}  // namespace platform
