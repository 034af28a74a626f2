// The family's base application delegate: shows the application object's user
// alerts and the application dialogs. Main thread only.
#pragma once

#include "base/XCBaseApplication4.h"
#include "platform/ApplicationDelegate.h"

class MCKorvelAppDelegate : public platform::ApplicationDelegate, public XIUserAlertHandler {
public:
    MCKorvelAppDelegate() = default;
    ~MCKorvelAppDelegate() override = default;
    MCKorvelAppDelegate(const MCKorvelAppDelegate&) = delete;
    MCKorvelAppDelegate& operator=(const MCKorvelAppDelegate&) = delete;

    // Until the dialogs exist every alert answers as its default button would: 0.
    int showPlatformUserAlertWithType(EAlertType type, const std::string& stringID,
                                      const std::string& message) override;
    // Does nothing in the base.
    virtual void showAboutWindow() {}
};
