// Containers that dim their direct subviews to alpha 0.8 and bring the one
// under the pointer to 1.0, while the application is active; subviews of the
// marker classes (and their subclasses) are never dimmed.
// MCHighLightingViewBGHUD is itself invisible once loaded. Main thread only.
#pragma once

#include "platform/controlset/BGHUDView.h"
#include "platform/ui/View.h"

/// Marker: a bar that highlighting containers leave alone.
class MCNonHighLightingViewBGHUD : public platform::BGHUDView {
public:
    using platform::BGHUDView::BGHUDView;
};

/// Marker: a plain view that highlighting containers leave alone.
class MCNonHighLightingView : public platform::View {
public:
    using platform::View::View;
};

/// A bar that dims its direct subviews to alpha 0.8 and brings the one under
/// the pointer to 1.0, while the application is active; itself invisible once
/// loaded. Main thread only.
class MCHighLightingViewBGHUD : public platform::BGHUDView {
public:
    using platform::BGHUDView::BGHUDView;

    /// False for the marker classes (and their subclasses) and for null, true
    /// for every other subview.
    bool needsHighLighting(const platform::View* subview) const;
    /// One tracking area of its own over the bounds; every dimmable subview
    /// back to 0.8.
    void updateTrackingAreas() override;
    /// Brings the dimmable subview under the pointer to 1.0 and dims the rest.
    void mouseMoved(const platform::Event& event) override;
    /// Dims every dimmable subview.
    void mouseExited(const platform::Event& event) override;
    /// Keyed theme off and clear fills.
    void awakeFromNib() override;
};

/// MCHighLightingViewBGHUD's behaviour for a plain view (which draws nothing
/// of its own). Main thread only.
class MCHighLightingView : public platform::View {
public:
    using platform::View::View;

    /// False for the marker classes (and their subclasses) and for null, true
    /// for every other subview.
    bool needsHighLighting(const platform::View* subview) const;
    /// One tracking area of its own over the bounds; every dimmable subview
    /// back to 0.8.
    void updateTrackingAreas() override;
    /// Brings the dimmable subview under the pointer to 1.0 and dims the rest.
    void mouseMoved(const platform::Event& event) override;
    /// Dims every dimmable subview.
    void mouseExited(const platform::Event& event) override;
};
