// A drop shadow: colour, offset and blur radius. The offset is in the base
// coordinate space (dy > 0 moves the shadow up, whatever the view's
// flipping). Plain value; any thread.
#pragma once

#include <iosfwd>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace platform {

struct Shadow {
    // The platform's default shadow: black at one third alpha, no offset, no blur.
    Color color = Color::black().withAlpha(1.0 / 3.0);
    Size offset;
    double blurRadius = 0;

    Shadow() = default;
    Shadow(const Color& c, Size off, double blur) : color(c), offset(off), blurRadius(blur) {}

    // Makes this the shadow of what the current graphics context draws next.
    void set() const;

    friend bool operator==(const Shadow&, const Shadow&) = default;
};

std::ostream& operator<<(std::ostream& out, const Shadow& shadow);

}  // namespace platform
