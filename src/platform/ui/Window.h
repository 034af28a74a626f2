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

/// The platform's window level keys used here: the values the platform gives
/// them, which windowLevelForKey() turns into window levels.
enum class WindowLevelKey : int {
    Normal = 4,   ///< Ordinary windows.
    Floating = 5  ///< Floating panels, kept above ordinary windows.
};
/// The window level for `key`: kFloatingWindowLevel for Floating,
/// kNormalWindowLevel for anything else.
int windowLevelForKey(WindowLevelKey key);
/// The level of ordinary windows.
inline constexpr int kNormalWindowLevel = 0;
/// The level of floating panels; any level above kNormalWindowLevel keeps a
/// window on top of the others on screen.
inline constexpr int kFloatingWindowLevel = 3;

/// A window of the application: frame in global coordinates (origin at the
/// bottom left of the screen), title, level, alpha, key and main state, a
/// frame view holding the content view, an attached sheet and drawers.
///
/// Observable keys: "frame", "title", "attachedSheet". Once ordered front
/// with a toolkit present (Application::hasToolkit()) a toolkit window shows
/// it, and each of its views a widget; without a toolkit the window works as
/// a model. Keys go to the first responder, up the responder chain to the
/// window and then to the application's menu key equivalents. A new window
/// registers itself with the application, which knows every window without
/// owning it; whoever made the window deletes it. Main thread only.
class Window : public Object {
public:
    /// Style bits, as the platform numbers them; or-ed into the style mask.
    enum StyleMask : unsigned {
        Borderless = 0,           ///< No title bar nor border (no bits set).
        Titled = 1 << 0,          ///< A title bar; the menu bar shows only in titled windows.
        Closable = 1 << 1,        ///< performClose() may close it.
        Miniaturizable = 1 << 2,  ///< miniaturize() may minimise it.
        Resizable = 1 << 3,       ///< The user may resize it (down to minSize()); else fixed.
        UtilityWindow = 1 << 4,   ///< A tool window of the toolkit, without menu bar.
        HUDWindow = 1 << 13,      ///< A heads-up display panel; only recorded.
    };
    /// Collection behaviour bits, as the platform numbers them: how a window
    /// takes part in workspaces and window cycling. The window only records
    /// them (collectionBehavior()).
    enum CollectionBehavior : unsigned {
        CanJoinAllSpaces = 1 << 0,     ///< Shown on every workspace.
        MoveToActiveSpace = 1 << 1,    ///< Moves to the current workspace when ordered front.
        Managed = 1 << 2,              ///< An ordinary window for window overviews.
        Transient = 1 << 3,            ///< Left out of window overviews.
        Stationary = 1 << 4,           ///< Stays put while overviews rearrange the others.
        ParticipatesInCycle = 1 << 5,  ///< Reached by cycling through the windows.
        IgnoresCycle = 1 << 6,         ///< Skipped when cycling through the windows.
    };

    /// Names of the notifications a window posts to the default centre with
    /// itself as sender: close() posts the first before ordering out;
    /// becomeKeyWindow() and resignKeyWindow() post the others.
    ///@{
    static constexpr const char* kWillCloseNotification = "WindowWillClose";
    static constexpr const char* kDidBecomeKeyNotification = "WindowDidBecomeKey";
    static constexpr const char* kDidResignKeyNotification = "WindowDidResignKey";
    ///@}

    /// A hidden window at `frame` (global coordinates) with the StyleMask bits
    /// `styleMask`, an empty content view and level kNormalWindowLevel; it is
    /// added to Application::windows() at once.
    explicit Window(const Rect& frame,
                    unsigned styleMask = Titled | Closable | Miniaturizable | Resizable);
    /// Leaves the application's lists, detaches its sheet, sheet parent,
    /// drawers and transient windows (which stand alone from then on) and
    /// destroys the toolkit window. Views that live on elsewhere forget it.
    ~Window() override;

