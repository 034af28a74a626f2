// The control set's colour well: a colour well drawn in the dark look, with
// the frame colour of its keyed theme. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/ColorWell.h"

namespace platform {

class BGHUDColorWell : public ColorWell {
public:
    using ColorWell::ColorWell;

    const std::string& themeKey() const { return mThemeKey; }
    void setThemeKey(std::string_view key) { mThemeKey = std::string(key); }

    void drawRect(const Rect& dirtyRect) override;

private:
    std::string mThemeKey;
};

}  // namespace platform
