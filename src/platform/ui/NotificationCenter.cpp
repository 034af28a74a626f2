#include "platform/ui/NotificationCenter.h"

#include <algorithm>

namespace platform {

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never destroyed: objects that outlive main may still remove themselves.
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

void NotificationCenter::addObserver(const void* observer, std::string_view name,
                                     const Object* sender, Handler handler) {
    if (!observer || !handler) return;
    std::lock_guard<std::mutex> lock(mMutex);
    mRegistrations.push_back({mNextId++, observer, std::string(name), sender, std::move(handler)});
}

void NotificationCenter::removeObserver(const void* observer) {
    removeObserver(observer, {}, nullptr);
}

void NotificationCenter::removeObserver(const void* observer, std::string_view name,
                                        const Object* sender) {
    std::vector<Registration> removed;  // handlers released outside the lock
    std::lock_guard<std::mutex> lock(mMutex);
    auto keep = mRegistrations.begin();
    for (auto it = mRegistrations.begin(); it != mRegistrations.end(); ++it) {
        const bool match = it->observer == observer && (name.empty() || it->name == name) &&
                           (!sender || it->sender == sender);
        if (match)
            removed.push_back(std::move(*it));
        else
            *keep++ = std::move(*it);
    }
    mRegistrations.erase(keep, mRegistrations.end());
}

bool NotificationCenter::hasObserver(const void* observer) const {
    std::lock_guard<std::mutex> lock(mMutex);
    return std::any_of(mRegistrations.begin(), mRegistrations.end(),
                       [observer](const Registration& r) { return r.observer == observer; });
}

bool NotificationCenter::isRegistered(unsigned long id) const {
    std::lock_guard<std::mutex> lock(mMutex);
    return std::any_of(mRegistrations.begin(), mRegistrations.end(),
                       [id](const Registration& r) { return r.id == id; });
}

void NotificationCenter::postNotification(std::string_view name, Object* sender) {
    std::vector<std::pair<unsigned long, Handler>> targets;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (const Registration& r : mRegistrations) {
            if ((r.name.empty() || r.name == name) && (!r.sender || r.sender == sender))
                targets.emplace_back(r.id, r.handler);
        }
    }
    const Notification notification{std::string(name), sender};
    for (const auto& [id, handler] : targets) {
        if (!isRegistered(id)) continue;
        handler(notification);
    }
}

}  // namespace platform
