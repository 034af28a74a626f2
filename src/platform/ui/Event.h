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

/// An input event handed to views: a plain value whose fields beyond the
/// type and location apply to some types only. Main thread only.
struct Event {
    /// What happened.
    enum class Type {
        LeftMouseDown,   ///< The left (primary) button went down.
        LeftMouseUp,     ///< The left (primary) button went up.
        RightMouseDown,  ///< The right (secondary) button went down.
        RightMouseUp,    ///< The right (secondary) button went up.
        MouseMoved,      ///< The pointer moved inside a tracking area that asks for moves.
        MouseEntered,    ///< The pointer entered a tracking area.
        MouseExited,     ///< The pointer left a tracking area.
        KeyDown,         ///< A key went down (or repeats).
        KeyUp,           ///< A key went up.
        ScrollWheel,     ///< A wheel or touchpad scrolled.
    };
    Type type = Type::MouseMoved;  ///< The kind of event.
    /// Where the event happened, in window base coordinates (origin bottom left).
    Point locationInWindow;
    Window* window = nullptr;    ///< The window it happened in; not owned, may be null.
    int clickCount = 0;          ///< Mouse-down events: the clicks counted (the window sends 1).
    unsigned modifierFlags = 0;  ///< The ModifierFlags bits held down.
    /// Key events: the typed characters without modifiers, as UTF-16 units.
    std::u16string charactersIgnoringModifiers;
    /// Key events: the typed characters as typed (modifiers applied), as UTF-16 units.
    std::u16string characters;
    /// Key-down events the keyboard repeats while the key is held.
    bool isARepeat = false;
    /// Scroll-wheel events: the horizontal and vertical distances; positive
    /// y scrolls towards the document's top, positive x towards its left; in
    /// pixels when precise (a touchpad), in lines otherwise (a wheel's
    /// notches).
    ///@{
    double scrollingDeltaX = 0;
    double scrollingDeltaY = 0;
    ///@}
    /// Scroll-wheel events: whether the deltas are in pixels rather than lines.
    bool hasPreciseScrollingDeltas = false;
    /// Entered and exited events: the area that fired; not owned.
    TrackingArea* trackingArea = nullptr;

    /// Whether this is a key-down or key-up event.
    bool isKeyEvent() const { return type == Type::KeyDown || type == Type::KeyUp; }
};

/// A rectangle of a view that asks for mouse-entered, mouse-exited and
/// mouse-moved events, sent to its owner. Main thread only.
class TrackingArea {
public:
    /// Option bits, as the platform numbers them.
    enum Options : unsigned {
        MouseEnteredAndExited = 0x01,     ///< Send entered and exited events.
        MouseMoved = 0x02,                ///< Send moved events while inside.
        CursorUpdate = 0x04,              ///< Cursor updates; kept, not acted on.
        ActiveWhenFirstResponder = 0x10,  ///< Active while its owner is first responder.
        ActiveInKeyWindow = 0x20,         ///< Active while its window is key in the active app.
        ActiveInActiveApp = 0x40,         ///< Active while the application is active.
        ActiveAlways = 0x80,              ///< Active whatever the window's state.
        AssumeInside = 0x100,             ///< Start as if inside; kept, not acted on.
        InVisibleRect = 0x200,            ///< Follow the visible rect; kept, not acted on.
        EnabledDuringMouseDrag = 0x400,   ///< Send during drags; kept, not acted on.
    };

    /// `rect` is in the coordinates of the view the area is added to;
    /// `options` combines Options bits, and an area without one of the Active
    /// bits never fires. The owner receives the events (only a view owner
    /// does) and is not owned; `userInfo` is kept for it.
    TrackingArea(const Rect& rect, unsigned options, Object* owner, std::any userInfo = {})
        : mRect(rect), mOptions(options), mOwner(owner), mUserInfo(std::move(userInfo)) {}

    /// The rectangle, in the coordinates of the view the area is added to.
    const Rect& rect() const { return mRect; }
    /// The Options bits.
    unsigned options() const { return mOptions; }
    /// Who receives the events; not owned.
    Object* owner() const { return mOwner; }
    /// The value given when the area was made.
    const std::any& userInfo() const { return mUserInfo; }

    /// Whether the pointer was inside at the last mouse movement; the window
    /// keeps it with setInside() to tell entering from leaving.
    bool isInside() const { return mInside; }
    /// Records whether the pointer is inside; for the window's use.
    void setInside(bool inside) { mInside = inside; }

private:
    Rect mRect;
    unsigned mOptions;
    Object* mOwner;
    std::any mUserInfo;
    bool mInside = false;
};

}  // namespace platform
