// A controller that manages one window, and the capabilities an application
// delegate may have to name the application's own window: a window, or a
// window controller. Capabilities are found with dynamic_cast. Windows are
// not owned. Main thread only.
#pragma once

#include "platform/ui/Object.h"

namespace platform {

class Window;

/// A controller that manages one window; the window is not owned. Main
/// thread only.
class WindowController : public Object {
public:
    /// A controller of `window` (may be null for none yet).
    explicit WindowController(Window* window = nullptr) : mWindow(window) {}
    /// The window managed, or null; not owned.
    ///@{
    Window* window() const { return mWindow; }
    void setWindow(Window* window) { mWindow = window; }
    ///@}

private:
    Window* mWindow;
};

/// An object that answers the window it stands for; an application
/// delegate implements it to name the application's own window (found with
/// `dynamic_cast`).
class WindowProviding {
public:
    virtual ~WindowProviding() = default;
    /// The window, or null; not owned.
    virtual Window* window() const = 0;
};

/// An object that answers the controller of the window it stands for; an
/// application delegate implements it to name the application's own window
/// (found with `dynamic_cast`).
class WindowControllerProviding {
public:
    virtual ~WindowControllerProviding() = default;
    /// The controller, or null; not owned.
    virtual WindowController* windowController() const = 0;
};

}  // namespace platform
