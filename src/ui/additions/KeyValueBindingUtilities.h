// Grouped bindings: an object binds several of its properties to keys of
// one target at once and can drop them all later. Every object bound this
// way is also kept, strongly, in one process-wide list (once per binding),
// so that all of them can be unbound in one call; the list is made on first
// use. An object remembers the binding names of its last group. Main thread
// only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Bindings.h"

/// Binds each binding name i of `object` to key path i of `target` with
/// option set i (none: no options), after unbindAll(object). Nothing unless
/// the object, the target and the three arrays are given and the arrays are
/// of one length.
void bindToObject(const std::shared_ptr<platform::Object>& object,
                  const std::shared_ptr<platform::Object>& target,
                  const std::vector<std::string>* bindings,
                  const std::vector<std::string>* keyPaths,
                  const std::vector<std::optional<platform::BindingOptions>>* optDicts);
/// Unbinds each of the named bindings of `object`.
void unbindBindings(platform::Object& object, const std::vector<std::string>& bindings);
/// Unbinds the names of the object's last group.
void unbindAll(platform::Object& object);
/// The binding names of the object's last group (empty for none).
std::vector<std::string> boundBindingNames(const platform::Object& object);

/// Appends to the process-wide list; null is refused.
void addBindedObject(std::shared_ptr<platform::Object> object);
/// unbindAll on every listed object, then empties the list.
void unbindAllBindedObjects();
/// The listed objects, in the order they were added.
const std::vector<std::shared_ptr<platform::Object>>& bindedObjects();
