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

/// Receives the changes of the properties it observes; see Object::addObserver().
class KeyValueObserver {
public:
    virtual ~KeyValueObserver() = default;
    /// Called after the property `keyPath` of `object` changed, on the thread
    /// that changed it, once per matching registration. `context` is the value
    /// given when the observation was registered.
    virtual void observeValueForKeyPath(const std::string& keyPath, Object* object,
                                        void* context) = 0;
};

/// The root of the platform's user-interface objects: key-value observation
/// (observers are told after a property changes, on the thread that changed
/// it) and values stored on the object under private keys. Registration,
/// notification and the stored values may be used from several threads.
/// Observers are not owned: an observer removes itself before it goes away.
class Object {
public:
    /// An object without observers or stored values.
    Object() = default;
    /// Drops the registrations without telling the observers.
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// Called once by whoever builds the object from a window description,
    /// after it is made and connected; subclasses set themselves up here and
    /// call the base first where they need the platform's set-up. Does
    /// nothing here.
    virtual void awakeFromNib() {}

    /// Registers `observer` (not owned; null is ignored) for changes of the
    /// property `keyPath`; the same observer may register several times (with
    /// other contexts), and is then called once per registration.
    void addObserver(KeyValueObserver* observer, std::string_view keyPath, void* context = nullptr);
    /// Removes the most recent registration of `observer` for `keyPath` with
    /// `context`; false when there is none.
    bool removeObserver(KeyValueObserver* observer, std::string_view keyPath, void* context);
    /// Removes the most recent registration of the observer for the key path,
    /// whatever its context; false when there is none.
    bool removeObserver(KeyValueObserver* observer, std::string_view keyPath);
    /// Whether anything observes this object.
    bool hasObservers() const;
    /// Whether `observer` has a registration for `keyPath`.
    bool isObserved(const KeyValueObserver* observer, std::string_view keyPath) const;

    /// Tells every observer of `key` that it changed, on the calling thread
    /// and outside the object's lock (observers may read, set and register
    /// on this object). Setters call it after storing the new value, also
    /// when the value stayed the same. Observers removed meanwhile by another
    /// observer are not called; ones added meanwhile wait for the next change.
    void didChangeValueForKey(std::string_view key);

    /// Stores `value` on this object under `key` (a private address), in
    /// place of any earlier value; an empty value removes the entry. The
    /// value replaced is released outside the object's lock.
    void setAssociatedValue(const void* key, std::any value);
    /// A copy of the value under `key`, or an empty value.
    std::any associatedValue(const void* key) const;
    /// A copy of the value under `key` when it holds a `T`; `std::nullopt`
    /// when there is none or it holds another type.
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
