#include "platform/controlset/BGThemeManager.h"

namespace platform {

BGThemeManager::BGThemeManager() : mDefault(std::make_shared<BGGradientTheme>()) {}

BGThemeManager& BGThemeManager::keyedManager() {
    // Made once, even when first asked from several threads; kept for the process.
    static BGThemeManager* manager = new BGThemeManager;
    return *manager;
}

void BGThemeManager::setTheme(std::shared_ptr<BGTheme> theme, std::string_view key) {
    std::shared_ptr<BGTheme> previous;  // released outside the lock
    std::lock_guard<std::mutex> lock(mMutex);
    const auto it = mThemes.find(key);
    if (it != mThemes.end()) {
        previous = std::move(it->second);
        if (theme)
            it->second = std::move(theme);
        else
            mThemes.erase(it);
    } else if (theme) {
        mThemes.emplace(std::string(key), std::move(theme));
    }
}

std::shared_ptr<BGTheme> BGThemeManager::themeForKey(std::string_view key) const {
    std::lock_guard<std::mutex> lock(mMutex);
    const auto it = mThemes.find(key);
    return it != mThemes.end() ? it->second : mDefault;
}

bool BGThemeManager::hasThemeForKey(std::string_view key) const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mThemes.find(key) != mThemes.end();
}

std::shared_ptr<BGTheme> BGThemeManager::defaultTheme() const {
    return mDefault;
}

}  // namespace platform
