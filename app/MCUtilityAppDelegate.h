// The utility's application delegate: creates and initialises the one
// application object, builds the main window at launch, shows the About
// window, and ends the application object when the application terminates.
// Main thread only.
#pragma once

#include <memory>

#include "MCUtilityMainWindow.h"
#include "base/MCApplication4.h"
#include "platform/ui/Control.h"
#include "platform/ui/Object.h"
#include "ui/MCKorvelAppDelegate.h"

class MCUtilityAppDelegate : public MCKorvelAppDelegate,
                             public platform::Object,
                             public platform::ActionTarget {
public:
    // The help button's tag, set when the application is about to finish launching.
    static constexpr long kHelpButtonTag = 401;

    // Creates the application object and runs its start-up; null (no
    // delegate) when the start-up failed.
    static std::unique_ptr<MCUtilityAppDelegate> create();
    ~MCUtilityAppDelegate() override;

    void applicationWillFinishLaunching() override;
    TerminateReply applicationShouldTerminate() override;
    void applicationWillTerminate() override;
    void showAboutWindow() override;
    void performAction(std::string_view action, platform::Object* sender) override;

    MCApplication4* application() const { return mApplication.get(); }
    // The main window, made at launch; null before.
    MCUtilityMainWindow* window() const { return mWindow.get(); }

private:
    MCUtilityAppDelegate() = default;
    std::unique_ptr<MCApplication4> mApplication;
    std::unique_ptr<MCUtilityMainWindow> mWindow;
};
