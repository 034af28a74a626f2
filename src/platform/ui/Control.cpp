#include "platform/ui/Control.h"

#include <charconv>
#include <system_error>

namespace platform {

void Control::setEnabled(bool enabled) {
    mEnabled = enabled;
    peerStateChanged();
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
    peerStateChanged();
    setNeedsDisplay(true);
}

double Control::doubleValue() const {
    const char* text = mStringValue.c_str();
    while (*text == ' ' || *text == '\t' || *text == '\n')
        ++text;
    double value = 0;
    // Locale-independent, like the platform's number parsing of control values.
    const std::from_chars_result r =
        std::from_chars(text, mStringValue.c_str() + mStringValue.size(), value);
    return r.ec == std::errc() || r.ec == std::errc::result_out_of_range ? value : 0;
}

void Control::setDoubleValue(double value) {
    char buffer[64];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    setStringValue(std::string_view(buffer, static_cast<size_t>(r.ptr - buffer)));
}

void Control::setFont(const Font& font) {
    mFont = font;
    peerStateChanged();
    setNeedsDisplay(true);
}

void Control::setAlignment(TextAlignment alignment) {
    mAlignment = alignment;
    peerStateChanged();
    setNeedsDisplay(true);
}

}  // namespace platform
