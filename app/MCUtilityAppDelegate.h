// The utility's application delegate: creates and initialises the one
// application object, and ends it when the application terminates.
#pragma once

#include <memory>

#include "base/MCApplication4.h"
#include "ui/MCKorvelAppDelegate.h"

class MCUtilityAppDelegate : public MCKorvelAppDelegate {
public:
    // Creates the application object and runs its start-up; null (no
    // delegate) when the start-up failed.
    static std::unique_ptr<MCUtilityAppDelegate> create();
    ~MCUtilityAppDelegate() override;

    TerminateReply applicationShouldTerminate() override;
    void applicationWillTerminate() override;

    MCApplication4* application() const { return mApplication.get(); }

private:
    MCUtilityAppDelegate() = default;
    std::unique_ptr<MCApplication4> mApplication;
};
