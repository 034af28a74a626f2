// A controller that manages one window, and the capabilities an application
// delegate may have to name the application's own window: a window, or a
// window controller. Capabilities are found with dynamic_cast. Windows are
// not owned. Main thread only.
#pragma once

#include "platform/ui/Object.h"

namespace platform {

class Window;

class WindowController : public Object {
public:
    explicit WindowController(Window* window = nullptr) : mWindow(window) {}
    Window* window() const { return mWindow; }
    void setWindow(Window* window) { mWindow = window; }

private:
    Window* mWindow;
};

// An object that answers the window it stands for.
class WindowProviding {
public:
    virtual ~WindowProviding() = default;
    virtual Window* window() const = 0;
};

// An object that answers the controller of the window it stands for.
class WindowControllerProviding {
public:
    virtual ~WindowControllerProviding() = default;
    virtual WindowController* windowController() const = 0;
};

}  // namespace platform
