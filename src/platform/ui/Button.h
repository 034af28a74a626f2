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

// A view that can make a deep copy of itself, keeping its class and settings
// (not its superview, window or observers).
class CopyableView {
public:
    virtual ~CopyableView() = default;
    virtual std::shared_ptr<View> copyView() const = 0;
};

class Button : public Control, public CopyableView, public KeyValueCoding {
public:
    // The platform's button types.
    enum Type : int {
        MomentaryLight = 0,
        PushOnPushOff = 1,
        Toggle = 2,
        Switch = 3,  // check box
        Radio = 4,
        MomentaryChange = 5,
        OnOff = 6,
        MomentaryPushIn = 7,
    };

    explicit Button(const Rect& frame = {}, Type type = MomentaryPushIn);
    // A check box with `title`.
    static std::shared_ptr<Button> checkBox(std::string_view title);

    const std::string& title() const { return stringValue(); }
    void setTitle(std::string_view title) { setStringValue(title); }
    int buttonType() const { return mType; }
    void setButtonType(int type);
    // OffState, OnState or MixedState; mixed becomes on unless allowed.
    int state() const { return mState; }
    // Notifies observers of "state".
    void setState(int state);
    bool allowsMixedState() const { return mAllowsMixedState; }
    void setAllowsMixedState(bool allows) { mAllowsMixedState = allows; }
    // The key that clicks the button from anywhere in its window: "\r" for
    // the default button (Return), "\x1b" for the cancel button (Escape).
    const std::string& keyEquivalent() const { return mKeyEquivalent; }
    void setKeyEquivalent(std::string_view key) { mKeyEquivalent = std::string(key); }
    // Off goes to on, on to off (to mixed when allowed), mixed to off.
    void setNextState();
    // Whether a click moves the button to its next state (its type keeps one).
    bool keepsState() const;
    // What a click does: the next state for the types that keep one, then the action.
    void performClick();

    void mouseDown(const Event& event) override;
    // Return, keypad Enter and Space click the focused button once per
    // press (a held key's repeats are swallowed); other keys go up the chain.
    void keyDown(const Event& event) override;
    bool acceptsFirstResponder() const override { return true; }
    void drawRect(const Rect& dirtyRect) override;

    // A subclass that adds settings overrides this to copy them too.
    std::shared_ptr<View> copyView() const override;
    std::any valueForKey(std::string_view key) const override;
    bool setValueForKey(std::string_view key, const std::any& value) override;

protected:
    // Copies this button's settings into `copy`.
    void copySettingsTo(Button& copy) const;
    std::unique_ptr<ViewPeer> makePeer() override;

private:
    int mType;
    int mState = OffState;
    bool mAllowsMixedState = false;
    std::string mKeyEquivalent;
};

}  // namespace platform
