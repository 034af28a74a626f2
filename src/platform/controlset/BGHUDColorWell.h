// The control set's colour well: a colour well drawn in the dark look, with
// the frame colour of its keyed theme. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/ColorWell.h"

namespace platform {

/// A colour well drawn in the dark look: its colour inset by three pixels,
/// framed with the stroke colour of its keyed theme. Main thread only.
class BGHUDColorWell : public ColorWell {
public:
    /// The colour well's constructors.
    using ColorWell::ColorWell;

    /// The key of the theme in the keyed manager; empty is the default theme.
    const std::string& themeKey() const { return mThemeKey; }
    /// Sets the theme key; takes effect at the next redraw (it asks for none).
    void setThemeKey(std::string_view key) { mThemeKey = std::string(key); }

    /// Fills the well with its colour and strokes the frame with the theme's
    /// stroke colour: the disabled one when disabled, the highlight one while
    /// active. Draws nothing without a current graphics context.
    void drawRect(const Rect& dirtyRect) override;

private:
    std::string mThemeKey;
};

}  // namespace platform
