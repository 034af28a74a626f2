// A determinate progress bar: a value between a minimum and a maximum. On
// screen it is the toolkit's progress bar; without one it draws a filled bar.
// Main thread only.
#pragma once

#include "platform/ui/View.h"

namespace platform {

class ProgressIndicator : public View {
public:
    explicit ProgressIndicator(const Rect& frame = {});

    double minValue() const { return mMinValue; }
    double maxValue() const { return mMaxValue; }
    double doubleValue() const { return mValue; }
    void setMinValue(double value);
    void setMaxValue(double value);
    // Kept between the minimum and the maximum.
    void setDoubleValue(double value);
    // The value as a fraction of the range, 0 to 1.
    double fraction() const;

    void drawRect(const Rect& dirtyRect) override;

protected:
    std::unique_ptr<ViewPeer> makePeer() override;

private:
    double mMinValue = 0;
    double mMaxValue = 100;
    double mValue = 0;
};

}  // namespace platform
