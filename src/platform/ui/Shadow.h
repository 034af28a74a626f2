// A drop shadow: colour, offset and blur radius. The offset is in the base
// coordinate space (dy > 0 moves the shadow up, whatever the view's
// flipping). Plain value; any thread.
#pragma once

#include <iosfwd>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace platform {

/// A drop shadow: colour, offset and blur radius. The offset is in the base
/// coordinate space (a positive height moves the shadow up, whatever the
/// view's flipping). Plain value; any thread.
struct Shadow {
    /// The shadow's colour; black at one third alpha unless set.
    Color color = Color::black().withAlpha(1.0 / 3.0);
    Size offset;            ///< The shadow's offset from what casts it, in base coordinates.
    double blurRadius = 0;  ///< The blur radius in points; 0 for a sharp shadow.

    /// The platform's default shadow: black at one third alpha, no offset, no blur.
    Shadow() = default;
    /// A shadow of colour `c`, offset `off` and blur radius `blur`.
    Shadow(const Color& c, Size off, double blur) : color(c), offset(off), blurRadius(blur) {}

    /// Makes this the shadow of what the calling thread's current graphics
    /// context draws next; nothing without one.
    void set() const;

    /// Equal when colour, offset and blur are.
    friend bool operator==(const Shadow&, const Shadow&) = default;
};

/// Writes "shadow COLOUR offset (W, H) blur R".
std::ostream& operator<<(std::ostream& out, const Shadow& shadow);

}  // namespace platform
