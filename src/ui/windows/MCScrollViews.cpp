#include "ui/windows/MCScrollViews.h"

#include "platform/ui/Window.h"

void MCOverlayStyleScrollView::setScrollerStyle(platform::ScrollerStyle) {
    ScrollView::setScrollerStyle(classPreferredScrollerStyle());
}

void MCOverlayStyleScrollView::awakeFromNib() {
    ScrollView::awakeFromNib();
    setHasHorizontalScroller(true);
    setHasVerticalScroller(true);
    setAutohidesScrollers(true);
    setScrollerKnobStyle(platform::ScrollerKnobStyle::Default);
    setScrollerStyle(platform::ScrollerStyle::Overlay);
}

void MCOverlayStyleScrollView::mouseDown(const platform::Event& event) {
    // Ends the editing of a field before the click is handled.
    if (platform::Window* w = window()) w->makeFirstResponder(nullptr);
    ScrollView::mouseDown(event);
}

void MCOverlayStyleScrollView::rightMouseDown(const platform::Event& event) {
    if (platform::Window* w = window()) w->makeFirstResponder(nullptr);
    ScrollView::rightMouseDown(event);
}

void MCLegacyStyleScrollView::awakeFromNib() {
    MCOverlayStyleScrollView::awakeFromNib();
    setAutohidesScrollers(false);
    setScrollerStyle(platform::ScrollerStyle::Legacy);
}
