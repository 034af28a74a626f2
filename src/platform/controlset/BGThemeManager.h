// The control set's one process-wide registry of theme objects by key.
// Controls look their theme up by key; a key that holds none answers the
// default theme (a BGGradientTheme). Themes are shared with the caller.
// May be used from several threads; registration normally happens once,
// before the event loop.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/controlset/BGTheme.h"

namespace platform {

/// The process-wide registry of theme objects by key. A key that holds none
/// answers the default theme (a BGGradientTheme). Themes are shared with the
/// caller. Every call takes the registry's lock, so any thread may use it.
class BGThemeManager {
public:
    BGThemeManager(const BGThemeManager&) = delete;
    BGThemeManager& operator=(const BGThemeManager&) = delete;

    /// The registry; every caller gets the same one.
    static BGThemeManager& keyedManager();

    /// Stores `theme` under `key`, replacing what was there; null removes the key.
    void setTheme(std::shared_ptr<BGTheme> theme, std::string_view key);
    /// The theme stored under `key`, else the default theme; never null.
    std::shared_ptr<BGTheme> themeForKey(std::string_view key) const;
    /// Whether a theme is stored under `key`.
    bool hasThemeForKey(std::string_view key) const;
    /// The theme answered for keys that hold none; made with the registry.
    std::shared_ptr<BGTheme> defaultTheme() const;

private:
    BGThemeManager();
    mutable std::mutex mMutex;
    std::map<std::string, std::shared_ptr<BGTheme>, std::less<>> mThemes;
    std::shared_ptr<BGTheme> mDefault;
};

}  // namespace platform
