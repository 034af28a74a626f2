#include "ui/additions/Tooltips.h"

#include <algorithm>
#include <cctype>

#include "base/XCBaseApplication4.h"
#include "platform/UserDefaults.h"
#include "platform/UserFolders.h"
#include "ui/additions/LocalisedString.h"

std::string localisedToolTip(std::string_view text) {
    if (text.empty()) return std::string(text);
    if (!XCBaseApplication4::GetBaseApplicationInstance()) {
        platform::PlatformLog(
            "localisedToolTip called before XCBaseApplication4::SetApplicationInstance was called");
        return std::string(text);
    }
    std::string translated = localizedString(text);
    return translated.empty() ? std::string(text) : translated;
}

bool areToolTipsDisabledGlobally() {
    // A boolean as the user defaults hold it: one byte, 0 or 1; a text value
    // written by hand ("YES", "true", "1") counts as well.
    const platform::UserDefaults& defaults = platform::UserDefaults::standard();
    if (const std::optional<std::string> data = defaults.dataForKey(kDisableTooltipsGlobally))
        return data->size() == 1 && (*data)[0] != 0;
    if (std::optional<std::string> text = defaults.stringForKey(kDisableTooltipsGlobally)) {
        std::transform(text->begin(), text->end(), text->begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return *text == "yes" || *text == "true" || *text == "1";
    }
    return false;
}

std::optional<std::string> replacementToolTip(std::string_view text) {
    if (areToolTipsDisabledGlobally()) return std::nullopt;
    return localisedToolTip(text);
}
