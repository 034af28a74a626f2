// A font: a family and a point size. An empty family stands for the
// toolkit's standard interface font. Plain value; any thread.
#pragma once

#include <string>

#include "platform/ui/Geometry.h"

namespace platform {

struct Font {
    std::string family;
    double pointSize = 13;
    bool bold = false;

    static Font systemFont(double size) { return Font{{}, size, false}; }
    static Font boldSystemFont(double size) { return Font{{}, size, true}; }
    // The font of labels and of menu items; the standard interface font here.
    static Font labelFont(double size) { return systemFont(size); }
    static Font menuFont(double size) { return systemFont(size); }

    friend bool operator==(const Font&, const Font&) = default;
};

}  // namespace platform