    /// The frame, in global coordinates.
    Rect frame() const { return mFrame; }
    /// Moves and sizes the window (the frame view follows) and tells the
    /// observers of "frame", also when nothing changed. Moves and resizes
    /// made on screen by the user or the window manager change the frame too.
    void setFrame(const Rect& frame);
    /// The title shown in the title bar; empty unless set.
    const std::string& title() const { return mTitle; }
    /// Sets the title and tells the observers of "title".
    void setTitle(std::string_view title);
    /// The StyleMask bits given at construction.
    unsigned styleMask() const { return mStyleMask; }
    /// The window level; kNormalWindowLevel unless set.
    int level() const { return mLevel; }
    /// Sets the level; on screen a level above kNormalWindowLevel keeps the
    /// window on top of others.
    void setLevel(int level);
    /// The opacity, from 0 (transparent) to 1.
    double alphaValue() const { return mAlpha; }
    /// Sets the opacity, clamped to 0..1.
    void setAlphaValue(double alpha);
    /// The CollectionBehavior bits; 0 unless set. Only recorded.
    ///@{
    unsigned collectionBehavior() const { return mCollectionBehavior; }
    void setCollectionBehavior(unsigned behavior) { mCollectionBehavior = behavior; }
    ///@}

    /// The root view covering the whole window (at (0, 0), the frame's size);
    /// the content view's superview. Owned by the window.
    View* frameView() const { return mFrameView.get(); }
    /// The content view, or null after setContentView(nullptr). Held by the window.
    View* contentView() const { return mContentView.get(); }
    /// Replaces the content view (the old one leaves the frame view); the new
    /// one, when not null, fills the frame view and follows its size.
    void setContentView(std::shared_ptr<View> view);

    /// Whether the window is ordered front.
    bool isVisible() const { return mVisible; }
    /// Shows the window, making its toolkit window when a toolkit exists. When
    /// it was hidden, a window with a visible transient parent is centred over
    /// that one, and the frame is kept inside its screen's work area.
    virtual void orderFront();
    /// Hides the window; it loses key and main state.
    virtual void orderOut();
    /// orderFront(), then makes the window key, and main when it can be.
    void makeKeyAndOrderFront();
    /// Posts kWillCloseNotification, then orders the window out. Closing never
    /// destroys the object. Closing the last visible window terminates the
    /// running application when it asks for that
    /// (Application::terminatesAfterLastWindowClosed()).
    virtual void close();
    /// What the title bar's close button, the window manager and Ctrl+W do:
    /// closes a Closable window when windowShouldClose() agrees.
    void performClose();
    /// Minimises a Miniaturizable window that is visible on screen; nothing
    /// without a toolkit window.
    void miniaturize();
    /// Whether the window is (to be) full screen.
    bool isFullScreen() const { return mFullScreen; }
    /// Full screen on screen: the window covers its screen without
    /// decorations. Recorded always; applied when the window is visible.
    void setFullScreen(bool fullScreen);
    /// Asked by performClose(); false keeps the window open. True here.
    virtual bool windowShouldClose() { return true; }
    /// Clicks the first enabled, shown button of the window whose key
    /// equivalent is `key` (`"\r"` Return, `"\x1b"` Escape); false when none
    /// has it.
    bool performKeyEquivalent(std::string_view key);
    /// Escape with no button to take it: closes (as performClose() does) a
    /// window that belongs to another (a transient window, such as an About
    /// window); nothing for other windows.
    virtual void cancelOperation();

    /// The smallest size the user can give the window (none: {0, 0}).
    Size minSize() const { return mMinSize; }
    /// Sets the smallest size; negative extents count as 0.
    void setMinSize(Size size);
    /// The window this one belongs to (an About window to the main window):
    /// kept above it by the window manager, without a task-bar entry or menu
    /// bar of its own. Not owned; forgotten when that window goes.
    Window* transientParent() const { return mTransientParent; }
    /// Sets the window this one belongs to; null for none. The window itself
    /// is refused.
    void setTransientParent(Window* parent);
    /// Brings the window forward (ordering it front when hidden, restoring it
    /// when minimised), gives it the keyboard and makes it key, and main when
    /// it can be (a second start of the application asks this of the running
    /// one).
    void activateOnScreen();

    /// Whether this is the application's key window (the one taking keys).
    bool isKeyWindow() const;
    /// Whether this is the application's main window.
    bool isMainWindow() const;
    /// Whether the window may become key. True here.
    virtual bool canBecomeKeyWindow() const { return true; }
    /// Whether the window may become main: here, whether it is visible.
    virtual bool canBecomeMainWindow() const { return mVisible; }
    /// Makes the window the application's key window when it can be, and
    /// activates its toolkit window when visible.
    void makeKeyWindow();
    /// Makes the window the application's main window when it can be.
    void makeMainWindow();
    /// Called by the application when the window gains or loses key state;
    /// these post kDidBecomeKeyNotification and kDidResignKeyNotification.
    ///@{
    virtual void becomeKeyWindow();
    virtual void resignKeyWindow();
    ///@}
    /// Called by the application when the window gains or loses main state;
    /// nothing here.
    ///@{
    virtual void becomeMainWindow() {}
    virtual void resignMainWindow() {}
    ///@}

