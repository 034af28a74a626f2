// A window of the application: frame (global coordinates, origin at the
// bottom left), title, level, alpha, key and main state, a frame view that
// holds the content view, an attached sheet and drawers. Observable keys:
// "frame", "title", "attachedSheet". Shown on screen by a toolkit window once
// ordered front with a toolkit present, each view by a widget of its own; the
// model works without one. Keys go to the first responder, up the responder
// chain to the window (Return and Escape for its buttons with those key
// equivalents, Ctrl+W for performClose, F10 for the menu) and then to the
// application's menu key equivalents. On screen the first responder is the
// toolkit's keyboard focus, both ways. The application knows every window
// without owning it. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Object.h"
#include "platform/ui/Replacements.h"
#include "platform/ui/View.h"

namespace platform {

class Drawer;
class Screen;

// The platform's window level keys used here and the levels they give.
enum class WindowLevelKey : int { Normal = 4, Floating = 5 };
int windowLevelForKey(WindowLevelKey key);
inline constexpr int kNormalWindowLevel = 0;
inline constexpr int kFloatingWindowLevel = 3;

class Window : public Object {
public:
    enum StyleMask : unsigned {
        Borderless = 0,
        Titled = 1 << 0,
        Closable = 1 << 1,
        Miniaturizable = 1 << 2,
        Resizable = 1 << 3,
        UtilityWindow = 1 << 4,
        HUDWindow = 1 << 13,
    };
    enum CollectionBehavior : unsigned {
        CanJoinAllSpaces = 1 << 0,
        MoveToActiveSpace = 1 << 1,
        Managed = 1 << 2,
        Transient = 1 << 3,
        Stationary = 1 << 4,
        ParticipatesInCycle = 1 << 5,
        IgnoresCycle = 1 << 6,
    };

    // Names of the notifications a window posts with itself as sender.
    static constexpr const char* kWillCloseNotification = "WindowWillClose";
    static constexpr const char* kDidBecomeKeyNotification = "WindowDidBecomeKey";
    static constexpr const char* kDidResignKeyNotification = "WindowDidResignKey";

    explicit Window(const Rect& frame,
                    unsigned styleMask = Titled | Closable | Miniaturizable | Resizable);
    ~Window() override;

    Rect frame() const { return mFrame; }
    void setFrame(const Rect& frame);
    const std::string& title() const { return mTitle; }
    void setTitle(std::string_view title);
    unsigned styleMask() const { return mStyleMask; }
    int level() const { return mLevel; }
    void setLevel(int level);
    double alphaValue() const { return mAlpha; }
    void setAlphaValue(double alpha);
    unsigned collectionBehavior() const { return mCollectionBehavior; }
    void setCollectionBehavior(unsigned behavior) { mCollectionBehavior = behavior; }

    // The root view covering the whole window; the content view's superview.
    View* frameView() const { return mFrameView.get(); }
    View* contentView() const { return mContentView.get(); }
    // Replaces the content view, which is sized to fill the frame view.
    void setContentView(std::shared_ptr<View> view);

    bool isVisible() const { return mVisible; }
    virtual void orderFront();
    virtual void orderOut();
    void makeKeyAndOrderFront();
    // Ordered out; posts kWillCloseNotification first. Closing never destroys
    // the object.
    virtual void close();
    // What the title bar's close button, the window manager and Ctrl+W do:
    // closes a closable window when windowShouldClose agrees.
    void performClose();
    // Minimises a miniaturizable window on screen to the task bar.
    void miniaturize();
    // Full screen on screen: the window covers its screen without decorations.
    bool isFullScreen() const { return mFullScreen; }
    void setFullScreen(bool fullScreen);
    virtual bool windowShouldClose() { return true; }
    // Clicks the first enabled, shown button of the window whose key
    // equivalent is `key` ("\r" Return, "\x1b" Escape); false when none has it.
    bool performKeyEquivalent(std::string_view key);
    // Escape with no button to take it: closes a closable window that
    // belongs to another (a transient window, such as an About window).
    virtual void cancelOperation();

    // The smallest size the user can give the window (none: {0, 0}).
    Size minSize() const { return mMinSize; }
    void setMinSize(Size size);
    // The window this one belongs to (an About window to the main window):
    // kept above it by the window manager, without a task-bar entry of its
    // own. Not owned; forgotten when that window goes.
    Window* transientParent() const { return mTransientParent; }
    void setTransientParent(Window* parent);
    // Brings the toolkit window forward and gives it the keyboard (a second
    // start of the application asks this of the running one).
    void activateOnScreen();

