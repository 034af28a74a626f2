#include "ui/MCTheme.h"

#include "platform/controlset/ThemeableView.h"

std::shared_ptr<MCTheme> MCTheme::themeWithColor(const OptionalColor& color) {
    return themeWithColor1(color, color);
}

std::shared_ptr<MCTheme> MCTheme::themeWithColor1(const OptionalColor& color1,
                                                  const OptionalColor& color2) {
    auto theme = std::make_shared<MCTheme>();
    theme->mColor1 = color1;
    theme->mColor2 = color2;
    return theme;
}

void MCTheme::applyToBGHUDView(platform::Object* view) const {
    if (!view) return;
    if (auto* fill = dynamic_cast<platform::FillColorsSettable*>(view)) {
        fill->setColor1(mColor1);
        fill->setColor2(mColor2);
    }
    if (auto* shadowed = dynamic_cast<platform::ShadowSettable*>(view))
        shadowed->setShadow(mShadow);
    if (auto* borders = dynamic_cast<platform::BorderColorsSettable*>(view)) {
        borders->setTopBorderColor(mTop);
        borders->setBottomBorderColor(mBottom);
        borders->setLeftBorderColor(mLeft);
        borders->setRightBorderColor(mRight);
    }
}
