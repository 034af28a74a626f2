// The control set's bar view. With its keyed theme on (the default) it fills
// itself with the theme's normal gradient; with the theme off it paints its
// own values: the two fill colours (color1 at the top, color2 at the bottom;
// a flat fill when they are equal or only one is set), a one-pixel line for
// each border colour that is set, and the fill's shadow. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/controlset/ThemeableView.h"
#include "platform/ui/View.h"

namespace platform {

/// The control set's bar view. With its keyed theme on (the default) it fills
/// itself with the theme's normal gradient; with the theme off it paints its
/// own values: the two fill colours (color1 at the top, color2 at the bottom;
/// a flat fill when they are equal or only one is set), a one-pixel line
/// inside the edge for each border colour that is set, and the fill's shadow.
/// Every setter asks for a redraw. Main thread only.
class BGHUDView : public View,
                  public FillColorsSettable,
                  public BorderColorsSettable,
                  public ShadowSettable {
public:
    /// The view's constructors.
    using View::View;

    /// Whether the view draws with its keyed theme (the default) rather than
    /// its own colours.
    bool useTheme() const { return mUseTheme; }
    /// Turns the theme on or off.
    void setUseTheme(bool use);
    /// The key of the theme used while the theme is on; empty is the default theme.
    const std::string& themeKey() const { return mThemeKey; }
    /// Sets the theme key.
    void setThemeKey(std::string_view key);

    /// The view's own values, used while the theme is off: the top and bottom
    /// fill colours, the border colours and the fill's shadow; none when unset.
    ///@{
    const std::optional<Color>& color1() const { return mColor1; }
    const std::optional<Color>& color2() const { return mColor2; }
    const std::optional<Color>& topBorderColor() const { return mBorders[kTop]; }
    const std::optional<Color>& bottomBorderColor() const { return mBorders[kBottom]; }
    const std::optional<Color>& leftBorderColor() const { return mBorders[kLeft]; }
    const std::optional<Color>& rightBorderColor() const { return mBorders[kRight]; }
    const std::optional<Shadow>& shadow() const { return mShadow; }
    ///@}

    /// Set the view's own values (none unsets one).
    ///@{
    void setColor1(const std::optional<Color>& color) override;
    void setColor2(const std::optional<Color>& color) override;
    void setTopBorderColor(const std::optional<Color>& color) override;
    void setBottomBorderColor(const std::optional<Color>& color) override;
    void setLeftBorderColor(const std::optional<Color>& color) override;
    void setRightBorderColor(const std::optional<Color>& color) override;
    void setShadow(const std::optional<Shadow>& shadow) override;
    ///@}

    /// Paints the theme's gradient or the view's own fill and borders, as the
    /// class describes; nothing without a current graphics context.
    void drawRect(const Rect& dirtyRect) override;

private:
    enum { kTop, kBottom, kLeft, kRight };
    bool mUseTheme = true;
    std::string mThemeKey;
    std::optional<Color> mColor1;
    std::optional<Color> mColor2;
    std::optional<Color> mBorders[4];
    std::optional<Shadow> mShadow;
};

}  // namespace platform
