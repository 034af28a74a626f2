// Measuring a text as the interface lays it out. Main thread only.
#pragma once

#include <string_view>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

/// The largest single-precision value: a text container without limits.
inline constexpr double kLargestTextContainerSide = 3.4028234663852886e38;

/// The size the text takes laid out with `font` in a container of `maxSize`
/// (no padding at the line ends); zero without a font.
platform::Size textSizeWithFont(std::string_view text, const platform::Font* font,
                                platform::Size maxSize);
/// The same in a container without limits.
platform::Size textSizeWithFont(std::string_view text, const platform::Font* font);
