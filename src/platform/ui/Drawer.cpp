#include "platform/ui/Drawer.h"

namespace platform {

Drawer::Drawer(Size contentSize)
    : mWindow(std::make_unique<Window>(Rect(Point{}, contentSize), Window::Borderless)) {}

Drawer::~Drawer() = default;

void Drawer::open() {
    if (mState == Open) return;
    const Notification will{kWillOpenNotification, this};
    if (mDelegate) mDelegate->drawerWillOpen(will);
    NotificationCenter::defaultCenter().postNotification(kWillOpenNotification, this);
    mState = Open;
    if (mParent) {
        // Beside the parent's right edge.
        const Rect p = mParent->frame();
        const Rect f = mWindow->frame();
        mWindow->setFrame(Rect(p.maxX(), p.maxY() - f.height(), f.width(), f.height()));
    }
    mWindow->orderFront();
    NotificationCenter::defaultCenter().postNotification(kDidOpenNotification, this);
}

void Drawer::close() {
    if (mState == Closed) return;
    const Notification will{kWillCloseNotification, this};
    if (mDelegate) mDelegate->drawerWillClose(will);
    NotificationCenter::defaultCenter().postNotification(kWillCloseNotification, this);
    mState = Closed;
    mWindow->orderOut();
    NotificationCenter::defaultCenter().postNotification(kDidCloseNotification, this);
}

}  // namespace platform
