// Translated texts of the interface. Main thread only (the translation
// table is read without locking).
#pragma once

#include <string>
#include <string_view>

/// The translation of `text` (XCTranslationsMgr::GetText, the text itself
/// when untranslated) with every backslash followed by "n" turned into a
/// line feed.
std::string localizedString(std::string_view text);
