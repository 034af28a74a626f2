#include "platform/controlset/BGHUDView.h"

#include "platform/controlset/BGThemeManager.h"
#include "platform/ui/BezierPath.h"

namespace platform {

void BGHUDView::setUseTheme(bool use) {
    mUseTheme = use;
    setNeedsDisplay(true);
}

void BGHUDView::setThemeKey(std::string_view key) {
    mThemeKey = std::string(key);
    setNeedsDisplay(true);
}

void BGHUDView::setColor1(const std::optional<Color>& color) {
    mColor1 = color;
    setNeedsDisplay(true);
}

void BGHUDView::setColor2(const std::optional<Color>& color) {
    mColor2 = color;
    setNeedsDisplay(true);
}

void BGHUDView::setTopBorderColor(const std::optional<Color>& color) {
    mBorders[kTop] = color;
    setNeedsDisplay(true);
}

void BGHUDView::setBottomBorderColor(const std::optional<Color>& color) {
    mBorders[kBottom] = color;
    setNeedsDisplay(true);
}

void BGHUDView::setLeftBorderColor(const std::optional<Color>& color) {
    mBorders[kLeft] = color;
    setNeedsDisplay(true);
}

void BGHUDView::setRightBorderColor(const std::optional<Color>& color) {
    mBorders[kRight] = color;
    setNeedsDisplay(true);
}

void BGHUDView::setShadow(const std::optional<Shadow>& shadow) {
    mShadow = shadow;
    setNeedsDisplay(true);
}

void BGHUDView::drawRect(const Rect&) {
    GraphicsContext* ctx = GraphicsContext::current();
    if (!ctx) return;
    const Rect b = bounds();
    const bool flipped = isFlipped();
    // The angle that runs from the top edge down, in this view's coordinates.
    const double downwards = flipped ? 90 : 270;

    if (mUseTheme) {
        const std::shared_ptr<BGTheme> theme =
            BGThemeManager::keyedManager().themeForKey(mThemeKey);
        if (const OptionalGradient g = theme->normalGradient())
            ctx->drawGradient(*g, BezierPath::withRect(b), downwards);
        return;
    }

    ctx->saveGraphicsState();
    ctx->setShadow(mShadow);
    if (mColor1 && mColor2 && *mColor1 != *mColor2) {
        ctx->drawGradient(Gradient(*mColor1, *mColor2), BezierPath::withRect(b), downwards);
    } else if (mColor1 || mColor2) {
        ctx->setFillColor(mColor1 ? *mColor1 : *mColor2);
        ctx->fillRect(b);
    }
    ctx->restoreGraphicsState();

    // One-pixel lines inside the edges; top and bottom span the full width.
    const double w = b.width(), h = b.height();
    const double topY = flipped ? 0 : h - 1;
    const double bottomY = flipped ? h - 1 : 0;
    const Rect edges[4] = {Rect(0, topY, w, 1), Rect(0, bottomY, w, 1), Rect(0, 0, 1, h),
                           Rect(w - 1, 0, 1, h)};
    for (int side = 0; side < 4; ++side) {
        if (!mBorders[side]) continue;
        ctx->setFillColor(*mBorders[side]);
        ctx->fillRect(edges[side]);
    }
}

}  // namespace platform
