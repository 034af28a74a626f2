// The workspace bar looks: 33 named slots, each holding an MCTheme record,
// filled once when the one manager is made and changed only through the
// setters (or by changing a record in place). Code that changes a look posts
// kWorkSpaceDidChangeTheme afterwards, on the main thread; the manager never
// posts it. shared() may be called from any thread; everything else is used
// on the main thread.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

#include "ui/MCTheme.h"

/// Posted to the default notification centre after a change of look.
inline constexpr const char* kWorkSpaceDidChangeTheme = "WorkSpaceDidChangeTheme";

/// Every slot in declaration order: X(getter, setter).
#define MC_THEME_SLOTS(X)                                                        \
    X(banner, setBanner)                                                         \
    X(bannerForPanel, setBannerForPanel)                                         \
    X(inspector, setInspector)                                                   \
    X(previewToolBarTop, setPreviewToolBarTop)                                   \
    X(previewToolBarBottom, setPreviewToolBarBottom)                             \
    X(previewBackground, setPreviewBackground)                                   \
    X(sideBarToolBar, setSideBarToolBar)                                         \
    X(sideBarToggleButton, setSideBarToggleButton)                               \
    X(sideBarBackground, setSideBarBackground)                                   \
    X(sideBarDivider, setSideBarDivider)                                         \
    X(sideBarDividerTransparent, setSideBarDividerTransparent)                   \
    X(paraPanelDivider, setParaPanelDivider)                                     \
    X(paraPanelBackground, setParaPanelBackground)                               \
    X(bottomBarDivider, setBottomBarDivider)                                     \
    X(bottomBarBackground, setBottomBarBackground)                               \
    X(categoryToolbar, setCategoryToolbar)                                       \
    X(categoryBrowserBackground, setCategoryBrowserBackground)                   \
    X(subCategoryToolbar, setSubCategoryToolbar)                                 \
    X(subSubCategorySideBarBackground, setSubSubCategorySideBarBackground)       \
    X(subSubCategoryToolBar, setSubSubCategoryToolBar)                           \
    X(subSubCategoryToggleButton, setSubSubCategoryToggleButton)                 \
    X(subSubCategoryHandleBar, setSubSubCategoryHandleBar)                       \
    X(subSubCategoryHandleBarTransparent, setSubSubCategoryHandleBarTransparent) \
    X(snapleafToolbar, setSnapleafToolbar)                                       \
    X(snapleafSideBarBackground, setSnapleafSideBarBackground)                   \
    X(snapleafListToolBar, setSnapleafListToolBar)                               \
    X(snapleafListToggleButton, setSnapleafListToggleButton)                     \
    X(snapleafListHandleBar, setSnapleafListHandleBar)                           \
    X(snapleafListHandleBarTransparent, setSnapleafListHandleBarTransparent)     \
    X(timelineToolbar, setTimelineToolbar)                                       \
    X(dialogBackground, setDialogBackground)                                     \
    X(batchInspector, setBatchInspector)                                         \
    X(mediaConverterToolbar, setMediaConverterToolbar)

/// The workspace bar slots, in declaration order; each is named as its
/// getter.
enum class MCThemeSlot : size_t {
/// One enumerator per slot.
#define MC_THEME_SLOT_ENUM(getter, setter) getter,
    MC_THEME_SLOTS(MC_THEME_SLOT_ENUM)
#undef MC_THEME_SLOT_ENUM
};

/// The workspace bar looks: 33 named slots, each holding an MCTheme record,
/// filled once when the one manager is made and changed only through the
/// setters (or by changing a record in place). Whoever changes a look posts
/// kWorkSpaceDidChangeTheme afterwards, on the main thread; the manager never
/// posts it. shared() may be called from any thread; everything else is used
/// on the main thread. Each slot has a getter and a setter named as in
/// `MC_THEME_SLOTS`.
class MCThemeManager {
public:
    /// The number of slots.
    static constexpr size_t kSlotCount = 33;

    virtual ~MCThemeManager() = default;
    MCThemeManager(const MCThemeManager&) = delete;
    MCThemeManager& operator=(const MCThemeManager&) = delete;

    /// The one instance, made on the first call (exactly once, even when first
    /// called from several threads) as a T, and kept for the process. A later
    /// call with another T answers null when the instance is not a T.
    template <class T = MCThemeManager>
    static T* shared() {
        return dynamic_cast<T*>(sharedInstance([]() -> MCThemeManager* { return new T; }));
    }

/// A getter and a setter per slot.
#define MC_THEME_SLOT_ACCESSORS(getter, setter)         \
    const std::shared_ptr<MCTheme>& getter() const {    \
        return slot(MCThemeSlot::getter);               \
    }                                                   \
    void setter(std::shared_ptr<MCTheme> theme) {       \
        setSlot(MCThemeSlot::getter, std::move(theme)); \
    }
    MC_THEME_SLOTS(MC_THEME_SLOT_ACCESSORS)
#undef MC_THEME_SLOT_ACCESSORS

    /// The record of a slot, for tables of views and slots; the reference
    /// stays valid until the slot is set again.
    const std::shared_ptr<MCTheme>& slot(MCThemeSlot which) const {
        return mSlots[static_cast<size_t>(which)];
    }
    /// Replaces the record of a slot; posts nothing.
    void setSlot(MCThemeSlot which, std::shared_ptr<MCTheme> theme) {
        mSlots[static_cast<size_t>(which)] = std::move(theme);
    }
    /// The slot's property name ("banner", ...).
    static std::string_view slotName(MCThemeSlot which);

protected:
    /// Fills every slot with its creation value.
    MCThemeManager();

private:
    static MCThemeManager* sharedInstance(MCThemeManager* (*make)());
    std::array<std::shared_ptr<MCTheme>, kSlotCount> mSlots;
};
