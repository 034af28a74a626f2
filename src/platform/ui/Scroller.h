// A scroller: the bar at the edge of a scroll view with its knob. It has a
// control size, a style (legacy scrollers take room beside the content,
// overlay scrollers float over it) and a knob style. The desktop's preferred
// scroller style is process-wide; a change posts
// kPreferredScrollerStyleDidChangeNotification (no sender) and scroll views
// then take the new style. Main thread only.
#pragma once

#include "platform/ui/Control.h"

namespace platform {

enum class ScrollerStyle : int { Legacy = 0, Overlay = 1 };
enum class ScrollerKnobStyle : int { Default = 0, Dark = 1, Light = 2 };
// Control sizes as the platform numbers them; other values may be passed
// where a size is asked for.
enum ControlSize : int {
    RegularControlSize = 0,
    SmallControlSize = 1,
    MiniControlSize = 2,
    LargeControlSize = 3,
};

class Scroller : public Control {
public:
    static constexpr const char* kPreferredScrollerStyleDidChangeNotification =
        "PreferredScrollerStyleDidChange";

    using Control::Control;

    // Whether this kind of scroller can be shown in the overlay style.
    static bool isCompatibleWithOverlayScrollers() { return true; }
    // The platform's scroller widths: 15 points, 11 for the small and mini
    // sizes, in either style.
    static double scrollerWidthForControlSize(int controlSize, ScrollerStyle style);

    // The desktop's preferred style (legacy until the desktop says otherwise).
    static ScrollerStyle preferredScrollerStyle();
    static void setPreferredScrollerStyle(ScrollerStyle style);

    int controlSize() const { return mControlSize; }
    void setControlSize(int size);
    ScrollerStyle scrollerStyle() const { return mStyle; }
    void setScrollerStyle(ScrollerStyle style);
    virtual ScrollerKnobStyle knobStyle() const { return mKnobStyle; }
    void setKnobStyle(ScrollerKnobStyle style);

    // The knob's position along the track (0 to 1) and its share of the track
    // (0 to 1).
    double knobPosition() const { return mValue; }
    void setKnobPosition(double position);
    double knobProportion() const { return mProportion; }
    void setKnobProportion(double proportion);

    // The width this scroller takes for its control size and style.
    double scrollerWidth() const { return widthForControlSize(mControlSize, mStyle); }

    void drawRect(const Rect& dirtyRect) override;

protected:
    std::unique_ptr<ViewPeer> makePeer() override;
    // The width of a scroller of this class; subclasses with widths of
    // their own answer them here.
    virtual double widthForControlSize(int controlSize, ScrollerStyle style) const {
        return scrollerWidthForControlSize(controlSize, style);
    }

private:
    int mControlSize = RegularControlSize;
    ScrollerStyle mStyle = ScrollerStyle::Legacy;
    ScrollerKnobStyle mKnobStyle = ScrollerKnobStyle::Default;
    double mValue = 0;
    double mProportion = 1;
};

}  // namespace platform
