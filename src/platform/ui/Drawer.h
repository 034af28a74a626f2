// A drawer that slides out of a window's edge. Its content view lives in a
// window of the drawer's own, shown while the drawer is open. Opening and
// closing post "DrawerWillOpen"/"DrawerDidOpen" and "DrawerWillClose"/
// "DrawerDidClose" with the drawer as sender, and call the delegate's
// will-open and will-close first. The delegate is not owned. Main thread only.
#pragma once

#include <memory>

#include "platform/ui/NotificationCenter.h"
#include "platform/ui/Object.h"
#include "platform/ui/Window.h"

namespace platform {

/// What a drawer's delegate implements to hear of the drawer opening and
/// closing; both do nothing unless overridden.
class DrawerDelegate {
public:
    virtual ~DrawerDelegate() = default;
    /// Called before the drawer opens, ahead of the will-open notification;
    /// the notification names Drawer::kWillOpenNotification, the drawer as sender.
    virtual void drawerWillOpen(const Notification&) {}
    /// Called before the drawer closes, ahead of the will-close notification;
    /// the notification names Drawer::kWillCloseNotification, the drawer as sender.
    virtual void drawerWillClose(const Notification&) {}
};

/// A drawer that slides out of a window's edge. Its content view lives in a
/// borderless window of the drawer's own, shown while the drawer is open.
/// Opening and closing post the will and did notifications below on the
/// default centre with the drawer as sender, and call the delegate's
/// will-open and will-close first. The drawer is attached to its parent with
/// Window::addDrawer(). The delegate is not owned. Main thread only.
class Drawer : public Object {
public:
    /// Where the drawer is. Opening and closing happen at once: only Closed
    /// and Open are ever reported.
    enum State {
        Closed = 0,   ///< Not shown.
        Opening = 1,  ///< Sliding out; not reported.
        Open = 2,     ///< Shown.
        Closing = 3   ///< Sliding in; not reported.
    };

    /// Names of the notifications opening and closing post.
    ///@{
    static constexpr const char* kWillOpenNotification = "DrawerWillOpen";
    static constexpr const char* kDidOpenNotification = "DrawerDidOpen";
    static constexpr const char* kWillCloseNotification = "DrawerWillClose";
    static constexpr const char* kDidCloseNotification = "DrawerDidClose";
    ///@}

    /// A closed drawer whose window has `contentSize`, without parent.
    explicit Drawer(Size contentSize);
    /// Destroys the drawer's window.
    ~Drawer() override;

    /// Closed or Open.
    State state() const { return mState; }
    /// Tells the delegate, posts the will-open notification, places the
    /// drawer's window beside the parent's right edge, tops aligned (when
    /// there is a parent), orders it front and posts the did-open
    /// notification. Nothing when already open.
    void open();
    /// Tells the delegate, posts the will-close notification, orders the
    /// drawer's window out and posts the did-close notification. Nothing
    /// when already closed.
    void close();
    /// Closes an open drawer, opens a closed one.
    void toggle() { mState == Open ? close() : open(); }

    /// The window the drawer is attached to, or null; not owned.
    Window* parentWindow() const { return mParent; }
    /// The view the drawer shows (its window's content view), owned by the
    /// drawer's window.
    ///@{
    View* contentView() const { return mWindow->contentView(); }
    void setContentView(std::shared_ptr<View> view) { mWindow->setContentView(std::move(view)); }
    ///@}
    /// The window that shows the content view, owned by the drawer.
    Window& drawerWindow() { return *mWindow; }

    /// The delegate, or null; not owned.
    ///@{
    DrawerDelegate* delegate() const { return mDelegate; }
    void setDelegate(DrawerDelegate* delegate) { mDelegate = delegate; }
    ///@}

private:
    friend class Window;
    std::unique_ptr<Window> mWindow;
    Window* mParent = nullptr;
    DrawerDelegate* mDelegate = nullptr;
    State mState = Closed;
};

}  // namespace platform
