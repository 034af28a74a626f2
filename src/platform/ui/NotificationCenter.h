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

/// One notification as its handlers receive it.
struct Notification {
    std::string name;          ///< The name it was posted under.
    Object* object = nullptr;  ///< The sender; may be null.
};

/// Named notifications delivered to registered handlers, synchronously on
/// the posting thread. Registration, removal and posting may be used from
/// several threads; handlers are called outside the centre's lock, so they
/// may register, remove and post themselves.
class NotificationCenter {
public:
    /// What a registration calls for each notification it matches.
    using Handler = std::function<void(const Notification&)>;

    /// A centre without registrations.
    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    /// The process's default centre, made on first use and never destroyed
    /// (objects that outlive `main` may still remove themselves).
    static NotificationCenter& defaultCenter();

    /// Calls `handler` for every notification named `name` (every name when
    /// empty) from `sender` (any sender when null). `observer` only identifies
    /// the registration for removal; neither it nor `sender` is used
    /// otherwise. Nothing for a null observer or an empty handler. The
    /// handler is kept until the registration is removed.
    void addObserver(const void* observer, std::string_view name, const Object* sender,
                     Handler handler);
    /// Removes every registration of `observer`.
    void removeObserver(const void* observer);
    /// Removes the registrations of `observer` made for exactly `name` (any
    /// name when empty) and `sender` (any sender when null); a registration for
    /// every name stays unless `name` is empty. The handlers removed are
    /// released outside the centre's lock.
    void removeObserver(const void* observer, std::string_view name, const Object* sender);
    /// Whether `observer` has any registration.
    bool hasObserver(const void* observer) const;

    /// Delivers the notification to every matching registration, in the order
    /// they were made, on the calling thread. A registration removed while
    /// posting is not called; one added while posting waits for the next post.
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
