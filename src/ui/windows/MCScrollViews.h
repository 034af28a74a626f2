// Scroll views whose scroller style is fixed by their class: whatever style
// is asked for, from the code or from the desktop's preference, the class's
// preferred style is applied. MCOverlayStyleScrollView keeps overlay
// scrollers that hide automatically; MCLegacyStyleScrollView keeps legacy
// scrollers that stay. A click in either ends the editing of the window's
// field first. Main thread only.
#pragma once

#include "platform/ui/ScrollView.h"

/// A scroll view that keeps overlay scrollers, hiding automatically, whatever
/// style is asked for (subclasses keep their own class's style). A click in it
/// ends the editing of the window's field first. Main thread only.
class MCOverlayStyleScrollView : public platform::ScrollView {
public:
    using platform::ScrollView::ScrollView;

    /// The style this class keeps: overlay.
    static platform::ScrollerStyle preferredScrollerStyle() {
        return platform::ScrollerStyle::Overlay;
    }

    /// Ignores `style`: applies the class's preferred style.
    void setScrollerStyle(platform::ScrollerStyle style) override;
    /// Both scrollers, hiding automatically, default knobs, the class's style.
    void awakeFromNib() override;
    /// End the editing of the window's field (the window becomes its own
    /// first responder), then handle the click as a scroll view does.
    ///@{
    void mouseDown(const platform::Event& event) override;
    void rightMouseDown(const platform::Event& event) override;
    ///@}

protected:
    /// The preferred style of the object's own class.
    virtual platform::ScrollerStyle classPreferredScrollerStyle() const {
        return preferredScrollerStyle();
    }
};

/// A scroll view that keeps legacy scrollers that stay shown, whatever style
/// is asked for. Main thread only.
class MCLegacyStyleScrollView : public MCOverlayStyleScrollView {
public:
    using MCOverlayStyleScrollView::MCOverlayStyleScrollView;

    /// The style this class keeps: legacy.
    static platform::ScrollerStyle preferredScrollerStyle() {
        return platform::ScrollerStyle::Legacy;
    }

    /// As the overlay view, then scrollers that stay shown, legacy style.
    void awakeFromNib() override;

protected:
    platform::ScrollerStyle classPreferredScrollerStyle() const override {
        return preferredScrollerStyle();
    }
};
