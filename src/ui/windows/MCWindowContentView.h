// Content views of the family's windows. MCWindowContentView paints the dark
// window background (square top corners, rounded bottom ones, a light line
// along the top) and never lets a click drag the window;
// MCMainWindowContentView is its named subclass for main windows;
// MCAutomaticActiveContentView also makes its window the key window when
// the pointer enters it. Main thread only.
#pragma once

#include <memory>

#include "platform/ui/Application.h"
#include "platform/ui/View.h"

/// The content view of the family's windows: paints the dark window
/// background and never lets a click drag the window. Main thread only.
class MCWindowContentView : public platform::View {
public:
    using platform::View::View;

    /// False: a click in the view never drags the window.
    bool mouseDownCanMoveWindow() const override { return false; }
    /// The window background over the bounds, with square top corners and
    /// rounded bottom ones, and a light line along the top.
    void drawRect(const platform::Rect& dirtyRect) override;
    /// The window background and its neighbours, for what the toolkit draws
    /// itself (alerts, choosers, menus), so they match the windows.
    static platform::InterfacePalette interfacePalette();
};

/// The content view of main windows; named for them, no behaviour of its own.
class MCMainWindowContentView : public MCWindowContentView {
public:
    using MCWindowContentView::MCWindowContentView;
};

/// A window content view that also makes its window the key window when the
/// pointer enters it.
class MCAutomaticActiveContentView : public MCWindowContentView {
public:
    using MCWindowContentView::MCWindowContentView;

    /// Keeps one tracking area of its own over the bounds, for entering and
    /// leaving while the application is active.
    void updateTrackingAreas() override;
    /// Makes the window key unless a modal window or a self-closing window runs.
    void mouseEntered(const platform::Event& event) override;
};
