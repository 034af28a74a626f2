// A scroller: the bar at the edge of a scroll view with its knob. It has a
// control size, a style (legacy scrollers take room beside the content,
// overlay scrollers float over it) and a knob style. The desktop's preferred
// scroller style is process-wide; a change posts
// kPreferredScrollerStyleDidChangeNotification (no sender) and scroll views
// then take the new style. Main thread only.
#pragma once

#include "platform/ui/Control.h"

namespace platform {

/// How scrollers sit beside the content.
enum class ScrollerStyle : int {
    Legacy = 0,  ///< Scrollers take room beside the content, track drawn.
    Overlay = 1  ///< Scrollers float over the content, knob only.
};
/// The colour of a scroller's knob.
enum class ScrollerKnobStyle : int {
    Default = 0,  ///< The standard knob (drawn light).
    Dark = 1,     ///< A dark knob, for light content.
    Light = 2     ///< A light knob, for dark content.
};
/// Control sizes as the platform numbers them; other values may be passed
/// where a size is asked for.
enum ControlSize : int {
    RegularControlSize = 0,  ///< The standard size.
    SmallControlSize = 1,    ///< Small.
    MiniControlSize = 2,     ///< Smaller still.
    LargeControlSize = 3,    ///< Large.
};

/// A scroller: the bar at the edge of a scroll view with its knob. It has a
/// control size, a style (legacy scrollers take room beside the content,
/// overlay scrollers float over it) and a knob style. On screen it is the
/// toolkit's scroll bar, vertical when taller than wide; a knob the user
/// moves scrolls the scroll view that holds it. The desktop's preferred
/// scroller style is process-wide; a change posts
/// kPreferredScrollerStyleDidChangeNotification (no sender) and scroll views
/// then take the new style. Main thread only.
class Scroller : public Control {
public:
    /// The name of the notification setPreferredScrollerStyle() posts.
    static constexpr const char* kPreferredScrollerStyleDidChangeNotification =
        "PreferredScrollerStyleDidChange";

    /// Made like a Control: a regular, legacy scroller with `frame`, knob
    /// at 0 filling the track.
    using Control::Control;

    /// Whether this kind of scroller can be shown in the overlay style; true.
    static bool isCompatibleWithOverlayScrollers() { return true; }
    /// The platform's scroller widths: 15 points, 11 for the small and mini
    /// sizes, in either style.
    static double scrollerWidthForControlSize(int controlSize, ScrollerStyle style);

    /// The desktop's preferred style (legacy until the desktop says
    /// otherwise); may be read from any thread.
    static ScrollerStyle preferredScrollerStyle();
    /// Sets the preferred style and posts
    /// kPreferredScrollerStyleDidChangeNotification on the default centre,
    /// also when the style stays the same.
    static void setPreferredScrollerStyle(ScrollerStyle style);

    /// The ControlSize (or another value); RegularControlSize unless set.
    ///@{
    int controlSize() const { return mControlSize; }
    void setControlSize(int size);
    ///@}
    /// The style; Legacy unless set (a scroll view sets its own).
    ///@{
    ScrollerStyle scrollerStyle() const { return mStyle; }
    void setScrollerStyle(ScrollerStyle style);
    ///@}
    /// The knob style; Default unless set. Subclasses may answer another.
    virtual ScrollerKnobStyle knobStyle() const { return mKnobStyle; }
    /// Sets the knob style.
    void setKnobStyle(ScrollerKnobStyle style);

    /// The knob's position along the track (0 at the top or left, 1 at the
    /// bottom or right) and its share of the track (0 to 1, 1 unless set).
    /// Values are clamped to 0..1 (NaN counts as 0); an unchanged value does
    /// nothing.
    ///@{
    double knobPosition() const { return mValue; }
    void setKnobPosition(double position);
    double knobProportion() const { return mProportion; }
    void setKnobProportion(double proportion);
    ///@}

    /// The width this scroller takes for its control size and style.
    double scrollerWidth() const { return widthForControlSize(mControlSize, mStyle); }

    /// Draws the track (legacy style only) and a rounded knob along the
    /// longer side, at least twice the thickness long; dark for the Dark knob
    /// style, light otherwise. Nothing without a current graphics context.
    void drawRect(const Rect& dirtyRect) override;

protected:
    /// The toolkit's scroll bar.
    std::unique_ptr<ViewPeer> makePeer() override;
    /// The width of a scroller of this class; subclasses with widths of
    /// their own answer them here. The platform's widths unless overridden.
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
