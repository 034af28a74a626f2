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

/// The colours of what the toolkit draws itself (dialogs, alerts, choosers,
/// menus, scroll bars), which the application derives from its look; given to
/// Application::setInterfacePalette(). A plain value.
struct InterfacePalette {
    Color window;           ///< Backgrounds (alternate list rows too).
    Color windowText;       ///< Text on them.
    Color base;             ///< Text fields, lists and tool tips.
    Color text;             ///< Text in them.
    Color button;           ///< Button faces.
    Color buttonText;       ///< Text on buttons.
    Color highlight;        ///< Selections.
    Color highlightedText;  ///< Selected text.
    Color disabledText;     ///< Text of disabled controls, and placeholders.
    /// Scroll bars: the track's and the knob's fills (across the bar, from its
    /// left or top side); the scroll bars are restyled only when both are given,
    /// else the toolkit's own stay.
    ///@{
    std::optional<Gradient> scrollerTrack, scrollerKnob;
    ///@}
    /// The knob's outline; none: no outline.
    std::optional<Color> scrollerStroke;
};

/// The application object: the event loop, the delegate, the active and
/// hidden states, the windows with the key, main and modal ones, and the
/// Window menu. One per process (shared()), made on first use and kept until
/// the process ends. Observable key: "modalWindow". Notifications (sender:
/// the application) are posted to the default centre. Main thread only.
class Application : public Object {
public:
    /// Names of the notifications the application posts: before and after
    /// hide() and unhide(), after activate() and deactivate(), and from
    /// terminate() once terminating.
    ///@{
    static constexpr const char* kWillHideNotification = "ApplicationWillHide";
    static constexpr const char* kDidHideNotification = "ApplicationDidHide";
    static constexpr const char* kWillUnhideNotification = "ApplicationWillUnhide";
    static constexpr const char* kDidUnhideNotification = "ApplicationDidUnhide";
    static constexpr const char* kDidBecomeActiveNotification = "ApplicationDidBecomeActive";
    static constexpr const char* kDidResignActiveNotification = "ApplicationDidResignActive";
    static constexpr const char* kWillTerminateNotification = "ApplicationWillTerminate";
    ///@}

    /// One entry of the Window menu.
    struct WindowsMenuItem {
        Window* window;     ///< The window listed; not owned.
        std::string title;  ///< The text shown for it.
        bool isFilename;    ///< Whether the title is the name of the window's file.
    };

    /// The one application object, made on the first call and never destroyed.
    static Application& shared();

    /// Makes the toolkit application (Qt Widgets) when there is none yet; it
    /// is kept for the process. The arguments must live as long as the
    /// process. Qt reads its platform from QT_QPA_PLATFORM ("offscreen" for
    /// tests without a display). The toolkit's own texts follow the user's
    /// language when the system has them; closing the last window never quits
    /// by itself, and the toolkit's activation changes call activate() and
    /// deactivate(). Call it once, on the main thread, before the loop.
    static void initializeToolkit(int& argc, char** argv);
    /// Whether the toolkit application exists (initializeToolkit() was called).
    static bool hasToolkit();
    /// One palette for every window, dialog and menu of the application;
    /// nothing without a toolkit.
    static void setInterfacePalette(const InterfacePalette& palette);
    /// The desktop identity of the application's windows: the desktop entry's
    /// name (without ".desktop") and the icon file every window shows (empty:
    /// the icon stays). Nothing without a toolkit.
    static void setDesktopIdentity(const std::string& desktopFileName, const std::string& iconPath);
    /// Turns SIGTERM, SIGINT and SIGHUP into terminate(), run from the event
    /// loop: the handler only writes the signal to a pipe. Set up once per
    /// process: true when it is (also on later calls); false without a toolkit
    /// or when the pipe or the handlers cannot be set up.
    bool terminateOnSignals();

