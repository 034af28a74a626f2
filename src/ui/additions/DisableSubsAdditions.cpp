#include "ui/additions/DisableSubsAdditions.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/UserFolders.h"
#include "platform/ui/Control.h"
#include "platform/ui/Matrix.h"

namespace {

// Private keys of the per-object values.
char statusKey;
char tooltipKey;
char isDisabledSubViews;

using CellToolTips = std::vector<std::optional<std::string>>;

// Holds controls disabled: a change of "enabled" is saved as the state to
// give back, and a control that became enabled is disabled again.
class EnabledObserver : public platform::KeyValueObserver {
public:
    static EnabledObserver& shared() {
        static auto* observer = new EnabledObserver;
        return *observer;
    }
    void* context() { return this; }

    bool isHolding(platform::Control& control) { return control.isObserved(this, "enabled"); }
    void hold(platform::Control& control) { control.addObserver(this, "enabled", context()); }
    void release(platform::Control& control) {
        while (control.removeObserver(this, "enabled", context())) {
        }
    }

    void observeValueForKeyPath(const std::string&, platform::Object* object, void*) override {
        auto* control = dynamic_cast<platform::Control*>(object);
        if (!control) return;
        control->setAssociatedValue(&statusKey, control->isEnabled());
        if (!control->isEnabled()) return;
        release(*control);
        control->setEnabled(false);
        hold(*control);
    }
};

}  // namespace

void setStatusEnabled(platform::View& view, bool enabled) {
    auto* control = dynamic_cast<platform::Control*>(&view);
    if (!control) return;
    EnabledObserver& observer = EnabledObserver::shared();
    const bool held = observer.isHolding(*control);
    observer.release(*control);
    if (!enabled) {
        // A control held already keeps the state saved when it was first held.
        if (!held || !control->associated<bool>(&statusKey))
            control->setAssociatedValue(&statusKey, control->isEnabled());
        control->setEnabled(false);
        observer.hold(*control);
        return;
    }
    if (const std::optional<bool> saved = control->associated<bool>(&statusKey)) {
        control->setAssociatedValue(&statusKey, {});
        control->setEnabled(*saved);
    }
}

void setToolTipEnabled(platform::View& view, bool enabled) {
    try {
        auto* matrix = dynamic_cast<platform::Matrix*>(&view);
        if (!enabled) {
            if (matrix) {
                CellToolTips tips;
                for (long i = 0; i < matrix->numberOfCells(); ++i) {
                    std::string tip = matrix->toolTipForCell(i);
                    tips.push_back(tip.empty() ? std::nullopt : std::optional(std::move(tip)));
                }
                view.setAssociatedValue(&tooltipKey, std::move(tips));
            } else if (!view.toolTip().empty()) {
                view.setAssociatedValue(&tooltipKey, view.toolTip());
            } else {
                // Nothing to give back later, not an older tool tip.
                view.setAssociatedValue(&tooltipKey, {});
            }
            view.removeAllToolTips();
            return;
        }
        view.removeAllToolTips();
        if (matrix) {
            if (const std::optional<CellToolTips> tips = view.associated<CellToolTips>(&tooltipKey))
                for (long i = 0; i < matrix->numberOfCells(); ++i)
                    if (const std::optional<std::string>& tip = tips->at(static_cast<size_t>(i)))
                        matrix->setToolTipForCell(*tip, i);
        } else if (const std::optional<std::string> tip =
                       view.associated<std::string>(&tooltipKey)) {
            view.setToolTip(*tip);
        }
    } catch (const std::exception& e) {
        platform::PlatformLog("-[NSView(DisableSubsAdditions) setToolTipEnabled:] %s", e.what());
    }
}

void setSubViewsEnabled(platform::View& view, bool enabled) {
    // A copy: the calls below may change the subviews.
    const std::vector<std::shared_ptr<platform::View>> subviews = view.subviews();
    for (const std::shared_ptr<platform::View>& sub : subviews) {
        setStatusEnabled(*sub, enabled);
        setToolTipEnabled(*sub, enabled);
        setSubViewsEnabled(*sub, enabled);
    }
}

void disableSubViews(platform::View& view) {
    if (view.associated<bool>(&isDisabledSubViews).value_or(false)) return;
    view.setAssociatedValue(&isDisabledSubViews, true);
    setSubViewsEnabled(view, false);
}

void enableSubViews(platform::View& view) {
    if (!view.associated<bool>(&isDisabledSubViews).value_or(false)) return;
    view.setAssociatedValue(&isDisabledSubViews, false);
    setSubViewsEnabled(view, true);
}
