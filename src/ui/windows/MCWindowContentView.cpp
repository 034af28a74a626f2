#include "ui/windows/MCWindowContentView.h"

#include "platform/ui/Application.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/Window.h"
#include "ui/MCStatusCenter.h"

using platform::BezierPath;
using platform::Color;
using platform::Rect;
using platform::TrackingArea;

namespace {

Color WindowBackground() {
    return Color::calibratedWhite(0.29);
}

}  // namespace

platform::InterfacePalette MCWindowContentView::interfacePalette() {
    platform::InterfacePalette palette;
    palette.window = WindowBackground();
    palette.windowText = Color::white();
    palette.base = Color::calibratedWhite(0.2);
    palette.text = Color::white();
    palette.button = Color::calibratedWhite(0.38);
    palette.buttonText = Color::white();
    palette.highlight = Color::deviceRGB(0.22, 0.45, 0.8);
    palette.highlightedText = Color::white();
    palette.disabledText = Color::calibratedWhite(0.6);
    return palette;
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
