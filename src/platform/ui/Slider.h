// A horizontal slider over a range of values, in steps: moving it sets its
// value and sends its action to its target. Main thread only.
#pragma once

#include "platform/ui/Control.h"

namespace platform {

/// A horizontal slider over a range of values, in steps: moving it sets its
/// value and sends its action to its target. Its value is its own (not the
/// control's string value). Main thread only.
class Slider : public Control {
public:
    /// A slider from 0 to 1 in steps of 0.1, at 0.
    explicit Slider(const Rect& frame = {});

    /// The ends of the range; 0 and 1 unless set.
    ///@{
    double minValue() const { return mMin; }
    double maxValue() const { return mMax; }
    ///@}
    /// The smallest change the slider makes; the keyboard moves by one.
    double increment() const { return mIncrement; }
    /// Sets the range and step, then brings the value inside the range.
    /// `max` below `min` is taken as `min`; a zero or negative increment as 1.
    void setRange(double min, double max, double increment);
    /// The current value, inside the range.
    double value() const { return mValue; }
    /// Sets the value, kept inside the range (not rounded to a step); sends
    /// no action.
    void setValue(double value);
    /// What the user's move does: the value (as setValue()), then the action.
    /// On screen the user moves in whole steps from the minimum.
    void moveTo(double value);

    /// An enabled slider takes the keyboard focus.
    bool acceptsFirstResponder() const override { return isEnabled(); }

protected:
    /// The toolkit's horizontal slider, over whole steps of the increment.
    std::unique_ptr<ViewPeer> makePeer() override;

private:
    double mMin = 0;
    double mMax = 1;
    double mIncrement = 0.1;
    double mValue = 0;
};

}  // namespace platform
