// Translated and globally switchable tool tips. Tool tips set on
// views, menu items and matrix cells go through the application's
// replacement (installed by MCInstallInterfaceAdditions): nothing is set
// while the user default "kDisableTooltipsGlobally" is YES (read at every
// call), otherwise the translated text. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

/// User-defaults key of the global tool-tip switch (boolean, absent = NO).
inline constexpr const char* kDisableTooltipsGlobally = "kDisableTooltipsGlobally";

/// The translation of a tool tip: the text unchanged when it is empty or when
/// there is no application object yet (which is logged), else its
/// localizedString when not empty, else the text unchanged.
std::string localisedToolTip(std::string_view text);

/// Whether the user default "kDisableTooltipsGlobally" is YES.
bool areToolTipsDisabledGlobally();

/// What the tool-tip setters set for `text`: none while tool tips are
/// disabled globally, else localisedToolTip(text).
std::optional<std::string> replacementToolTip(std::string_view text);
