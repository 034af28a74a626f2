#include "ui/bars/MCHighLightingViews.h"

#include <memory>
#include <vector>

#include "platform/ui/Color.h"

using platform::Event;
using platform::TrackingArea;
using platform::View;

namespace {

constexpr double kDimmedAlpha = 0.8;
constexpr double kPointedAlpha = 1.0;

bool needsHighLightingSubview(const View* subview) {
    return subview && !dynamic_cast<const MCNonHighLightingViewBGHUD*>(subview) &&
           !dynamic_cast<const MCNonHighLightingView*>(subview);
}

void dimAll(View& container) {
    for (const std::shared_ptr<View>& sub : container.subviews())
        if (needsHighLightingSubview(sub.get())) sub->setAlphaValue(kDimmedAlpha);
}

void rebuildTracking(View& container) {
    // Copied: removing changes the list.
    const std::vector<std::shared_ptr<TrackingArea>> areas = container.trackingAreas();
    for (const auto& area : areas)
        if (area->owner() == &container) container.removeTrackingArea(area.get());
    dimAll(container);
    container.addTrackingArea(std::make_shared<TrackingArea>(container.bounds(),
                                                             TrackingArea::MouseEnteredAndExited |
                                                                 TrackingArea::MouseMoved |
                                                                 TrackingArea::ActiveInActiveApp,
                                                             &container));
}

void highlightUnder(View& container, const Event& event) {
    const platform::Point p = container.convertPointFromView(event.locationInWindow, nullptr);
    for (const std::shared_ptr<View>& sub : container.subviews()) {
        if (!needsHighLightingSubview(sub.get())) continue;
        sub->setAlphaValue(sub->frame().containsPoint(p, sub->isFlipped()) ? kPointedAlpha
                                                                           : kDimmedAlpha);
    }
}

}  // namespace

bool MCHighLightingViewBGHUD::needsHighLighting(const View* subview) const {
    return needsHighLightingSubview(subview);
}

void MCHighLightingViewBGHUD::updateTrackingAreas() {
    BGHUDView::updateTrackingAreas();
    rebuildTracking(*this);
}

void MCHighLightingViewBGHUD::mouseMoved(const Event& event) {
    highlightUnder(*this, event);
}

void MCHighLightingViewBGHUD::mouseExited(const Event&) {
    dimAll(*this);
}

void MCHighLightingViewBGHUD::awakeFromNib() {
    setUseTheme(false);
    setColor1(platform::Color::clear());
    setColor2(platform::Color::clear());
}

bool MCHighLightingView::needsHighLighting(const View* subview) const {
    return needsHighLightingSubview(subview);
}

void MCHighLightingView::updateTrackingAreas() {
    View::updateTrackingAreas();
    rebuildTracking(*this);
}

void MCHighLightingView::mouseMoved(const Event& event) {
    highlightUnder(*this, event);
}

void MCHighLightingView::mouseExited(const Event&) {
    dimAll(*this);
}
