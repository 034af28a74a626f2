// Input events handed to views, and the tracking areas that ask for
// mouse-entered, mouse-exited and mouse-moved events. Main thread only.
#pragma once

#include <any>
#include <memory>
#include <string>

#include "platform/ui/Geometry.h"

namespace platform {

class Object;
class TrackingArea;
class Window;

struct Event {
    enum class Type {
        LeftMouseDown,
        LeftMouseUp,
        RightMouseDown,
        RightMouseUp,
        MouseMoved,
        MouseEntered,
        MouseExited,
        KeyDown,
        KeyUp,
        ScrollWheel,
    };
    Type type = Type::MouseMoved;
    Point locationInWindow;  // window base coordinates (origin bottom left)
    Window* window = nullptr;
    int clickCount = 0;
    unsigned modifierFlags = 0;
    // Key events: the typed characters without modifiers, and as typed
    // (modifiers applied), as UTF-16 units.
    std::u16string charactersIgnoringModifiers;
    std::u16string characters;
    // Key-down events the keyboard repeats while the key is held.
    bool isARepeat = false;
    // Scroll-wheel events: positive y scrolls towards the document's top,
    // positive x towards its left; in pixels when precise (a touchpad),
    // in lines otherwise (a wheel's notches).
    double scrollingDeltaX = 0;
    double scrollingDeltaY = 0;
    bool hasPreciseScrollingDeltas = false;
    // Entered and exited events: the area that fired.
    TrackingArea* trackingArea = nullptr;

    bool isKeyEvent() const { return type == Type::KeyDown || type == Type::KeyUp; }
};

class TrackingArea {
public:
    // Option bits, as the platform numbers them.
    enum Options : unsigned {
        MouseEnteredAndExited = 0x01,
        MouseMoved = 0x02,
        CursorUpdate = 0x04,
        ActiveWhenFirstResponder = 0x10,
        ActiveInKeyWindow = 0x20,
        ActiveInActiveApp = 0x40,
        ActiveAlways = 0x80,
        AssumeInside = 0x100,
        InVisibleRect = 0x200,
        EnabledDuringMouseDrag = 0x400,
    };

    // `rect` is in the coordinates of the view the area is added to. The owner
    // receives the events and is not owned.
    TrackingArea(const Rect& rect, unsigned options, Object* owner, std::any userInfo = {})
        : mRect(rect), mOptions(options), mOwner(owner), mUserInfo(std::move(userInfo)) {}

    const Rect& rect() const { return mRect; }
    unsigned options() const { return mOptions; }
    Object* owner() const { return mOwner; }
    const std::any& userInfo() const { return mUserInfo; }

    // Whether the pointer was inside at the last mouse movement (window use).
    bool isInside() const { return mInside; }
    void setInside(bool inside) { mInside = inside; }

private:
    Rect mRect;
    unsigned mOptions;
    Object* mOwner;
    std::any mUserInfo;
    bool mInside = false;
};

}  // namespace platform
