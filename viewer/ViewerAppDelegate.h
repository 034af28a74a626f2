// The viewer's application delegate: creates and initialises the one
// application object (its own log, preferences and diagnostic folders, named
// by the viewer's bundle), registers the platform's readers in the codec
// table, builds the window at launch, shows the About window, and ends the
// application object when the application terminates. Main thread only.
#pragma once

#include <memory>

#include "ViewerWindow.h"
#include "base/MCApplication4.h"
#include "platform/ui/Control.h"
#include "platform/ui/Object.h"
#include "ui/MCKorvelAppDelegate.h"

namespace viewer {

class ViewerAppDelegate : public MCKorvelAppDelegate,
                          public platform::Object,
                          public platform::ActionTarget {
public:
    // Creates the application object and runs its start-up; null when it failed.
    static std::unique_ptr<ViewerAppDelegate> create();
    ~ViewerAppDelegate() override;

    void applicationWillFinishLaunching() override;
    TerminateReply applicationShouldTerminate() override;
    void applicationWillTerminate() override;
    void showAboutWindow() override;
    void performAction(std::string_view action, platform::Object* sender) override;

    MCApplication4* application() const { return mApplication.get(); }
    // The window, made at launch; null before and after termination.
    ViewerWindow* window() const { return mWindow.get(); }

private:
    ViewerAppDelegate() = default;
    std::unique_ptr<MCApplication4> mApplication;
    std::unique_ptr<ViewerWindow> mWindow;
};

}  // namespace viewer
