#include "platform/ui/Bindings.h"

#include <vector>

namespace platform {

namespace {

// Private address under which an object keeps its bindings.
char kBindingsKey;

class Binding : public KeyValueObserver {
public:
    Binding(Object& owner, std::string_view name, const std::shared_ptr<Object>& observed,
            std::string_view keyPath, const BindingOptions& options)
        : mOwner(owner), mName(name), mObserved(observed), mKeyPath(keyPath), mOptions(options) {
        observed->addObserver(this, mKeyPath, this);
    }
    ~Binding() override {
        if (std::shared_ptr<Object> observed = mObserved.lock())
            observed->removeObserver(this, mKeyPath, this);
    }
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

    const std::string& name() const { return mName; }
    BindingInfo info() const { return {mObserved, mKeyPath, mOptions}; }

    // Copies the observed value into the owner's property.
    void pull() {
        if (mUpdating) return;
        std::shared_ptr<Object> observed = mObserved.lock();
        auto* from = dynamic_cast<KeyValueCoding*>(observed.get());
        auto* to = dynamic_cast<KeyValueCoding*>(&mOwner);
        if (!from || !to) return;
        const std::any value = from->valueForKey(mKeyPath);
        if (!value.has_value()) return;
        mUpdating = true;
        to->setValueForKey(mName, value);
        mUpdating = false;
    }

    bool push() {
        std::shared_ptr<Object> observed = mObserved.lock();
        auto* to = dynamic_cast<KeyValueCoding*>(observed.get());
        auto* from = dynamic_cast<KeyValueCoding*>(&mOwner);
        if (!from || !to) return false;
        const std::any value = from->valueForKey(mName);
        if (!value.has_value()) return false;
        // The observed object's notification must not echo back into the owner.
        mUpdating = true;
        const bool done = to->setValueForKey(mKeyPath, value);
        mUpdating = false;
        return done;
    }

    void observeValueForKeyPath(const std::string&, Object*, void*) override { pull(); }

private:
    Object& mOwner;
    std::string mName;
    std::weak_ptr<Object> mObserved;
    std::string mKeyPath;
    BindingOptions mOptions;
    bool mUpdating = false;
};

struct BindingSet {
    std::vector<std::unique_ptr<Binding>> bindings;

    Binding* find(std::string_view name) const {
        for (const auto& b : bindings)
            if (b->name() == name) return b.get();
        return nullptr;
    }
};

std::shared_ptr<BindingSet> bindingsOf(const Object& object) {
    return object.associated<std::shared_ptr<BindingSet>>(&kBindingsKey).value_or(nullptr);
}

}  // namespace

void bind(Object& object, std::string_view binding, const std::shared_ptr<Object>& observed,
          std::string_view keyPath, const BindingOptions& options) {
    if (!observed || binding.empty() || keyPath.empty()) return;
    unbind(object, binding);
    std::shared_ptr<BindingSet> set = bindingsOf(object);
    if (!set) {
        set = std::make_shared<BindingSet>();
        object.setAssociatedValue(&kBindingsKey, set);
    }
    set->bindings.push_back(std::make_unique<Binding>(object, binding, observed, keyPath, options));
    set->bindings.back()->pull();
}

void unbind(Object& object, std::string_view binding) {
    std::shared_ptr<BindingSet> set = bindingsOf(object);
    if (!set) return;
    auto& list = set->bindings;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->name() == binding) {
            std::unique_ptr<Binding> gone = std::move(*it);
            list.erase(it);
            return;
        }
    }
}

std::optional<BindingInfo> infoForBinding(const Object& object, std::string_view binding) {
    std::shared_ptr<BindingSet> set = bindingsOf(object);
    if (!set) return std::nullopt;
    if (const Binding* b = set->find(binding)) return b->info();
    return std::nullopt;
}

bool pushBindingValue(Object& object, std::string_view binding) {
    std::shared_ptr<BindingSet> set = bindingsOf(object);
    Binding* b = set ? set->find(binding) : nullptr;
    return b && b->push();
}

}  // namespace platform
