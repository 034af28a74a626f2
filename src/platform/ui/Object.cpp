#include "platform/ui/Object.h"

#include <algorithm>

namespace platform {

Object::~Object() = default;

void Object::addObserver(KeyValueObserver* observer, std::string_view keyPath, void* context) {
    if (!observer) return;
    std::lock_guard<std::mutex> lock(mMutex);
    mObservers.push_back({mNextId++, observer, std::string(keyPath), context});
}

bool Object::removeObserver(KeyValueObserver* observer, std::string_view keyPath, void* context) {
    std::lock_guard<std::mutex> lock(mMutex);
    for (auto it = mObservers.rbegin(); it != mObservers.rend(); ++it) {
        if (it->observer == observer && it->keyPath == keyPath && it->context == context) {
            mObservers.erase(std::next(it).base());
            return true;
        }
    }
    return false;
}

bool Object::removeObserver(KeyValueObserver* observer, std::string_view keyPath) {
    std::lock_guard<std::mutex> lock(mMutex);
    for (auto it = mObservers.rbegin(); it != mObservers.rend(); ++it) {
        if (it->observer == observer && it->keyPath == keyPath) {
            mObservers.erase(std::next(it).base());
            return true;
        }
    }
    return false;
}

bool Object::hasObservers() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return !mObservers.empty();
}

bool Object::isObserved(const KeyValueObserver* observer, std::string_view keyPath) const {
    std::lock_guard<std::mutex> lock(mMutex);
    return std::any_of(mObservers.begin(), mObservers.end(), [&](const Registration& r) {
        return r.observer == observer && r.keyPath == keyPath;
    });
}

bool Object::isRegistered(unsigned long id) const {
    std::lock_guard<std::mutex> lock(mMutex);
    return std::any_of(mObservers.begin(), mObservers.end(),
                       [id](const Registration& r) { return r.id == id; });
}

void Object::didChangeValueForKey(std::string_view key) {
    std::vector<Registration> targets;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (const Registration& r : mObservers)
            if (r.keyPath == key) targets.push_back(r);
    }
    // Called outside the lock, so that observers may read, set and
    // (un)register on this object.
    for (const Registration& r : targets) {
        if (!isRegistered(r.id)) continue;
        r.observer->observeValueForKeyPath(r.keyPath, this, r.context);
    }
}

void Object::setAssociatedValue(const void* key, std::any value) {
    std::any previous;  // released after the lock, in case its release reaches this object
    std::lock_guard<std::mutex> lock(mMutex);
    const auto it = mAssociated.find(key);
    if (it != mAssociated.end()) {
        previous = std::move(it->second);
        if (value.has_value())
            it->second = std::move(value);
        else
            mAssociated.erase(it);
    } else if (value.has_value()) {
        mAssociated.emplace(key, std::move(value));
    }
}

std::any Object::associatedValue(const void* key) const {
    std::lock_guard<std::mutex> lock(mMutex);
    const auto it = mAssociated.find(key);
    return it == mAssociated.end() ? std::any() : it->second;
}

}  // namespace platform
