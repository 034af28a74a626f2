// Capabilities of views whose look can be set from outside, found with
// dynamic_cast: fill colours, border colours, a shadow, and the theme key of
// a cell. None means "not set": no fill, no border on that side, no shadow.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Shadow.h"

namespace platform {

class FillColorsSettable {
public:
    virtual ~FillColorsSettable() = default;
    virtual void setColor1(const std::optional<Color>& color) = 0;
    virtual void setColor2(const std::optional<Color>& color) = 0;
};

class BorderColorsSettable {
public:
    virtual ~BorderColorsSettable() = default;
    virtual void setTopBorderColor(const std::optional<Color>& color) = 0;
    virtual void setBottomBorderColor(const std::optional<Color>& color) = 0;
    virtual void setLeftBorderColor(const std::optional<Color>& color) = 0;
    virtual void setRightBorderColor(const std::optional<Color>& color) = 0;
};

class ShadowSettable {
public:
    virtual ~ShadowSettable() = default;
    virtual void setShadow(const std::optional<Shadow>& shadow) = 0;
};

/// A cell that names the key of its theme in the keyed manager.
class ThemeKeyed {
public:
    virtual ~ThemeKeyed() = default;
    virtual std::string themeKey() const = 0;
};

}  // namespace platform
