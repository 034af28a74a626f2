#include "platform/ui/Replacements.h"

namespace platform {

namespace {

struct Installed {
    ToolTipReplacement toolTip;
    MouseDownReplacement mouseDown;
    bool windowsRestorable = true;
};

Installed& installed() {
    // Kept for the process: views may set tool tips while statics are destroyed.
    static auto* replacements = new Installed;
    return *replacements;
}

}  // namespace

void setToolTipReplacement(ToolTipReplacement replacement) {
    installed().toolTip = std::move(replacement);
}

std::optional<std::string> replacedToolTip(std::string_view toolTip) {
    const Installed& r = installed();
    if (!r.toolTip) return std::string(toolTip);
    return r.toolTip(toolTip);
}

void setMouseDownReplacement(MouseDownReplacement replacement) {
    installed().mouseDown = std::move(replacement);
}

void runMouseDownReplacement(View& view, const Event& event) {
    const Installed& r = installed();
    if (r.mouseDown) r.mouseDown(view, event);
}

void setWindowsRestorable(bool restorable) {
    installed().windowsRestorable = restorable;
}

bool windowsRestorable() {
    return installed().windowsRestorable;
}

}  // namespace platform
