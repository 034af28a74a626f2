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

class BGHUDView : public View,
                  public FillColorsSettable,
                  public BorderColorsSettable,
                  public ShadowSettable {
public:
    using View::View;

    bool useTheme() const { return mUseTheme; }
    void setUseTheme(bool use);
    /// The key of the theme used while the theme is on; empty is the default theme.
    const std::string& themeKey() const { return mThemeKey; }
    void setThemeKey(std::string_view key);

    const std::optional<Color>& color1() const { return mColor1; }
    const std::optional<Color>& color2() const { return mColor2; }
    const std::optional<Color>& topBorderColor() const { return mBorders[kTop]; }
    const std::optional<Color>& bottomBorderColor() const { return mBorders[kBottom]; }
    const std::optional<Color>& leftBorderColor() const { return mBorders[kLeft]; }
    const std::optional<Color>& rightBorderColor() const { return mBorders[kRight]; }
    const std::optional<Shadow>& shadow() const { return mShadow; }

    void setColor1(const std::optional<Color>& color) override;
    void setColor2(const std::optional<Color>& color) override;
    void setTopBorderColor(const std::optional<Color>& color) override;
    void setBottomBorderColor(const std::optional<Color>& color) override;
    void setLeftBorderColor(const std::optional<Color>& color) override;
    void setRightBorderColor(const std::optional<Color>& color) override;
    void setShadow(const std::optional<Shadow>& shadow) override;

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
