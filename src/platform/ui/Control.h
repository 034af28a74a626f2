// Controls: views that hold a value, an enabled state (observable key
// "enabled"), a tag, and a target and action to send when the user acts.
// The target is not owned. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/View.h"

namespace platform {

/// What a control's target implements to receive its action.
class ActionTarget {
public:
    virtual ~ActionTarget() = default;
    /// Called on the main thread when `sender` (the control) sends `action`.
    virtual void performAction(std::string_view action, Object* sender) = 0;
};

/// A view that holds a value (kept as text), an enabled state (observable
/// key "enabled"), a tag, a font and alignment, and a target and action to
/// send when the user acts. The target is not owned. Each setter of what the
/// control shows brings its toolkit widget in line and marks it for drawing.
/// Main thread only.
class Control : public View {
public:
    /// Made like a View: a control with `frame`, enabled, empty.
    using View::View;

    /// Whether the control takes the user's input; true unless set.
    bool isEnabled() const { return mEnabled; }
    /// Sets the enabled state and notifies observers of "enabled", also when
    /// the state stays the same.
    virtual void setEnabled(bool enabled);
    /// A number the application gives the control to tell it apart; 0 unless set.
    ///@{
    long tag() const { return mTag; }
    void setTag(long tag) { mTag = tag; }
    ///@}
    /// The object sendAction() sends to; not owned, null unless set.
    ///@{
    Object* target() const { return mTarget; }
    void setTarget(Object* target) { mTarget = target; }
    ///@}
    /// The name of the action sent to the target; empty unless set.
    ///@{
    const std::string& action() const { return mAction; }
    void setAction(std::string_view action) { mAction = std::string(action); }
    ///@}
    /// Sends the action to the target (ActionTarget::performAction(), with
    /// this control as sender) when the action is set and the target
    /// implements ActionTarget; false otherwise.
    bool sendAction();

    /// The control's value as text (UTF-8).
    const std::string& stringValue() const { return mStringValue; }
    /// Sets the value as text; no observers are notified.
    virtual void setStringValue(std::string_view value);
    /// The string value read as a number, whatever the locale (leading
    /// spaces, tabs and line feeds skipped, what follows the number ignored;
    /// "inf" and "nan" are read). 0 when it does not start with a number (a
    /// leading "+" included) or the number is beyond the range of a double.
    double doubleValue() const;
    /// Sets the string value to the shortest text that reads back as `value`
    /// ("0.1", "1e+300", "nan").
    void setDoubleValue(double value);
    /// The font of the control's text; the standard interface font unless set.
    ///@{
    const Font& font() const { return mFont; }
    void setFont(const Font& font);
    ///@}
    /// The alignment of the control's text; left unless set.
    ///@{
    TextAlignment alignment() const { return mAlignment; }
    void setAlignment(TextAlignment alignment);
    ///@}

private:
    bool mEnabled = true;
    long mTag = 0;
    Object* mTarget = nullptr;
    std::string mAction;
    std::string mStringValue;
    Font mFont;
    TextAlignment mAlignment = TextAlignment::Left;
};

}  // namespace platform