    bool isKeyWindow() const;
    bool isMainWindow() const;
    virtual bool canBecomeKeyWindow() const { return true; }
    virtual bool canBecomeMainWindow() const { return mVisible; }
    void makeKeyWindow();
    void makeMainWindow();
    // Called by the application when the window gains or loses key or main state.
    virtual void becomeKeyWindow();
    virtual void resignKeyWindow();
    virtual void becomeMainWindow() {}
    virtual void resignMainWindow() {}

    // Whether the window takes part in window restoration: as the
    // application set it for every window (platform/ui/Replacements.h).
    virtual bool isRestorable() const { return windowsRestorable(); }
    virtual bool isExcludedFromWindowsMenu() const { return false; }

    // The screen holding most of the window; null when none does.
    Screen* screen() const;

    Window* attachedSheet() const { return mAttachedSheet; }
    // Attaches `sheet` (not owned) and shows it; a window shows one sheet at a time.
    bool beginSheet(Window* sheet);
    void endSheet(Window* sheet);
    Window* sheetParent() const { return mSheetParent; }

    const std::vector<std::shared_ptr<Drawer>>& drawers() const { return mDrawers; }
    void addDrawer(std::shared_ptr<Drawer> drawer);

    View* firstResponder() const { return mFirstResponder; }
    // Null makes the window itself the first responder. False when the
    // current responder refuses to resign or `view` refuses to become it.
    // On screen the view's widget takes the keyboard focus.
    bool makeFirstResponder(View* view);
    // A key pressed in the window: to the first responder, else to keyDown.
    void dispatchKeyDown(const Event& event);
    // The end of the responder chain: the window's own keys, then the
    // application's key equivalents. Repeats of a held key do nothing here.
    virtual void keyDown(const Event& event);

    // Mouse input in window base coordinates: mouse-down goes to the view
    // under the point; a movement fires the tracking areas whose options
    // make them active now.
    void dispatchMouseDown(Point location, bool rightButton = false);
    void dispatchMouseMoved(Point location);
    void dispatchMouseExitedWindow();

    // Whether a toolkit window shows this window.
    bool isRealized() const;
    // Called by views that need drawing.
    void viewNeedsDisplay(View* view);

private:
    friend class Application;
    friend class Drawer;
    friend class View;
    struct Native;
    void realize();
    void pushToToolkit();
    // Keeps the frame inside the visible part of its screen, no smaller than the minimum size.
    void constrainFrameToScreen();
    // Gives the first responder's widget (or the window) the keyboard focus.
    void focusFirstResponder();
    void openMenuFromKeyboard();
    // Shows the application's main menu as the window's menu bar, when the
    // window is one of the application's own.
    void installMenuBar();
    void setFrameFromToolkit(const Rect& frame);
    void viewLeftWindow(View* view);
    bool isTrackingAreaActive(const TrackingArea& area) const;

    Rect mFrame;
    std::string mTitle;
    unsigned mStyleMask;
    int mLevel = kNormalWindowLevel;
    double mAlpha = 1.0;
    unsigned mCollectionBehavior = 0;
    bool mVisible = false;
    bool mFullScreen = false;
    Size mMinSize;
    Window* mTransientParent = nullptr;
    std::shared_ptr<View> mFrameView;
    std::shared_ptr<View> mContentView;
    Window* mAttachedSheet = nullptr;
    Window* mSheetParent = nullptr;
    std::vector<std::shared_ptr<Drawer>> mDrawers;
    View* mFirstResponder = nullptr;
    std::unique_ptr<Native> mNative;
};

// A window for auxiliary controls: it never becomes the main window and is
// left out of the Window menu unless it says otherwise.
class Panel : public Window {
public:
    using Window::Window;
    bool canBecomeMainWindow() const override { return false; }
    bool isExcludedFromWindowsMenu() const override { return true; }
    bool isFloatingPanel() const { return level() == kFloatingWindowLevel; }
    void setFloatingPanel(bool floating) {
        setLevel(floating ? kFloatingWindowLevel : kNormalWindowLevel);
    }
};

}  // namespace platform
