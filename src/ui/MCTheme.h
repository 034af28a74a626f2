// A workspace bar look: two fill colours, four border colours and a shadow.
// A record is shared by the theme manager's slot and whoever reads it; a
// reader may change it in place and views read it again when they re-apply.
// Main thread only.
#pragma once

#include <memory>
#include <optional>

#include "platform/ui/Color.h"
#include "platform/ui/Object.h"
#include "platform/ui/Shadow.h"

/// A workspace bar look: two fill colours, four border colours and a shadow;
/// none means not set. A record is shared by the theme manager's slot and
/// whoever reads it; a reader may change it in place, and views read it again
/// when they re-apply. Main thread only.
class MCTheme {
public:
    /// The value types of the record's properties.
    ///@{
    using Color = platform::Color;
    using OptionalColor = std::optional<platform::Color>;
    using OptionalShadow = std::optional<platform::Shadow>;
    ///@}

    /// color1 and color2 black, no borders, no shadow.
    MCTheme() = default;

    /// A new record with both fill colours set to `color` (none gives none);
    /// every other property none.
    static std::shared_ptr<MCTheme> themeWithColor(const OptionalColor& color);
    /// A new record with the fill colours `color1` (top) and `color2`
    /// (bottom); every other property none.
    static std::shared_ptr<MCTheme> themeWithColor1(const OptionalColor& color1,
                                                    const OptionalColor& color2);

    /// The record's properties and their setters: the shadow, the fill
    /// colours (color1 at the top, color2 at the bottom) and the border
    /// colours. Setting changes only the record; views see it when they
    /// re-apply it.
    ///@{
    const OptionalShadow& shadow() const { return mShadow; }
    void setShadow(const OptionalShadow& shadow) { mShadow = shadow; }
    const OptionalColor& color1() const { return mColor1; }
    void setColor1(const OptionalColor& color) { mColor1 = color; }
    const OptionalColor& color2() const { return mColor2; }
    void setColor2(const OptionalColor& color) { mColor2 = color; }
    const OptionalColor& topBorderColor() const { return mTop; }
    void setTopBorderColor(const OptionalColor& color) { mTop = color; }
    const OptionalColor& bottomBorderColor() const { return mBottom; }
    void setBottomBorderColor(const OptionalColor& color) { mBottom = color; }
    const OptionalColor& leftBorderColor() const { return mLeft; }
    void setLeftBorderColor(const OptionalColor& color) { mLeft = color; }
    const OptionalColor& rightBorderColor() const { return mRight; }
    void setRightBorderColor(const OptionalColor& color) { mRight = color; }
    ///@}

    /// Copies color1, color2, shadow and the top, bottom, left and right
    /// border colours, in that order, into every one of them that `view`
    /// accepts, empty values included (so a border this record leaves empty
    /// is cleared). A view that accepts none, or no view, is left alone. The
    /// view is neither redrawn nor kept.
    void applyToBGHUDView(platform::Object* view) const;

private:
    OptionalShadow mShadow;
    OptionalColor mColor1 = Color::black();
    OptionalColor mColor2 = Color::black();
    OptionalColor mTop;
    OptionalColor mBottom;
    OptionalColor mLeft;
    OptionalColor mRight;
};
