// A display: its frame and visible frame in the global coordinates (origin at
// the bottom left of the first screen, y up) and its backing scale factor.
// Screens are taken from the toolkit, or set by tests; a screen object stays
// the same object as long as its display exists. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform {

/// A display: its frame and visible frame in the global coordinates (origin
/// at the bottom left of the first screen, y up) and its backing scale
/// factor. Screens are taken from the toolkit, or set by tests; a screen
/// object stays the same object as long as its display exists. Main thread
/// only.
class Screen {
public:
    /// A screen with the given frames (global coordinates), pixels per point
    /// and bits per pixel (0 for unknown); for setScreens().
    Screen(const Rect& frame, const Rect& visibleFrame, double backingScaleFactor = 1.0,
           int depth = 0)
        : mFrame(frame), mVisibleFrame(visibleFrame), mScale(backingScaleFactor), mDepth(depth) {}

    /// The whole display, in global coordinates.
    const Rect& frame() const { return mFrame; }
    /// The part of the display windows may use (without panels and docks),
    /// in global coordinates.
    const Rect& visibleFrame() const { return mVisibleFrame; }
    /// Pixels per point.
    double backingScaleFactor() const { return mScale; }
    /// Bits per pixel; 0 when unknown.
    int depth() const { return mDepth; }

    /// Every screen, the first one holding the menu bar (the toolkit's
    /// primary screen); empty without a toolkit and without screens set.
    /// Each call brings the toolkit's screens up to date. The screens belong
    /// to the platform layer: a toolkit screen's object is kept for the
    /// process, a set screen until setScreens() is called again.
    static std::vector<Screen*> screens();
    /// The screen of the key window, else the first screen; null when none.
    static Screen* mainScreen();
    /// Replaces the toolkit's screens with these, taking them over (tests,
    /// headless use); an empty list goes back to the toolkit's. Screens set
    /// earlier are destroyed.
    static void setScreens(std::vector<std::unique_ptr<Screen>> screens);

    /// The screen whose frame holds the largest part of `rect`; null when
    /// none does (the first of equals wins).
    static Screen* screenForRect(const Rect& rect);

private:
    Rect mFrame;
    Rect mVisibleFrame;
    double mScale;
    int mDepth;
};

}  // namespace platform
