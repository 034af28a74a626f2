#include "platform/ui/Control.h"

namespace platform {

void Control::setEnabled(bool enabled) {
    mEnabled = enabled;
    setNeedsDisplay(true);
    didChangeValueForKey("enabled");
}

bool Control::sendAction() {
    if (mAction.empty()) return false;
    auto* target = dynamic_cast<ActionTarget*>(mTarget);
    if (!target) return false;
    target->performAction(mAction, this);
    return true;
}

void Control::setStringValue(std::string_view value) {
    mStringValue = std::string(value);
    setNeedsDisplay(true);
}

void Control::setFont(const Font& font) {
    mFont = font;
    setNeedsDisplay(true);
}

void Control::setAlignment(TextAlignment alignment) {
    mAlignment = alignment;
    setNeedsDisplay(true);
}

}  // namespace platform
