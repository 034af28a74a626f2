// The family's base application delegate: the application object's user
// alerts, modal alerts (run on the main thread, also when asked from another
// thread), the help link, user notifications and the activity signals sent
// to the status centre. Main thread, except showModalAlertWithStyle.
#pragma once

#include <memory>
#include <string>

#include "base/XCBaseApplication4.h"
#include "platform/ApplicationDelegate.h"

namespace platform {
class Control;
class Window;
}  // namespace platform

/// The family's base application delegate: the application object's user
/// alerts, modal alerts, the help link, the About window, user notifications
/// and the activity signals sent to the status centre. Main thread, except
/// showModalAlertWithStyle().
class MCKorvelAppDelegate : public platform::ApplicationDelegate, public XIUserAlertHandler {
public:
    /// Alert styles of showModalAlertWithStyle.
    enum AlertStyle : int { kWarningAlertStyle = 0, kCriticalAlertStyle = 2 };
    /// Answers of showModalAlertWithStyle.
    enum : int { kAlertDefaultReturn = 1, kAlertAlternateReturn = 0, kAlertOtherReturn = -1 };

    MCKorvelAppDelegate();
    ~MCKorvelAppDelegate() override;
    MCKorvelAppDelegate(const MCKorvelAppDelegate&) = delete;
    MCKorvelAppDelegate& operator=(const MCKorvelAppDelegate&) = delete;

    /// Runs a modal alert with up to three buttons (empty titles are left out)
    /// and the message shown as it is; answers the button's code. From another
    /// thread it runs on the main thread and waits.
    int showModalAlertWithStyle(int style, const std::string& title, const std::string& message,
                                const std::string& defaultButtonTitle,
                                const std::string& alternateButtonTitle,
                                const std::string& otherButtonTitle);
    /// The user alert table; answers 0 to 3.
    int showPlatformUserAlertWithType(EAlertType type, const std::string& stringID,
                                      const std::string& message) override;
    /// Opens the help page for the sender's tag; an alert gives its address
    /// when no application opens web addresses.
    void showHelpWindow(const platform::Control* sender);
    /// The address showHelpWindow opens for a tag.
    static std::string helpAddress(long tag);
    /// Shows the application's About window; does nothing here. An
    /// application overrides it, normally with showBundleAboutWindow().
    virtual void showAboutWindow() {}
    /// Fills the shared About window from the bundle (name, copyright in the
    /// interface language, icon) with `title`, `closeTitle`, `version` and the
    /// icon's accessible name `iconLabel`, keeps it above `parent`, and shows it.
    void showBundleAboutWindow(platform::Window* parent, const std::string& title,
                               const std::string& closeTitle, const std::string& version,
                               const std::string& iconLabel);
    /// What every application of the family sets as it finishes launching:
    /// alerts, dialogs and menus in the windows' colours, and the desktop
    /// identity (the bundle's identifier and icon) that ties its windows to
    /// its desktop entry.
    static void adoptFamilyInterface();
    /// The application's icon among the bundle's resources ("CFBundleIconFile");
    /// empty without one, when the file is missing, or when the name has no
    /// extension.
    static std::string bundleIconPath();
    /// Posts a user notification when the system allows it.
    void notifyUserWithTitle(const std::string& title, const std::string& message);

    /// Tell the status centre whether the application is active.
    ///@{
    void applicationWillBecomeActive() override;
    void applicationDidResignActive() override;
    ///@}

    /// The help button's outlet; the delegate gives it its tag at launch.
    platform::Control* mHelpButton = nullptr;
};
