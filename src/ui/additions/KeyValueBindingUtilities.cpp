#include "ui/additions/KeyValueBindingUtilities.h"

namespace {

// Private key of an object's binding names.
char allKVBPaths;

std::vector<std::shared_ptr<platform::Object>>& bindedObjectList() {
    // Kept for the process: it holds its objects until unbindAllBindedObjects.
    static auto* list = new std::vector<std::shared_ptr<platform::Object>>;
    return *list;
}

}  // namespace

void bindToObject(const std::shared_ptr<platform::Object>& object,
                  const std::shared_ptr<platform::Object>& target,
                  const std::vector<std::string>* bindings,
                  const std::vector<std::string>* keyPaths,
                  const std::vector<std::optional<platform::BindingOptions>>* optDicts) {
    if (!object || !target || !bindings || !keyPaths || !optDicts) return;
    if (bindings->size() != keyPaths->size() || bindings->size() != optDicts->size()) return;
    unbindAll(*object);
    for (size_t i = 0; i < bindings->size(); ++i) {
        platform::bind(*object, (*bindings)[i], target, (*keyPaths)[i],
                       (*optDicts)[i].value_or(platform::BindingOptions()));
        addBindedObject(object);
    }
    object->setAssociatedValue(&allKVBPaths, *bindings);
}

void unbindBindings(platform::Object& object, const std::vector<std::string>& bindings) {
    for (const std::string& name : bindings)
        platform::unbind(object, name);
}

void unbindAll(platform::Object& object) {
    unbindBindings(object, boundBindingNames(object));
}

std::vector<std::string> boundBindingNames(const platform::Object& object) {
    return object.associated<std::vector<std::string>>(&allKVBPaths)
        .value_or(std::vector<std::string>());
}

void addBindedObject(std::shared_ptr<platform::Object> object) {
    if (object) bindedObjectList().push_back(std::move(object));
}

void unbindAllBindedObjects() {
    // Taken out first: unbinding may reach this list again.
    std::vector<std::shared_ptr<platform::Object>> objects;
    objects.swap(bindedObjectList());
    for (const std::shared_ptr<platform::Object>& object : objects)
        unbindAll(*object);
}

const std::vector<std::shared_ptr<platform::Object>>& bindedObjects() {
    return bindedObjectList();
}
