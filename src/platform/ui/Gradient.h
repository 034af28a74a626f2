// A two-stop gradient from a start colour to an end colour. Plain value; any
// thread. Drawing goes to the current graphics context of the calling thread.
#pragma once

#include <iosfwd>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace platform {

class BezierPath;

/// A two-stop gradient from a start colour to an end colour. Plain value;
/// any thread. Drawing goes to the current graphics context of the calling
/// thread.
class Gradient {
public:
    /// A gradient from `start` to `end`.
    Gradient(const Color& start, const Color& end) : mStart(start), mEnd(end) {}
    /// Both stops the same colour.
    static Gradient flat(const Color& color) { return Gradient(color, color); }

    /// The colour at location 0.
    const Color& startColor() const { return mStart; }
    /// The colour at location 1.
    const Color& endColor() const { return mEnd; }
    /// Whether both stops are the same colour (space included).
    bool isFlat() const { return mStart == mEnd; }
    /// The colour at `location` (0 start, 1 end; clamped to that range). The
    /// ends answer the stop colours themselves; in between, a calibrated RGB
    /// colour interpolated linearly in RGB and alpha.
    Color interpolatedColorAt(double location) const;

    /// Fills the rectangle or path in the calling thread's current graphics
    /// context (nothing without one), the start colour at the side the angle
    /// points away from: 90 degrees puts the start at the bottom and the end
    /// at the top (in the context's upward direction), 0 goes left to right.
    ///@{
    void drawInRect(const Rect& rect, double angleDegrees) const;
    void drawInBezierPath(const BezierPath& path, double angleDegrees) const;
    ///@}

    /// Equal when both stops are.
    friend bool operator==(const Gradient&, const Gradient&) = default;

private:
    Color mStart;
    Color mEnd;
};

/// Writes "flat " and the colour for a flat gradient, else "START to END"
/// with each colour's description.
std::ostream& operator<<(std::ostream& out, const Gradient& gradient);

}  // namespace platform
