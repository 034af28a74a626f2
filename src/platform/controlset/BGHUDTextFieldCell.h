// The control set's text-field cell: a text-field cell that names the key of
// its theme. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/controlset/ThemeableView.h"
#include "platform/ui/TextField.h"

namespace platform {

class BGHUDTextFieldCell : public TextFieldCell, public ThemeKeyed {
public:
    explicit BGHUDTextFieldCell(std::string_view themeKey = {}) : mThemeKey(themeKey) {}

    std::string themeKey() const override { return mThemeKey; }
    void setThemeKey(std::string_view key) { mThemeKey = std::string(key); }

private:
    std::string mThemeKey;
};

}  // namespace platform
