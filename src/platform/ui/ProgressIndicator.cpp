#include "platform/ui/ProgressIndicator.h"

#include <algorithm>

#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/ViewPeer.h"

namespace platform {

ProgressIndicator::ProgressIndicator(const Rect& frame) : View(frame) {}

std::unique_ptr<ViewPeer> ProgressIndicator::makePeer() {
    return ViewPeer::makePeerFor(*this);
}

void ProgressIndicator::setMinValue(double value) {
    mMinValue = value;
    setDoubleValue(mValue);
}

void ProgressIndicator::setMaxValue(double value) {
    mMaxValue = value;
    setDoubleValue(mValue);
}

void ProgressIndicator::setDoubleValue(double value) {
    mValue = std::clamp(value, std::min(mMinValue, mMaxValue), std::max(mMinValue, mMaxValue));
    peerStateChanged();
    setNeedsDisplay(true);
}

double ProgressIndicator::fraction() const {
    if (mMaxValue <= mMinValue) return 0;
    return (mValue - mMinValue) / (mMaxValue - mMinValue);
}

void ProgressIndicator::drawRect(const Rect&) {
    const Rect whole = bounds();
    Color::calibratedWhite(0.3, 1.0).set();
    BezierPath::withRect(whole).fill();
    Color::calibratedWhite(0.85, 1.0).set();
    BezierPath::withRect(Rect(whole.x(), whole.y(), whole.width() * fraction(), whole.height()))
        .fill();
}

}  // namespace platform