    /// The application menu (About, Quit): its key equivalents work in every
    /// window, and F10 opens it. Null for none. Held by the application.
    const std::shared_ptr<Menu>& mainMenu() const { return mMainMenu; }
    /// Sets the application menu (null: none) and refreshes every window's
    /// menu bar.
    void setMainMenu(std::shared_ptr<Menu> menu);
    /// The last stop of a key: the main menu's key equivalents (Ctrl+Q).
    /// True when an item took the key; repeats of a held key are never taken.
    bool performKeyEquivalent(const Event& event);

    /// The delegate, or null. Not owned.
    ApplicationDelegate* delegate() const { return mDelegate; }
    /// Sets the delegate (null: none). Not owned: it must outlive its use here.
    void setDelegate(ApplicationDelegate* delegate) { mDelegate = delegate; }

    /// Tells the delegate the application will finish launching, once per
    /// process however often called; run() does it when nobody did before.
    void finishLaunching();
    /// Runs the event loop until terminate() ends it and answers the loop's
    /// exit code; answers 0 at once without a toolkit or once terminating.
    /// While it runs with the crash reporter installed, a watchdog reports a
    /// loop that stops turning.
    int run();
    /// Whether run() is running the loop.
    bool isRunning() const { return mRunning; }
    /// Asks the delegate whether to terminate; unless it cancels, marks the
    /// application terminating, posts kWillTerminateNotification, tells the
    /// delegate it will terminate and ends the running loop. `sender` is not
    /// used.
    void terminate(Object* sender);
    /// Whether terminate() went ahead.
    bool isTerminating() const { return mTerminating; }
    /// Whether closing the last visible window while the loop runs asks to
    /// terminate (false unless set).
    ///@{
    bool terminatesAfterLastWindowClosed() const { return mTerminatesAfterLastWindowClosed; }
    void setTerminatesAfterLastWindowClosed(bool terminates) {
        mTerminatesAfterLastWindowClosed = terminates;
    }
    ///@}

    /// Whether the application is active (one of its windows has the focus).
    bool isActive() const { return mActive; }
    /// Marks the application active: the delegate hears will-become-active
    /// before, then kDidBecomeActiveNotification is posted. Nothing when
    /// already active.
    void activate();
    /// Marks the application inactive: the delegate hears did-resign-active
    /// after, then kDidResignActiveNotification is posted. Nothing when
    /// already inactive.
    void deactivate();

    /// Whether hide() hid the application.
    bool isHidden() const { return mHidden; }
    /// Orders out the visible windows and remembers them, between
    /// kWillHideNotification and kDidHideNotification; nothing when hidden
    /// already. `sender` is not used.
    void hide(Object* sender);
    /// Orders front again the windows hide() ordered out (those that still
    /// exist), between kWillUnhideNotification and kDidUnhideNotification;
    /// nothing when not hidden. `sender` is not used.
    void unhide(Object* sender);

    /// Every existing window, in the order they were made. Not owned.
    const std::vector<Window*>& windows() const { return mWindows; }
    /// The window taking keys, or null.
    Window* keyWindow() const { return mKeyWindow; }
    /// The main window, or null.
    Window* mainWindow() const { return mMainWindow; }
    /// The window of the innermost modal session, or null.
    Window* modalWindow() const { return mModalWindow; }
    /// Starts a modal session: `window` is the modal window until the session
    /// ends; sessions nest. Null is ignored. Does not block; tells the
    /// observers of "modalWindow".
    void beginModalSession(Window* window);
    /// Ends the latest session of `window` (nothing when it has none); the
    /// window of the session before, if any, is modal again. Tells the
    /// observers of "modalWindow". A destroyed window's session ends by itself.
    void endModalSession(Window* window);

    /// The entries of the Window menu, in the order they were added.
    const std::vector<WindowsMenuItem>& windowsMenuItems() const { return mWindowsMenu; }
    /// Adds the window under `title`, or renames it when already listed; null
    /// is ignored.
    void addWindowsItem(Window* window, std::string_view title, bool isFilename);
    /// Renames a listed window; nothing for an unlisted one.
    void changeWindowsItem(Window* window, std::string_view title, bool isFilename);
    /// Removes the window's entry; nothing for an unlisted one. A destroyed
    /// window's entry goes by itself.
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
