#include "ui/additions/TextSize.h"

#include "platform/ui/TextLayout.h"

platform::Size textSizeWithFont(std::string_view text, const platform::Font* font,
                                platform::Size maxSize) {
    if (!font) return {};
    return platform::measureText(text, *font, maxSize);
}

platform::Size textSizeWithFont(std::string_view text, const platform::Font* font) {
    return textSizeWithFont(text, font, {kLargestTextContainerSide, kLargestTextContainerSide});
}
