#include "platform/ui/ColorWell.h"

#include "platform/ui/BezierPath.h"

namespace platform {

namespace {

ColorWell* gActiveWell = nullptr;
ColorPanel* gColorPanel = nullptr;

}  // namespace

ColorWell::~ColorWell() {
    if (gActiveWell == this) gActiveWell = nullptr;
}

void ColorWell::setColor(const Color& color) {
    mColor = color;
    setNeedsDisplay(true);
    didChangeValueForKey("color");
}

void ColorWell::activate(bool exclusive) {
    if (exclusive && gActiveWell && gActiveWell != this) gActiveWell->deactivate();
    mActive = true;
    gActiveWell = this;
    setNeedsDisplay(true);
}

void ColorWell::deactivate() {
    mActive = false;
    if (gActiveWell == this) gActiveWell = nullptr;
    setNeedsDisplay(true);
}

ColorWell* ColorWell::activeWell() {
    return gActiveWell;
}

void ColorWell::mouseDown(const Event&) {
    if (!isEnabled()) return;
    if (mActive) {
        deactivate();
        return;
    }
    activate(true);
    ColorPanel& panel = ColorPanel::shared();
    panel.setColor(mColor);
    panel.orderFront();
}

void ColorWell::drawRect(const Rect&) {
    GraphicsContext* ctx = GraphicsContext::current();
    if (!ctx) return;
    const Rect b = bounds();
    ctx->setFillColor(mColor);
    ctx->fillRect(b.insetBy(3, 3));
    BezierPath frame = BezierPath::withRect(b.insetBy(0.5, 0.5));
    frame.setLineWidth(mActive ? 2 : 1);
    ctx->setStrokeColor(mActive ? Color::white() : Color::gray());
    ctx->strokePath(frame);
}

ColorPanel::ColorPanel() : Panel(Rect(0, 0, 220, 260), Titled | Closable | UtilityWindow) {
    setTitle("Colors");
}

ColorPanel& ColorPanel::shared() {
    // Kept for the process, like the application.
    if (!gColorPanel) gColorPanel = new ColorPanel;
    return *gColorPanel;
}

bool ColorPanel::sharedExists() {
    return gColorPanel != nullptr;
}

void ColorPanel::setColor(const Color& color) {
    mColor = color;
    if (ColorWell* well = ColorWell::activeWell(); well && well->color() != color) {
        well->setColor(color);
        well->sendAction();
    }
}

}  // namespace platform