    /// Whether the window takes part in window restoration: as the
    /// application set it for every window (setWindowsRestorable()).
    virtual bool isRestorable() const { return windowsRestorable(); }
    /// Whether the window stays out of the Window menu. False here.
    virtual bool isExcludedFromWindowsMenu() const { return false; }

    /// The screen holding the largest part of the window; null when none does.
    Screen* screen() const;

    /// The sheet attached to the window, or null. Not owned.
    Window* attachedSheet() const { return mAttachedSheet; }
    /// Attaches `sheet` (not owned), hangs it centred from the window's top
    /// edge and shows it; tells the observers of "attachedSheet". A window shows
    /// one sheet at a time: false, and nothing done, when `sheet` is null, this
    /// window, already a sheet, or a sheet is attached already.
    bool beginSheet(Window* sheet);
    /// Detaches `sheet` when it is the attached one and orders it out; tells
    /// the observers of "attachedSheet".
    void endSheet(Window* sheet);
    /// The window this one is attached to as a sheet, or null. Not owned.
    Window* sheetParent() const { return mSheetParent; }

    /// The drawers attached to the window, in the order they were added.
    const std::vector<std::shared_ptr<Drawer>>& drawers() const { return mDrawers; }
    /// Attaches `drawer`, which the window then shares ownership of; null or a
    /// drawer attached already is ignored.
    void addDrawer(std::shared_ptr<Drawer> drawer);

    /// The view that takes keys first, or null when the window itself does.
    /// Not owned; cleared when the view leaves the window.
    View* firstResponder() const { return mFirstResponder; }
    /// Makes `view` (one of the window's views) the first responder; null
    /// makes the window itself the first responder. False when `view` is in
    /// another window, when the current responder refuses to resign, or when
    /// `view` does not accept or refuses to become it (the window is then the
    /// first responder). On screen the view's widget takes the keyboard focus.
    bool makeFirstResponder(View* view);
    /// A key pressed in the window: to the first responder, else to keyDown().
    void dispatchKeyDown(const Event& event);
    /// The end of the responder chain. Repeats of a held key do nothing here.
    /// Return or Enter clicks the button with that key equivalent; Escape
    /// too, else cancelOperation(); F10 opens the menu; Ctrl+W and Ctrl+F4
    /// performClose(); any other key goes to the application's key
    /// equivalents (Application::performKeyEquivalent()).
    virtual void keyDown(const Event& event);

    /// The mouse button went down at `location` (window base coordinates): the
    /// view under the point gets mouseDown() or, for the right button,
    /// rightMouseDown(); nothing when no view is there.
    void dispatchMouseDown(Point location, bool rightButton = false);
    /// The mouse moved to `location` (window base coordinates): the tracking
    /// areas whose options make them active now send their owners
    /// mouseEntered(), mouseExited() and mouseMoved(), after every area was
    /// looked at.
    void dispatchMouseMoved(Point location);
    /// The mouse left the window: every tracking area that had it inside
    /// tells its owner mouseExited() (when the area reports entering and
    /// leaving).
    void dispatchMouseExitedWindow();

    /// Whether a toolkit window shows this window.
    bool isRealized() const;
    /// Called by views that need drawing: the toolkit window repaints soon.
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

/// A window for auxiliary controls: it never becomes the main window, shows
/// no menu bar, and is left out of the Window menu unless it says otherwise.
/// Main thread only.
class Panel : public Window {
public:
    using Window::Window;
    /// False: a panel never becomes the main window.
    bool canBecomeMainWindow() const override { return false; }
    /// True: panels stay out of the Window menu.
    bool isExcludedFromWindowsMenu() const override { return true; }
    /// Whether the panel floats: its level is kFloatingWindowLevel.
    bool isFloatingPanel() const { return level() == kFloatingWindowLevel; }
    /// Sets the level to kFloatingWindowLevel, or back to kNormalWindowLevel.
    void setFloatingPanel(bool floating) {
        setLevel(floating ? kFloatingWindowLevel : kNormalWindowLevel);
    }
};

}  // namespace platform
