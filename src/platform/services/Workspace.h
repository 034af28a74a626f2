// The desktop's services: opening an address with the user's handler and
// posting a user notification. Each has a test seam that takes the place of
// the desktop. Thread-safe.
#pragma once

#include <functional>
#include <string>

namespace platform {

/// Opens the address with the desktop's default handler; false when none
/// accepted it.
bool openURL(const std::string& url);
/// Takes the place of the desktop's handler (tests); none restores it.
void setURLOpener(std::function<bool(const std::string&)> opener);

/// A notification for the desktop's notification service.
struct UserNotification {
    std::string title;            ///< The summary line.
    std::string informativeText;  ///< The body.
    bool defaultSound = true;     ///< Whether the desktop plays its message sound.
};

/// Delivers the notification through the desktop's notification service
/// (org.freedesktop.Notifications on the session bus); false when there is none.
bool deliverUserNotification(const UserNotification& notification);
/// Takes the place of the notification service (tests); none restores it.
void setNotificationDelivery(std::function<bool(const UserNotification&)> delivery);

}  // namespace platform
