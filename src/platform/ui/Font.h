// A font: a family and a point size. An empty family stands for the
// toolkit's standard interface font. Plain value; any thread.
#pragma once

#include <string>

#include "platform/ui/Geometry.h"

namespace platform {

/// A font: a family and a point size. An empty family stands for the
/// toolkit's standard interface font. Plain value; any thread.
struct Font {
    std::string family;     ///< The family name; empty for the standard interface font.
    double pointSize = 13;  ///< The size in points.
    bool bold = false;      ///< Whether the bold face is used.

    /// The standard interface font at `size` points.
    static Font systemFont(double size) { return Font{{}, size, false}; }
    /// The bold standard interface font at `size` points.
    static Font boldSystemFont(double size) { return Font{{}, size, true}; }
    /// The font of labels and of menu items; the standard interface font here.
    ///@{
    static Font labelFont(double size) { return systemFont(size); }
    static Font menuFont(double size) { return systemFont(size); }
    ///@}

    /// Equal when family, size and weight are.

    friend bool operator==(const Font&, const Font&) = default;
};

}  // namespace platform
