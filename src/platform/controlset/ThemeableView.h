// Capabilities of views whose look can be set from outside, found with
// dynamic_cast: fill colours, border colours, a shadow, and the theme key of
// a cell. None means "not set": no fill, no border on that side, no shadow.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Shadow.h"

namespace platform {

/// A view whose two fill colours can be set; none means no fill.
class FillColorsSettable {
public:
    virtual ~FillColorsSettable() = default;
    /// Sets the fill colour at the top.
    virtual void setColor1(const std::optional<Color>& color) = 0;
    /// Sets the fill colour at the bottom.
    virtual void setColor2(const std::optional<Color>& color) = 0;
};

/// A view whose border colour on each side can be set; none means no border
/// on that side.
class BorderColorsSettable {
public:
    virtual ~BorderColorsSettable() = default;
    /// Set the border colour of one side.
    ///@{
    virtual void setTopBorderColor(const std::optional<Color>& color) = 0;
    virtual void setBottomBorderColor(const std::optional<Color>& color) = 0;
    virtual void setLeftBorderColor(const std::optional<Color>& color) = 0;
    virtual void setRightBorderColor(const std::optional<Color>& color) = 0;
    ///@}
};

/// A view whose shadow can be set; none means no shadow.
class ShadowSettable {
public:
    virtual ~ShadowSettable() = default;
    /// Sets the shadow.
    virtual void setShadow(const std::optional<Shadow>& shadow) = 0;
};

/// A cell that names the key of its theme in the keyed manager.
class ThemeKeyed {
public:
    virtual ~ThemeKeyed() = default;
    /// The key of the cell's theme; empty is the default theme.
    virtual std::string themeKey() const = 0;
};

}  // namespace platform
