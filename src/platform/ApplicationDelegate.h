// What the application loop asks of the application's delegate. The loop
// calls these on the main thread; applicationWillFinishLaunching once, before
// the first event (Application::finishLaunching).
#pragma once

namespace platform {

/// What the application loop asks of the application's delegate. Every call
/// comes on the main thread; the defaults do nothing and allow termination.
/// The application keeps a pointer to its delegate but does not own it.
class ApplicationDelegate {
public:
    /// The answer to applicationShouldTerminate().
    enum class TerminateReply {
        Cancel,  ///< Keep running: the termination request is dropped.
        Now      ///< Terminate now.
    };

    virtual ~ApplicationDelegate() = default;
    /// Called once, before the first event is handled.
    virtual void applicationWillFinishLaunching() {}
    /// Asked when termination is requested; Cancel keeps the application running.
    virtual TerminateReply applicationShouldTerminate() { return TerminateReply::Now; }
    /// Termination is going ahead: called after the will-terminate notification
    /// is posted and before the event loop exits.
    virtual void applicationWillTerminate() {}
    /// The application is about to become the active one (called before the
    /// did-become-active notification).
    virtual void applicationWillBecomeActive() {}
    /// The application has stopped being the active one.
    virtual void applicationDidResignActive() {}
};

}  // namespace platform
