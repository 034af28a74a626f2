// Named notifications delivered to registered handlers, synchronously on the
// posting thread. Registration, removal and posting may be used from several
// threads; handlers are called outside the centre's lock.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Object;

struct Notification {
    std::string name;
    Object* object = nullptr;  // the sender; may be null
};

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The process's default centre.
    static NotificationCenter& defaultCenter();

    // Calls `handler` for every notification named `name` (every name when
    // empty) from `sender` (any sender when null). `observer` identifies the
    // registration for removal.
    void addObserver(const void* observer, std::string_view name, const Object* sender,
                     Handler handler);
    // Removes every registration of `observer`.
    void removeObserver(const void* observer);
    // Removes the registrations of `observer` made for exactly `name` (any
    // name when empty) and `sender` (any sender when null); a registration for
    // every name stays unless `name` is empty.
    void removeObserver(const void* observer, std::string_view name, const Object* sender);
    bool hasObserver(const void* observer) const;

    // Delivers the notification to every matching registration, in the order
    // they were made. A registration removed while posting is not called.
    void postNotification(std::string_view name, Object* sender);

private:
    struct Registration {
        unsigned long id;
        const void* observer;
        std::string name;
        const Object* sender;
        Handler handler;
    };
    bool isRegistered(unsigned long id) const;

    mutable std::mutex mMutex;
    std::vector<Registration> mRegistrations;
    unsigned long mNextId = 1;
};

}  // namespace platform
