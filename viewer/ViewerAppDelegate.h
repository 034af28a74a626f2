// The viewer's application delegate: creates and initialises the one
// application object (its own log, preferences and diagnostic folders, named
// by the viewer's bundle), registers the platform's readers in the codec
// table, builds the window at launch, shows the About window, and ends the
// application object when the application terminates. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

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
    // How long a start without a display waits for its first picture.
    static constexpr int kHeadlessReadSeconds = 60;

    // Creates the application object and runs its start-up; null when it failed.
    static std::unique_ptr<ViewerAppDelegate> create();
    ~ViewerAppDelegate() override;

    void applicationWillFinishLaunching() override;
    TerminateReply applicationShouldTerminate() override;
    void applicationWillTerminate() override;
    void showAboutWindow() override;
    void performAction(std::string_view action, platform::Object* sender) override;
    // Files from the command line or handed over by a later start: the first
    // is shown and the window comes to the front. Without a display the
    // picture is read before the window is rendered.
    void openArguments(const std::vector<std::string>& paths);

    MCApplication4* application() const { return mApplication.get(); }
    // The window, made at launch; null before and after termination.
    ViewerWindow* window() const { return mWindow.get(); }

private:
    ViewerAppDelegate() = default;
    std::unique_ptr<MCApplication4> mApplication;
    std::unique_ptr<ViewerWindow> mWindow;
};

}  // namespace viewer
