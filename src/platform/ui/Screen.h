// A display: its frame and visible frame in the global coordinates (origin at
// the bottom left of the first screen, y up) and its backing scale factor.
// Screens are taken from the toolkit, or set by tests; a screen object stays
// the same object as long as its display exists. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform {

class Screen {
public:
    Screen(const Rect& frame, const Rect& visibleFrame, double backingScaleFactor = 1.0,
           int depth = 0)
        : mFrame(frame), mVisibleFrame(visibleFrame), mScale(backingScaleFactor), mDepth(depth) {}

    const Rect& frame() const { return mFrame; }
    const Rect& visibleFrame() const { return mVisibleFrame; }
    double backingScaleFactor() const { return mScale; }
    // Bits per pixel; 0 when unknown.
    int depth() const { return mDepth; }

    // Every screen, the first one holding the menu bar; empty without a
    // toolkit and without screens set.
    static std::vector<Screen*> screens();
    // The screen of the key window, else the first screen; null when none.
    static Screen* mainScreen();
    // Replaces the toolkit's screens with these (tests, headless use);
    // an empty list goes back to the toolkit's.
    static void setScreens(std::vector<std::unique_ptr<Screen>> screens);

    // The screen that holds the largest part of `rect`; null when none does.
    static Screen* screenForRect(const Rect& rect);

private:
    Rect mFrame;
    Rect mVisibleFrame;
    double mScale;
    int mDepth;
};

}  // namespace platform
