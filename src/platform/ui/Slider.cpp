#include "platform/ui/Slider.h"

#include <algorithm>

#include "platform/ui/ViewPeer.h"

namespace platform {

Slider::Slider(const Rect& frame) : Control(frame) {}

void Slider::setRange(double min, double max, double increment) {
    mMin = min;
    mMax = std::max(min, max);
    mIncrement = increment > 0 ? increment : 1;
    setValue(mValue);
}

void Slider::setValue(double value) {
    mValue = std::clamp(value, mMin, mMax);
    peerStateChanged();
}

void Slider::moveTo(double value) {
    setValue(value);
    sendAction();
}

std::unique_ptr<ViewPeer> Slider::makePeer() {
    return ViewPeer::makePeerFor(*this);
}

}  // namespace platform
