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

// What a control's target implements to receive its action.
class ActionTarget {
public:
    virtual ~ActionTarget() = default;
    virtual void performAction(std::string_view action, Object* sender) = 0;
};

class Control : public View {
public:
    using View::View;

    bool isEnabled() const { return mEnabled; }
    // Notifies observers of "enabled", also when the state stays the same.
    virtual void setEnabled(bool enabled);
    long tag() const { return mTag; }
    void setTag(long tag) { mTag = tag; }
    Object* target() const { return mTarget; }
    void setTarget(Object* target) { mTarget = target; }
    const std::string& action() const { return mAction; }
    void setAction(std::string_view action) { mAction = std::string(action); }
    // Sends the action to the target when both are set and the target takes
    // actions; false otherwise.
    bool sendAction();

    const std::string& stringValue() const { return mStringValue; }
    virtual void setStringValue(std::string_view value);
    // The string value read as a number (leading blanks skipped, what
    // follows the number ignored); 0 when it does not start with one.
    double doubleValue() const;
    // The shortest text that reads back as `value` ("0.1", "1e+300", "nan").
    void setDoubleValue(double value);
    const Font& font() const { return mFont; }
    void setFont(const Font& font);
    TextAlignment alignment() const { return mAlignment; }
    void setAlignment(TextAlignment alignment);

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
