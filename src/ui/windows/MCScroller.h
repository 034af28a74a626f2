// The family's scroller: overlay-compatible, default knob style, and widths
// of its own (legacy 15 points, 11 for the small and mini sizes; overlay 16,
// 14 for small and mini). Main thread only.
#pragma once

#include "platform/ui/Scroller.h"

/// The family's scroller: overlay-compatible, default knob style, and widths
/// of its own. Main thread only.
class MCScroller : public platform::Scroller {
public:
    using platform::Scroller::Scroller;

    /// True: the scroller may be used in overlay style.
    static bool isCompatibleWithOverlayScrollers() { return true; }
    /// The width for a control size in a style: the overlay width for the
    /// overlay style, else the legacy width.
    static double scrollerWidthForControlSize(int controlSize, platform::ScrollerStyle style);
    /// The legacy width.
    static double scrollerWidthForControlSize(int controlSize);
    /// The legacy width: 11 points for the small and mini sizes, else 15.
    static double returnLegacyControlSize(int controlSize);
    /// The overlay width: 14 points for the small and mini sizes, else 16.
    static double returnOverlayControlSize(int controlSize);

    /// Always the default knob style.
    platform::ScrollerKnobStyle knobStyle() const override {
        return platform::ScrollerKnobStyle::Default;
    }

protected:
    /// The family's widths, as scrollerWidthForControlSize() answers them.
    double widthForControlSize(int controlSize, platform::ScrollerStyle style) const override {
        return scrollerWidthForControlSize(controlSize, style);
    }
};
