// A button: a control with a title and a state, drawn as a push button, a
// check box or a radio button by its type. A click on an enabled button
// moves it to its next state (for the types that keep a state) and sends
// its action. On screen it is the toolkit's button: it fires when released
// inside, and Space or Enter fire it when it has the keyboard focus. Buttons can be copied with
// their class and settings (CopyableView). Key-value coding keys: "state" (also "value"), "title",
// "enabled". Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/Bindings.h"
#include "platform/ui/CellState.h"
#include "platform/ui/Control.h"

namespace platform {

/// A view that can make a deep copy of itself, keeping its class and settings
/// (not its superview, window or observers).
class CopyableView {
public:
    virtual ~CopyableView() = default;
    /// A new view of the same class with the same settings, without
    /// superview, window or observers; the caller owns it.
    virtual std::shared_ptr<View> copyView() const = 0;
};

/// A button: a control with a title and a state, drawn as a push button, a
/// check box or a radio button by its type. A click on an enabled button
/// moves it to its next state (for the types that keep a state) and sends
/// its action. On screen it is the toolkit's button: it fires when released
/// inside, and Space or Enter fire it when it has the keyboard focus.
/// Buttons can be copied with their class and settings (CopyableView).
/// Key-value coding keys: "state" (also "value"), "title", "enabled".
/// Main thread only.
class Button : public Control, public CopyableView, public KeyValueCoding {
public:
    /// The platform's button types. The ones that keep a state across clicks
    /// are PushOnPushOff, Toggle, Switch, Radio and OnOff; Switch and Radio
    /// are drawn as a check box and a radio button, the others as a push
    /// button.
    enum Type : int {
        MomentaryLight = 0,   ///< A push button that keeps no state.
        PushOnPushOff = 1,    ///< A push button that stays in when on.
        Toggle = 2,           ///< A push button toggled between on and off.
        Switch = 3,           ///< A check box.
        Radio = 4,            ///< A radio button: a click turns it on, never off.
        MomentaryChange = 5,  ///< A push button that keeps no state.
        OnOff = 6,            ///< A push button toggled between on and off.
        MomentaryPushIn = 7,  ///< The ordinary push button; keeps no state.
    };

    /// An enabled button of `type`, off, with an empty title.
    explicit Button(const Rect& frame = {}, Type type = MomentaryPushIn);
    /// A new check box (Switch) with `title`, 120 by 18 points at the origin.
    static std::shared_ptr<Button> checkBox(std::string_view title);

    /// The title, which is the control's string value.
    ///@{
    const std::string& title() const { return stringValue(); }
    void setTitle(std::string_view title) { setStringValue(title); }
    ///@}
    /// The button's Type.
    int buttonType() const { return mType; }
    /// Changes the button's Type; the state is kept as it is.
    void setButtonType(int type);
    /// OffState, OnState or MixedState.
    int state() const { return mState; }
    /// Sets the state and notifies observers of "state" (also when it stays
    /// the same): mixed becomes on unless allowed, any value but off and
    /// mixed means on.
    void setState(int state);
    /// Whether the button may take MixedState; false unless set. Setting it
    /// leaves the current state alone.
    ///@{
    bool allowsMixedState() const { return mAllowsMixedState; }
    void setAllowsMixedState(bool allows) { mAllowsMixedState = allows; }
    ///@}
    /// The key that clicks the enabled button from anywhere in its window:
    /// "\r" for the default button (Return or keypad Enter), "\x1b" for the
    /// cancel button (Escape); empty unless set.
    ///@{
    const std::string& keyEquivalent() const { return mKeyEquivalent; }
    void setKeyEquivalent(std::string_view key) { mKeyEquivalent = std::string(key); }
    ///@}
    /// Off goes to on, on to off (to mixed when allowed), mixed to off;
    /// whatever the type.
    void setNextState();
    /// Whether a click moves the button to its next state (its type keeps one).
    bool keepsState() const;
    /// What a click does, nothing on a disabled button: the next state for
    /// the types that keep one (a radio button is turned on, never off), then
    /// the action.
    void performClick();

    /// A mouse-down is a click (performClick()).
    void mouseDown(const Event& event) override;
    /// Return, keypad Enter and Space without modifiers click the focused
    /// enabled button once per press (a held key's repeats are swallowed);
    /// other keys go up the chain.
    void keyDown(const Event& event) override;
    /// True: a button takes the keyboard focus.
    bool acceptsFirstResponder() const override { return true; }
    /// Draws the button: a box or circle and the title for check
    /// boxes and radio buttons, a rounded bezel with the title centred for
    /// the others; dimmed when disabled. Nothing without a current graphics
    /// context.
    void drawRect(const Rect& dirtyRect) override;

    /// A new button of the same type and settings (frame, autoresizing,
    /// hidden state, alpha, layer, enabled state, tag, target, action, font,
    /// alignment, title, state, mixed-state permission, key equivalent and
    /// tool tip). A subclass that adds settings overrides this to copy them
    /// too.
    std::shared_ptr<View> copyView() const override;
    /// "state" and "value" answer the state as an `int`, "title" a
    /// `std::string`, "enabled" a `bool`; other keys an empty value.
    std::any valueForKey(std::string_view key) const override;
    /// "state" and "value" take an `int` (as setState()), a `long` (its sign:
    /// negative mixed, positive on) or a `bool`; "title" a `std::string`;
    /// "enabled" a `bool`. False for other keys and types.
    bool setValueForKey(std::string_view key, const std::any& value) override;

protected:
    /// Copies this button's settings (those copyView() lists) into `copy`.
    void copySettingsTo(Button& copy) const;
    /// A widget with the toolkit's button behaviour (click on release,
    /// Space) that this button draws.
    std::unique_ptr<ViewPeer> makePeer() override;

private:
    int mType;
    int mState = OffState;
    bool mAllowsMixedState = false;
    std::string mKeyEquivalent;
};

}  // namespace platform
