// A determinate progress bar: a value between a minimum and a maximum. On
// screen it is the toolkit's progress bar; without one it draws a filled bar.
// Main thread only.
#pragma once

#include "platform/ui/View.h"

namespace platform {

/// A determinate progress bar: a value between a minimum and a maximum. On
/// screen it is the toolkit's progress bar (named for assistive technologies
/// by the view's tool tip); without one it draws a filled bar. Main thread
/// only.
class ProgressIndicator : public View {
public:
    /// A bar from 0 to 100, at 0.
    explicit ProgressIndicator(const Rect& frame = {});

    /// The ends of the range and the value; 0, 100 and 0 unless set.
    ///@{
    double minValue() const { return mMinValue; }
    double maxValue() const { return mMaxValue; }
    double doubleValue() const { return mValue; }
    ///@}
    /// Move one end of the range, then bring the value back inside it.
    ///@{
    void setMinValue(double value);
    void setMaxValue(double value);
    ///@}
    /// Sets the value, kept between the minimum and the maximum (whichever
    /// order they are in).
    void setDoubleValue(double value);
    /// The value as a fraction of the range, 0 to 1; 0 when the maximum is
    /// not above the minimum.
    double fraction() const;

    /// Fills the bounds dark grey and the part up to fraction() light grey,
    /// left to right, in the current graphics context.
    void drawRect(const Rect& dirtyRect) override;

protected:
    /// The toolkit's progress bar, without its text.
    std::unique_ptr<ViewPeer> makePeer() override;

private:
    double mMinValue = 0;
    double mMaxValue = 100;
    double mValue = 0;
};

}  // namespace platform
