#include "ui/MCThemeManager.h"

#include <mutex>

#include "ui/KorvelThemes.h"

namespace {

constexpr std::string_view kSlotNames[] = {
#define MC_THEME_SLOT_NAME(getter, setter) #getter,
    MC_THEME_SLOTS(MC_THEME_SLOT_NAME)
#undef MC_THEME_SLOT_NAME
};
static_assert(std::size(kSlotNames) == MCThemeManager::kSlotCount);

}  // namespace

MCThemeManager::MCThemeManager() {
    for (const KorvelSlotLook& look : korvelThemeTable().slotLooks)
        setSlot(look.slot, look.makeRecord());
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
