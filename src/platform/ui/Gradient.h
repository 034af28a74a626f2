// A two-stop gradient from a start colour to an end colour. Plain value; any
// thread. Drawing goes to the current graphics context of the calling thread.
#pragma once

#include <iosfwd>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace platform {

class BezierPath;

class Gradient {
public:
    Gradient(const Color& start, const Color& end) : mStart(start), mEnd(end) {}
    // Both stops the same colour.
    static Gradient flat(const Color& color) { return Gradient(color, color); }

    const Color& startColor() const { return mStart; }
    const Color& endColor() const { return mEnd; }
    bool isFlat() const { return mStart == mEnd; }
    // The colour at `location` (0 start, 1 end), interpolated in RGB and alpha.
    Color interpolatedColorAt(double location) const;

    // Fills the rectangle or path, the start colour at the side the angle
    // points away from: 90 degrees puts the start at the bottom and the end
    // at the top (in the context's upward direction), 0 goes left to right.
    void drawInRect(const Rect& rect, double angleDegrees) const;
    void drawInBezierPath(const BezierPath& path, double angleDegrees) const;

    friend bool operator==(const Gradient&, const Gradient&) = default;

private:
    Color mStart;
    Color mEnd;
};

std::ostream& operator<<(std::ostream& out, const Gradient& gradient);

}  // namespace platform
