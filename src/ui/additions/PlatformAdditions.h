// Small additions to the platform: the contents scale of layers, centring
// windows, the application's document controller (25 recent documents),
// comparing attributed strings, and waking a thread's run loop. Main thread
// only.
#pragma once

#include "platform/ui/AttributedString.h"
#include "platform/ui/DocumentController.h"

namespace platform {
class Layer;
class Window;
}  // namespace platform

/// Sets the layer's contents scale to `factor`; a factor of 0 or less (or
/// not a number) is replaced by the backing scale factor of the main window
/// (its screen's, else the main screen's), or without a main window by the
/// main screen's; without a main screen either, `factor` is used.
void updateContentsScale(platform::Layer& layer, double factor);

/// Only when there is a screen: moves the window to x = (V.width - F.width)
/// × 0.5, y = (V.height - F.height) × 0.6, with V the first screen's visible
/// frame and F the window's frame; its size stays. V's origin is not added.
void centerWindow(platform::Window& window);

/// The application's document controller: remembers 25 recent documents.
class MCDocumentController : public platform::DocumentController {
public:
    /// 25.
    unsigned long maximumRecentDocumentCount() const override { return 25; }
};

/// The plain texts compared as the platform compares strings (by UTF-16
/// units): -1, 0 or 1.
int compare(const platform::AttributedString& a, const platform::AttributedString& b);

/// Does nothing: performing it on a thread makes that thread's run loop run once.
void wakeUpThread();
