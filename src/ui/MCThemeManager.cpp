#include "ui/MCThemeManager.h"

#include <mutex>

using platform::Color;

namespace {

using OptionalColor = std::optional<Color>;

Color cw(double white) {
    return Color::calibratedWhite(white);
}

// A record with fill colours and the borders that are set.
std::shared_ptr<MCTheme> record(const Color& color1, const Color& color2, OptionalColor top,
                                OptionalColor bottom, OptionalColor left, OptionalColor right) {
    std::shared_ptr<MCTheme> theme = MCTheme::themeWithColor1(color1, color2);
    theme->setTopBorderColor(top);
    theme->setBottomBorderColor(bottom);
    theme->setLeftBorderColor(left);
    theme->setRightBorderColor(right);
    return theme;
}

std::shared_ptr<MCTheme> record(const Color& fill, OptionalColor top = {},
                                OptionalColor bottom = {}, OptionalColor left = {},
                                OptionalColor right = {}) {
    return record(fill, fill, top, bottom, left, right);
}

constexpr std::string_view kSlotNames[] = {
#define MC_THEME_SLOT_NAME(getter, setter) #getter,
    MC_THEME_SLOTS(MC_THEME_SLOT_NAME)
#undef MC_THEME_SLOT_NAME
};
static_assert(std::size(kSlotNames) == MCThemeManager::kSlotCount);

}  // namespace

MCThemeManager::MCThemeManager() {
    const Color black = Color::black();
    const Color clear = Color::clear();
    const std::nullopt_t none = std::nullopt;
    setBanner(record(black, none, cw(0.31)));
    setBannerForPanel(record(black, cw(0.31)));
    setInspector(record(cw(0.204), none, cw(0.15)));
    setPreviewToolBarTop(record(cw(0.443), none, cw(0.3333)));
    setPreviewToolBarBottom(record(cw(0.443), cw(0.5)));
    setPreviewBackground(record(cw(0.427)));
    setSideBarToolBar(record(cw(0.443), none, cw(0.3333)));
    setSideBarToggleButton(record(cw(0.427), none, cw(0.3333), none, cw(0.247)));
    setSideBarBackground(record(cw(0.427)));
    setSideBarDivider(record(cw(0.427), none, none, none, cw(0.247)));
    setSideBarDividerTransparent(record(clear, none, none, none, cw(0.247)));
    setParaPanelDivider(record(cw(0.427), cw(0.541), cw(0.247)));
    setParaPanelBackground(record(cw(0.427)));
    setBottomBarDivider(record(cw(0.294), cw(0.4), cw(0.15)));
    setBottomBarBackground(record(cw(0.3)));
    setCategoryToolbar(record(black, cw(0.33)));
    setCategoryBrowserBackground(record(black));
    setSubCategoryToolbar(record(cw(0.11), none, cw(0)));
    setSubSubCategorySideBarBackground(record(cw(0.3)));
    setSubSubCategoryToolBar(record(cw(0.3), none, cw(0.15)));
    setSubSubCategoryToggleButton(record(cw(0.3), none, cw(0.15), none, cw(0.15)));
    setSubSubCategoryHandleBar(record(cw(0.3), none, none, none, cw(0.15)));
    setSubSubCategoryHandleBarTransparent(record(clear, none, none, none, cw(0.15)));
    setSnapleafToolbar(record(black, cw(0.33)));
    setSnapleafSideBarBackground(record(cw(0.3)));
    setSnapleafListToolBar(record(cw(0.3), none, cw(0.15)));
    setSnapleafListToggleButton(record(cw(0.3), none, cw(0.15), none, cw(0.15)));
    setSnapleafListHandleBar(record(cw(0.3), none, none, none, cw(0.15)));
    setSnapleafListHandleBarTransparent(record(clear, none, none, none, cw(0.15)));
    setTimelineToolbar(record(black, cw(0.5)));
    setDialogBackground(record(cw(0.25), cw(0), none, cw(0.325), cw(0.325), cw(0.325)));
    setBatchInspector(record(cw(0.2)));
    setMediaConverterToolbar(record(cw(0.11)));
}

std::string_view MCThemeManager::slotName(MCThemeSlot which) {
    const auto i = static_cast<size_t>(which);
    return i < kSlotCount ? kSlotNames[i] : std::string_view();
}

MCThemeManager* MCThemeManager::sharedInstance(MCThemeManager* (*make)()) {
    static std::once_flag once;
    // Kept for the process; never destroyed.
    static MCThemeManager* instance = nullptr;
    std::call_once(once, [make] { instance = make(); });
    return instance;
}
