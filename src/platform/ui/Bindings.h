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

class KeyValueCoding {
public:
    virtual ~KeyValueCoding() = default;
    // The property's value; an empty value for a key the object does not have.
    virtual std::any valueForKey(std::string_view key) const = 0;
    // False for a key the object does not have or a value of another type.
    virtual bool setValueForKey(std::string_view key, const std::any& value) = 0;
};

using BindingOptions = std::map<std::string, std::any, std::less<>>;

struct BindingInfo {
    std::weak_ptr<Object> observedObject;
    std::string keyPath;
    BindingOptions options;
};

// Binds `binding` of `object` to `keyPath` (one key) of `observed`, after
// unbinding what `binding` was bound to. Nothing for a null observed object
// or an empty binding name or key.
void bind(Object& object, std::string_view binding, const std::shared_ptr<Object>& observed,
          std::string_view keyPath, const BindingOptions& options = {});
// Nothing when `binding` is not bound.
void unbind(Object& object, std::string_view binding);
std::optional<BindingInfo> infoForBinding(const Object& object, std::string_view binding);
// Sets the observed key to the object's value of `binding`; false when the
// binding is missing, its observed object is gone or either side refuses.
bool pushBindingValue(Object& object, std::string_view binding);

}  // namespace platform
