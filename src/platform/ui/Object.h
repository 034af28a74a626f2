// The root of the platform's user-interface objects: key-value observation
// (observers are told after a property changes, on the thread that changed
// it) and values stored on the object under private keys. Registration,
// notification and the stored values may be used from several threads.
// Observers are not owned: an observer removes itself before it goes away.
#pragma once

#include <any>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Object;

class KeyValueObserver {
public:
    virtual ~KeyValueObserver() = default;
    // `context` is the value given when the observation was registered.
    virtual void observeValueForKeyPath(const std::string& keyPath, Object* object,
                                        void* context) = 0;
};

class Object {
public:
    Object() = default;
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Called once by whoever builds the object from a window description,
    // after it is made and connected; subclasses set themselves up here and
    // call the base first where they need the platform's set-up.
    virtual void awakeFromNib() {}

    // Registers `observer` for changes of the property `keyPath`; the same
    // observer may register several times (with other contexts), and is then
    // called once per registration.
    void addObserver(KeyValueObserver* observer, std::string_view keyPath, void* context = nullptr);
    // Removes the most recent matching registration; false when there is none.
    bool removeObserver(KeyValueObserver* observer, std::string_view keyPath, void* context);
    // Removes the most recent registration of the observer for the key path,
    // whatever its context; false when there is none.
    bool removeObserver(KeyValueObserver* observer, std::string_view keyPath);
    // Whether anything observes this object, or `observer` observes `keyPath`.
    bool hasObservers() const;
    bool isObserved(const KeyValueObserver* observer, std::string_view keyPath) const;

    // Tells every observer of `key` that it changed. Setters call it after
    // storing the new value, also when the value stayed the same. Observers
    // removed meanwhile by another observer are not called.
    void didChangeValueForKey(std::string_view key);

    // Stores `value` on this object under `key` (a private address); an empty
    // value removes the entry.
    void setAssociatedValue(const void* key, std::any value);
    // The value under `key`, or an empty value.
    std::any associatedValue(const void* key) const;
    // The value under `key` when it holds a T.
    template <class T>
    std::optional<T> associated(const void* key) const {
        const std::any value = associatedValue(key);
        if (const T* v = std::any_cast<T>(&value)) return *v;
        return std::nullopt;
    }

private:
    struct Registration {
        unsigned long id;
        KeyValueObserver* observer;
        std::string keyPath;
        void* context;
    };
    bool isRegistered(unsigned long id) const;

    mutable std::mutex mMutex;
    std::vector<Registration> mObservers;
    unsigned long mNextId = 1;
    std::map<const void*, std::any> mAssociated;
};

}  // namespace platform
