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

class DrawerDelegate {
public:
    virtual ~DrawerDelegate() = default;
    virtual void drawerWillOpen(const Notification&) {}
    virtual void drawerWillClose(const Notification&) {}
};

class Drawer : public Object {
public:
    enum State { Closed = 0, Opening = 1, Open = 2, Closing = 3 };

    static constexpr const char* kWillOpenNotification = "DrawerWillOpen";
    static constexpr const char* kDidOpenNotification = "DrawerDidOpen";
    static constexpr const char* kWillCloseNotification = "DrawerWillClose";
    static constexpr const char* kDidCloseNotification = "DrawerDidClose";

    explicit Drawer(Size contentSize);
    ~Drawer() override;

    State state() const { return mState; }
    void open();
    void close();
    void toggle() { mState == Open ? close() : open(); }

    Window* parentWindow() const { return mParent; }
    View* contentView() const { return mWindow->contentView(); }
    void setContentView(std::shared_ptr<View> view) { mWindow->setContentView(std::move(view)); }
    // The window that shows the content view.
    Window& drawerWindow() { return *mWindow; }

    DrawerDelegate* delegate() const { return mDelegate; }
    void setDelegate(DrawerDelegate* delegate) { mDelegate = delegate; }

private:
    friend class Window;
    std::unique_ptr<Window> mWindow;
    Window* mParent = nullptr;
    DrawerDelegate* mDelegate = nullptr;
    State mState = Closed;
};

}  // namespace platform
