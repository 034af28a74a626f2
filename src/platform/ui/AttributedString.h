// A text with display attributes applied to the whole of it: a font and a
// foreground colour, each optional (none means the default of whoever shows
// the text). Plain value; any thread.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

namespace platform {

struct AttributedString {
    std::string string;  // UTF-8
    std::optional<Font> font;
    std::optional<Color> foregroundColor;

    AttributedString() = default;
    explicit AttributedString(std::string text, std::optional<Font> f = std::nullopt,
                              std::optional<Color> color = std::nullopt)
        : string(std::move(text)), font(std::move(f)), foregroundColor(std::move(color)) {}

    friend bool operator==(const AttributedString&, const AttributedString&) = default;
};

}  // namespace platform
