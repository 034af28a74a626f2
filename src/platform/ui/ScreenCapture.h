// What the window system shows: letting the toolkit deliver its pending work
// so that windows ordered front reach the screen, reading back screen pixels,
// and saving pixels as a PNG file. For screenshots of real windows (under a
// virtual X server in tests). Main thread only, with a toolkit.
#pragma once

#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/GraphicsContext.h"

namespace platform {

/// Runs the toolkit's events for about `seconds` (at most 10; at least one
/// round, even for 0 or less), sleeping briefly between rounds; nothing
/// without a toolkit.
void processEventsFor(double seconds);

/// The pixels shown in `rect` (global coordinates, origin at the bottom left
/// of the first screen), read from the primary screen; empty for an empty
/// rectangle, without a toolkit or a screen, or when the window system
/// cannot be read back.
PixelImage captureScreen(const Rect& rect);

class Window;
/// The toolkit window showing `window` (menu bar included) as its widgets
/// draw it, also on the offscreen platform; empty for a window never shown.
PixelImage captureWindow(const Window& window);

/// Writes `image` as a PNG file, beside `path` first and then renamed over it
/// (a link at `path` is replaced, not followed); false when it is empty, its
/// pixel count does not match its size, or it cannot be written, `path` then
/// left as it was.
[[nodiscard]] bool writePNG(const PixelImage& image, const std::string& path);

}  // namespace platform
