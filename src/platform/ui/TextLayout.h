// Measuring text with the toolkit's real fonts. Main thread only (fonts
// belong to the toolkit's GUI application).
#pragma once

#include <string_view>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace platform {

/// The size of the rectangle used by `utf8` laid out with `font` in a text
/// container of `maxSize`, without padding at the line ends, each side
/// rounded up to a whole point: lines wrap at word boundaries (anywhere inside
/// a word longer than a line) at the container's width, line feeds (LF, CR or
/// CR LF) start new lines, and only the lines that fit in the container's
/// height count. Zero for empty text, a container without room, or when no
/// toolkit GUI application exists. Container sides beyond a million points
/// count as a million. Main thread only.
Size measureText(std::string_view utf8, const Font& font, Size maxSize);

}  // namespace platform
