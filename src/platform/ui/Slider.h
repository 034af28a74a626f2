// A horizontal slider over a range of values, in steps: moving it sets its
// value and sends its action to its target. Main thread only.
#pragma once

#include "platform/ui/Control.h"

namespace platform {

class Slider : public Control {
public:
    explicit Slider(const Rect& frame = {});

    double minValue() const { return mMin; }
    double maxValue() const { return mMax; }
    // The smallest change the slider makes; the keyboard moves by one.
    double increment() const { return mIncrement; }
    // `max` below `min` is taken as `min`; a zero or negative increment as 1.
    void setRange(double min, double max, double increment);
    double value() const { return mValue; }
    // Kept inside the range; sends no action.
    void setValue(double value);
    // What the user's move does: the value, then the action.
    void moveTo(double value);

    bool acceptsFirstResponder() const override { return isEnabled(); }

protected:
    std::unique_ptr<ViewPeer> makePeer() override;

private:
    double mMin = 0;
    double mMax = 1;
    double mIncrement = 0.1;
    double mValue = 0;
};

}  // namespace platform
