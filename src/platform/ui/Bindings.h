// Key-value coding and bindings. An object that exposes properties by name
// implements KeyValueCoding (found with dynamic_cast). A binding ties a
// property of one object (the binding name) to a key of another object (the
// observed object): the bound object takes the observed value when the
// binding is made and whenever the observed object notifies the key, and
// pushBindingValue() sends a change the other way, as a control does when
// the user edits it. The bound object keeps its bindings as a per-object
// value; the observed object is not kept alive, and once it is gone its
// bindings do nothing. Main thread only.
#pragma once

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Object.h"

namespace platform {

/// What an object implements to expose its properties by name; bindings
/// find it with `dynamic_cast`.
class KeyValueCoding {
public:
    virtual ~KeyValueCoding() = default;
    /// The property's value; an empty value for a key the object does not have.
    virtual std::any valueForKey(std::string_view key) const = 0;
    /// Sets the property; false for a key the object does not have or a value
    /// of another type.
    virtual bool setValueForKey(std::string_view key, const std::any& value) = 0;
};

/// Named options of a binding, kept with it and handed back by infoForBinding().
using BindingOptions = std::map<std::string, std::any, std::less<>>;

/// What a binding is bound to.
struct BindingInfo {
    std::weak_ptr<Object> observedObject;  ///< The observed object; not kept alive.
    std::string keyPath;                   ///< The observed object's key.
    BindingOptions options;                ///< The options given to bind().
};

/// Binds `binding` of `object` to `keyPath` (one key) of `observed`, after
/// unbinding what `binding` was bound to, and copies the observed value into
/// the property at once. From then on, each change `observed` notifies for
/// `keyPath` is copied the same way. A copy happens only when both objects
/// implement KeyValueCoding and the observed value is not empty; a refusal
/// by `object` is ignored. Nothing for a null observed object or an empty
/// binding name or key. The binding lives as a value stored on `object`;
/// `observed` is not kept alive. Main thread only.
void bind(Object& object, std::string_view binding, const std::shared_ptr<Object>& observed,
          std::string_view keyPath, const BindingOptions& options = {});
/// Removes the binding and its observation; nothing when `binding` is not bound.
void unbind(Object& object, std::string_view binding);
/// What `binding` of `object` is bound to; `std::nullopt` when it is not bound.
std::optional<BindingInfo> infoForBinding(const Object& object, std::string_view binding);
/// Sets the observed key to the object's value of `binding`, as a control
/// does when the user edits it; the change the observed object then notifies
/// is not copied back. False when the binding is missing, its observed object
/// is gone, either side lacks KeyValueCoding, the object has no value for
/// `binding` or the observed object refuses it.
bool pushBindingValue(Object& object, std::string_view binding);

}  // namespace platform
