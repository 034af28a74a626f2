// A colour well: a control showing a colour that, when clicked, becomes the
// active well and shows the shared colour panel; the panel's colour changes
// go to the active well. At most one well is active. Main thread only.
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Control.h"
#include "platform/ui/Window.h"

namespace platform {

/// A colour well: a control showing a colour that, when clicked, becomes the
/// active well and shows the shared colour panel; the panel's colour changes
/// go to the active well, which then sends its action. At most one well is
/// the active one (activeWell()). Main thread only.
class ColorWell : public Control {
public:
    /// Made like a Control: a white, inactive well with `frame`.
    using Control::Control;
    /// Stops being the active well, if it was.
    ~ColorWell() override;

    /// The colour shown; white unless set.
    const Color& color() const { return mColor; }
    /// Sets the colour and notifies observers of "color" (also when it stays
    /// the same); sends no action.
    void setColor(const Color& color);

    /// Whether the well shows itself active (a thicker white frame).
    bool isActive() const { return mActive; }
    /// Makes this the active well. `exclusive` first deactivates the well
    /// that was active; without it, that well keeps showing itself active
    /// though it no longer receives the panel's colours.
    void activate(bool exclusive);
    /// Shows the well inactive; it stops being the active well, if it was.
    void deactivate();
    /// The well that receives the panel's colours, or null; not owned.
    static ColorWell* activeWell();

    /// An enabled well toggles: an inactive one becomes the active well
    /// (exclusively) and shows the colour panel with its colour; an active
    /// one deactivates (the panel stays).
    void mouseDown(const Event& event) override;
    /// Draws the colour inset by 3 points inside a frame, grey and 1 point
    /// wide, or white and 2 points wide while active. Nothing without a
    /// current graphics context.
    void drawRect(const Rect& dirtyRect) override;

private:
    Color mColor = Color::white();
    bool mActive = false;
};

/// The shared colour panel: a titled, closable utility panel named
/// "Colors". Setting its colour passes the colour to the active well, which
/// sends its action. Main thread only.
class ColorPanel : public Panel {
public:
    /// The panel, made on first use and kept for the life of the process.
    static ColorPanel& shared();
    /// Whether shared() has made the panel yet.
    static bool sharedExists();

    /// The panel's colour; white until set.
    const Color& color() const { return mColor; }
    /// Sets the panel's colour; when an active well shows another colour,
    /// the well takes this one (ColorWell::setColor()) and sends its action.
    void setColor(const Color& color);

private:
    ColorPanel();
    Color mColor = Color::white();
};

}  // namespace platform
