// A colour well: a control showing a colour that, when clicked, becomes the
// active well and shows the shared colour panel; the panel's colour changes
// go to the active well. At most one well is active. Main thread only.
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Control.h"
#include "platform/ui/Window.h"

namespace platform {

class ColorWell : public Control {
public:
    using Control::Control;
    ~ColorWell() override;

    const Color& color() const { return mColor; }
    // Notifies observers of "color".
    void setColor(const Color& color);

    bool isActive() const { return mActive; }
    // `exclusive` deactivates every other well first.
    void activate(bool exclusive);
    void deactivate();
    static ColorWell* activeWell();

    // An enabled well toggles: an inactive one becomes the active well and
    // shows the colour panel with its colour; an active one deactivates.
    void mouseDown(const Event& event) override;
    void drawRect(const Rect& dirtyRect) override;

private:
    Color mColor = Color::white();
    bool mActive = false;
};

// The shared colour panel. Setting its colour passes the colour to the active
// well, which sends its action.
class ColorPanel : public Panel {
public:
    static ColorPanel& shared();
    static bool sharedExists();

    const Color& color() const { return mColor; }
    void setColor(const Color& color);

private:
    ColorPanel();
    Color mColor = Color::white();
};

}  // namespace platform
