// The family's scroller: overlay-compatible, default knob style, and widths
// of its own (legacy 15 points, 11 for the small and mini sizes; overlay 16,
// 14 for small and mini). Main thread only.
#pragma once

#include "platform/ui/Scroller.h"

class MCScroller : public platform::Scroller {
public:
    using platform::Scroller::Scroller;

    static bool isCompatibleWithOverlayScrollers() { return true; }
    static double scrollerWidthForControlSize(int controlSize, platform::ScrollerStyle style);
    /// The legacy width.
    static double scrollerWidthForControlSize(int controlSize);
    static double returnLegacyControlSize(int controlSize);
    static double returnOverlayControlSize(int controlSize);

    platform::ScrollerKnobStyle knobStyle() const override {
        return platform::ScrollerKnobStyle::Default;
    }

protected:
    double widthForControlSize(int controlSize, platform::ScrollerStyle style) const override {
        return scrollerWidthForControlSize(controlSize, style);
    }
};
