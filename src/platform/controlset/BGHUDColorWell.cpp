#include "platform/controlset/BGHUDColorWell.h"

#include "platform/controlset/BGThemeManager.h"
#include "platform/ui/BezierPath.h"

namespace platform {

void BGHUDColorWell::drawRect(const Rect&) {
    GraphicsContext* ctx = GraphicsContext::current();
    if (!ctx) return;
    const std::shared_ptr<BGTheme> theme = BGThemeManager::keyedManager().themeForKey(mThemeKey);
    const Rect b = bounds();
    ctx->setFillColor(color());
    ctx->fillRect(b.insetBy(3, 3));
    BezierPath frame = BezierPath::withRect(b.insetBy(0.5, 0.5));
    const Color stroke = !isEnabled() ? theme->disabledStrokeColor()
                         : isActive() ? theme->highlightStrokeColor()
                                      : theme->strokeColor();
    ctx->setStrokeColor(stroke);
    ctx->strokePath(frame);
}

}  // namespace platform
