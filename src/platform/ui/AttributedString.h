// A text with display attributes applied to the whole of it: a font and a
// foreground colour, each optional (none means the default of whoever shows
// the text). Plain value; any thread.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

namespace platform {

/// A text with a font and a foreground colour applied to the whole of it;
/// either may be absent, leaving the default of whoever shows the text.
/// Plain value; any thread.
struct AttributedString {
    std::string string;                    ///< The text, UTF-8.
    std::optional<Font> font;              ///< The font; none for the shower's default.
    std::optional<Color> foregroundColor;  ///< The text colour; none for the shower's default.

    /// An empty text without attributes.
    AttributedString() = default;
    /// The UTF-8 `text` with the given font and colour, if any.
    explicit AttributedString(std::string text, std::optional<Font> f = std::nullopt,
                              std::optional<Color> color = std::nullopt)
        : string(std::move(text)), font(std::move(f)), foregroundColor(std::move(color)) {}

    /// Equal when text and both attributes are.
    friend bool operator==(const AttributedString&, const AttributedString&) = default;
};

}  // namespace platform
