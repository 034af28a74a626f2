#include "platform/services/Workspace.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>
#include <QVariantMap>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

std::mutex& seamMutex() {
    static std::mutex m;
    return m;
}

std::function<bool(const std::string&)>& opener() {
    static std::function<bool(const std::string&)> f;
    return f;
}

std::function<bool(const UserNotification&)>& delivery() {
    static std::function<bool(const UserNotification&)> f;
    return f;
}

}  // namespace

void setURLOpener(std::function<bool(const std::string&)> f) {
    std::lock_guard<std::mutex> lock(seamMutex());
    opener() = std::move(f);
}

void setNotificationDelivery(std::function<bool(const UserNotification&)> f) {
    std::lock_guard<std::mutex> lock(seamMutex());
    delivery() = std::move(f);
}

bool openURL(const std::string& url) {
    std::function<bool(const std::string&)> f;
    {
        std::lock_guard<std::mutex> lock(seamMutex());
        f = opener();
    }
    if (f) return f(url);
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    if (!address.isValid()) return false;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QDesktopServices::openUrl(address);
    return false;  // no desktop session to hand the address to
}

bool deliverUserNotification(const UserNotification& notification) {
    std::function<bool(const UserNotification&)> f;
    {
        std::lock_guard<std::mutex> lock(seamMutex());
        f = delivery();
    }
    if (f) return f(notification);
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusInterface service("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                           "org.freedesktop.Notifications", bus);
    if (!service.isValid()) return false;
    QVariantMap hints;
    if (notification.defaultSound) hints["sound-name"] = QString("message-new-instant");
    const QDBusReply<unsigned> reply = service.call(
        "Notify", QCoreApplication::applicationName(), 0u, QString(),
        QString::fromStdString(notification.title),
        QString::fromStdString(notification.informativeText), QStringList(), hints, -1);
    return reply.isValid();
}

}  // namespace platform
