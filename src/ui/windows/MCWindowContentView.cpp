#include "ui/windows/MCWindowContentView.h"

#include "platform/ui/Application.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/Window.h"
#include "ui/KorvelThemes.h"
#include "ui/MCStatusCenter.h"

using platform::BezierPath;
using platform::Color;
using platform::Rect;
using platform::TrackingArea;

namespace {

// The family's window background, which the toolkit's own dialogs share.
const Color& WindowBackground() {
    return korvelThemeTable().palette.window;
}

}  // namespace

platform::InterfacePalette MCWindowContentView::interfacePalette() {
    return korvelThemeTable().palette;
}

void MCWindowContentView::drawRect(const Rect&) {
    const Rect b = bounds();
    const double w = b.width(), h = b.height();
    // Rounded at the bottom only: the upper half is covered by a plain rectangle.
    BezierPath path = BezierPath::withRoundedRect(b, 4, 4);
    path.appendRect(Rect(b.x(), h * 0.5, w, h * 0.5));
    WindowBackground().setFill();
    path.fill();

    BezierPath top;
    top.moveTo({0, h - 0.5});
    top.lineTo({w, h - 0.5});
    top.setLineWidth(1);
    Color::calibratedWhite(0.45).setStroke();
    top.stroke();
}

void MCAutomaticActiveContentView::updateTrackingAreas() {
    MCWindowContentView::updateTrackingAreas();
    // Copied: removing changes the list.
    const auto areas = trackingAreas();
    for (const auto& area : areas)
        if (area->owner() == this) removeTrackingArea(area.get());
    addTrackingArea(std::make_shared<TrackingArea>(
        bounds(), TrackingArea::MouseEnteredAndExited | TrackingArea::ActiveInActiveApp, this));
}

void MCAutomaticActiveContentView::mouseEntered(const platform::Event&) {
    if (platform::Application::shared().modalWindow()) return;
    if (MCStatusCenter::shared()->isRunningAutoCloseWindow()) return;
    if (platform::Window* w = window()) w->makeKeyWindow();
}
