// The control set's text-field cell: a text-field cell that names the key of
// its theme. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/controlset/ThemeableView.h"
#include "platform/ui/TextField.h"

namespace platform {

/// A text-field cell that names the key of its theme in the keyed manager.
/// Main thread only.
class BGHUDTextFieldCell : public TextFieldCell, public ThemeKeyed {
public:
    /// A cell using the theme under `themeKey` (empty: the default theme).
    explicit BGHUDTextFieldCell(std::string_view themeKey = {}) : mThemeKey(themeKey) {}

    /// The key of the cell's theme; empty is the default theme.
    std::string themeKey() const override { return mThemeKey; }
    /// Sets the theme key; asks for no redraw.
    void setThemeKey(std::string_view key) { mThemeKey = std::string(key); }

private:
    std::string mThemeKey;
};

}  // namespace platform
