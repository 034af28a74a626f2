// What the application loop asks of the application's delegate. The loop
// calls these on the main thread; applicationWillFinishLaunching once, before
// the first event (Application::finishLaunching).
#pragma once

namespace platform {

class ApplicationDelegate {
public:
    enum class TerminateReply { Cancel, Now };

    virtual ~ApplicationDelegate() = default;
    virtual void applicationWillFinishLaunching() {}
    virtual TerminateReply applicationShouldTerminate() { return TerminateReply::Now; }
    virtual void applicationWillTerminate() {}
    virtual void applicationWillBecomeActive() {}
    virtual void applicationDidResignActive() {}
};

}  // namespace platform
