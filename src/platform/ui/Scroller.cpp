#include "platform/ui/Scroller.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/ui/BezierPath.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/ViewPeer.h"

namespace platform {

namespace {

std::atomic<int> gPreferredStyle{static_cast<int>(ScrollerStyle::Legacy)};

double unit(double v) {
    return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0);
}

}  // namespace

double Scroller::scrollerWidthForControlSize(int controlSize, ScrollerStyle) {
    return controlSize == SmallControlSize || controlSize == MiniControlSize ? 11 : 15;
}

ScrollerStyle Scroller::preferredScrollerStyle() {
    return static_cast<ScrollerStyle>(gPreferredStyle.load());
}

void Scroller::setPreferredScrollerStyle(ScrollerStyle style) {
    gPreferredStyle = static_cast<int>(style);
    NotificationCenter::defaultCenter().postNotification(
        kPreferredScrollerStyleDidChangeNotification, nullptr);
}

void Scroller::setControlSize(int size) {
    mControlSize = size;
    setNeedsDisplay(true);
}

void Scroller::setScrollerStyle(ScrollerStyle style) {
    mStyle = style;
    setNeedsDisplay(true);
}

void Scroller::setKnobStyle(ScrollerKnobStyle style) {
    mKnobStyle = style;
    setNeedsDisplay(true);
}

void Scroller::setKnobPosition(double position) {
    if (unit(position) == mValue) return;
    mValue = unit(position);
    peerStateChanged();
    setNeedsDisplay(true);
}

void Scroller::setKnobProportion(double proportion) {
    if (unit(proportion) == mProportion) return;
    mProportion = unit(proportion);
    peerStateChanged();
    setNeedsDisplay(true);
}

std::unique_ptr<ViewPeer> Scroller::makePeer() {
    return ViewPeer::makePeerFor(*this);
}

void Scroller::drawRect(const Rect&) {
    GraphicsContext* ctx = GraphicsContext::current();
    if (!ctx) return;
    const Rect b = bounds();
    if (mStyle == ScrollerStyle::Legacy) {
        ctx->setFillColor(Color::deviceWhite(0.3));
        ctx->fillRect(b);
    }
    // The knob along the longer side, value 0 at the top or the left.
    const bool vertical = b.height() >= b.width();
    const double length = vertical ? b.height() : b.width();
    const double thickness = vertical ? b.width() : b.height();
    const double knob = std::max(length * mProportion, std::min(length, 2 * thickness));
    const double start = (length - knob) * mValue;
    Rect r = vertical ? Rect(0, isFlipped() ? start : length - start - knob, b.width(), knob)
                      : Rect(start, 0, knob, b.height());
    r = r.insetBy(2, 2);
    if (r.isEmpty()) return;
    const double radius = std::min(r.width(), r.height()) * 0.5;
    ctx->setFillColor(mKnobStyle == ScrollerKnobStyle::Dark ? Color::deviceWhite(0.2)
                                                            : Color::deviceWhite(0.6));
    ctx->fillPath(BezierPath::withRoundedRect(r, radius, radius));
}

}  // namespace platform
