// The workspace's bar views: toolbars, side-bar headers, handle bars,
// banners, footers, separators. Each colours itself when loaded
// (awakeFromNib), with the keyed theme off: from a slot of the theme
// manager, or from fixed values. The five side-bar bars also take their
// slot again, and redraw, whenever "WorkSpaceDidChangeTheme" is posted; they
// stop listening when destroyed. Main thread only.
#pragma once

#include "platform/controlset/BGHUDView.h"
#include "platform/ui/NotificationCenter.h"
#include "ui/MCThemeManager.h"
#include "ui/bars/MCHighLightingViews.h"

/// Copies the manager's current record of `slot` into `view` (a slot left
/// empty changes nothing).
void MCApplyThemeSlot(platform::BGHUDView& view, MCThemeSlot slot);

/// A bar coloured from a slot when loaded, after the platform's set-up when
/// `PlatformSetUpFirst`.
template <MCThemeSlot Slot, bool PlatformSetUpFirst = false>
class MCSlotBarView : public platform::BGHUDView {
public:
    using platform::BGHUDView::BGHUDView;

    /// The slot the bar takes its look from.
    static constexpr MCThemeSlot kSlot = Slot;

    /// Turns the keyed theme off and copies the slot's current record into
    /// the bar.
    void awakeFromNib() override {
        if (PlatformSetUpFirst) platform::BGHUDView::awakeFromNib();
        setUseTheme(false);
        MCApplyThemeSlot(*this, Slot);
    }
};

/// A slot bar that follows changes of look.
template <MCThemeSlot Slot>
class MCThemeFollowingBarView : public MCSlotBarView<Slot> {
public:
    using MCSlotBarView<Slot>::MCSlotBarView;
    /// Stops listening for changes of look.
    ~MCThemeFollowingBarView() override {
        platform::NotificationCenter::defaultCenter().removeObserver(this);
    }

    /// Takes the slot's look and starts listening for changes of look.
    void awakeFromNib() override {
        MCSlotBarView<Slot>::awakeFromNib();
        platform::NotificationCenter::defaultCenter().addObserver(
            this, kWorkSpaceDidChangeTheme, nullptr,
            [this](const platform::Notification& n) { workSpaceDidChangeTheme(n); });
    }

    /// Takes the slot's current record again and asks to be redrawn.
    void workSpaceDidChangeTheme(const platform::Notification&) {
        MCApplyThemeSlot(*this, Slot);
        this->setNeedsDisplay(true);
    }
};

// Bars that follow "WorkSpaceDidChangeTheme".
/// The side bar's header toolbar.
class MCSideBarHeaderToolbar : public MCThemeFollowingBarView<MCThemeSlot::sideBarToolBar> {
public:
    using MCThemeFollowingBarView::MCThemeFollowingBarView;
};

/// The side bar's toggle button.
class MCSideBarToggleButton : public MCThemeFollowingBarView<MCThemeSlot::sideBarToggleButton> {
public:
    using MCThemeFollowingBarView::MCThemeFollowingBarView;
};

/// The side bar's divider.
class MCSideBarHandleBar : public MCThemeFollowingBarView<MCThemeSlot::sideBarDivider> {
public:
    using MCThemeFollowingBarView::MCThemeFollowingBarView;
};

/// The background of the side bar's parameter panel.
class MCSideBarParameterPanelView
    : public MCThemeFollowingBarView<MCThemeSlot::paraPanelBackground> {
public:
    using MCThemeFollowingBarView::MCThemeFollowingBarView;
};

/// The divider of the side bar's parameter panel.
class MCSideBarParameterPanelViewHandle
    : public MCThemeFollowingBarView<MCThemeSlot::paraPanelDivider> {
public:
    using MCThemeFollowingBarView::MCThemeFollowingBarView;
};

// Bars that keep the look of their slot at load time; the last six after
// the platform's set-up.
/// A window's banner.
class MCBannerView : public MCSlotBarView<MCThemeSlot::banner> {
public:
    using MCSlotBarView::MCSlotBarView;
};

/// A panel's banner.
class MCBannerViewForPanel : public MCSlotBarView<MCThemeSlot::bannerForPanel> {
public:
    using MCSlotBarView::MCSlotBarView;
};

/// The bottom view's toolbar (the category toolbar's look).
class MCBottomViewToolbar : public MCSlotBarView<MCThemeSlot::categoryToolbar> {
public:
    using MCSlotBarView::MCSlotBarView;
};

/// The catalogue window's toolbar (the category toolbar's look).
class MCCatalogWindowToolbar : public MCSlotBarView<MCThemeSlot::categoryToolbar> {
public:
    using MCSlotBarView::MCSlotBarView;
};

/// The timeline window's toolbar (the category toolbar's look).
class MCTimelineWindowToolbar : public MCSlotBarView<MCThemeSlot::categoryToolbar> {
public:
    using MCSlotBarView::MCSlotBarView;
};

/// The media converter's second toolbar (the sub-category toolbar's look).
class MCMediaConverterWindowSubToolbar : public MCSlotBarView<MCThemeSlot::subCategoryToolbar> {
public:
    using MCSlotBarView::MCSlotBarView;
};

/// The media converter's toolbar.
class MCMediaConverterWindowToolbar : public MCSlotBarView<MCThemeSlot::mediaConverterToolbar> {
public:
    using MCSlotBarView::MCSlotBarView;
};

/// The toolbar of the catalogue's third-level category list.
class MCCatalogWindowSubSubCategoryListToolBar
    : public MCSlotBarView<MCThemeSlot::subSubCategoryToolBar, true> {
public:
    using MCSlotBarView::MCSlotBarView;
};

/// The toggle button of the catalogue's third-level category list.
class MCCatalogWindowSubSubCategoryListToolBarButton
    : public MCSlotBarView<MCThemeSlot::subSubCategoryToggleButton, true> {
public:
    using MCSlotBarView::MCSlotBarView;
};

/// The handle bar of the catalogue's third-level category list.
class MCCatalogWindowSubSubCategoryListHandleBar
    : public MCSlotBarView<MCThemeSlot::subSubCategoryHandleBar, true> {
public:
    using MCSlotBarView::MCSlotBarView;
};

/// The Snapleaf window's toolbar.
class MCSnapleafWindowToolbar : public MCSlotBarView<MCThemeSlot::snapleafToolbar> {
public:
    using MCSlotBarView::MCSlotBarView;
};

/// The toolbar of the Snapleaf window's list.
class MCSnapleafWindowListToolBar : public MCSlotBarView<MCThemeSlot::snapleafListToolBar, true> {
public:
    using MCSlotBarView::MCSlotBarView;
};

/// The toggle button of the Snapleaf window's list.
class MCSnapleafWindowListToolBarButton
    : public MCSlotBarView<MCThemeSlot::snapleafListToggleButton, true> {
public:
    using MCSlotBarView::MCSlotBarView;
};

/// The handle bar of the Snapleaf window's list.
class MCSnapleafWindowListHandleBar
    : public MCSlotBarView<MCThemeSlot::snapleafListHandleBar, true> {
public:
    using MCSlotBarView::MCSlotBarView;
};

// Bars with fixed looks, set when loaded with the keyed theme off (CW: a
// calibrated white, DW: a device white, with their alpha after a slash).
/// Clear fill, bottom border CW 0.5, applied like a slot (every other border
/// cleared).
class MCTimelineListToolbar : public platform::BGHUDView {
public:
    using platform::BGHUDView::BGHUDView;
    /// Sets the fixed look.
    void awakeFromNib() override;
};

/// Fills CW 0.11.
class MCCatalogWindowSubToolbar : public platform::BGHUDView {
public:
    using platform::BGHUDView::BGHUDView;
    /// Sets the fixed look.
    void awakeFromNib() override;
};

/// Fills DW 0, top border DW 83/255; never dimmed by a highlighting container.
class MCDialogFooterbar : public MCNonHighLightingViewBGHUD {
public:
    using MCNonHighLightingViewBGHUD::MCNonHighLightingViewBGHUD;
    /// Sets the fixed look.
    void awakeFromNib() override;
};

/// Fills CW 31/255, every border DW 65/255.
class MCTimelineToolbarTimeBackground : public platform::BGHUDView {
public:
    using platform::BGHUDView::BGHUDView;
    /// Sets the fixed look.
    void awakeFromNib() override;
};

/// A vertical groove: clear fills, left border CW 0 / 0.5, right CW 1 / 0.15.
class MCRenderingParametersDialogSeparator1 : public platform::BGHUDView {
public:
    using platform::BGHUDView::BGHUDView;
    /// Sets the fixed look.
    void awakeFromNib() override;
};

/// A horizontal groove: clear fills, top border CW 0 / 0.5, bottom CW 1 / 0.15.
class MCRenderingParametersDialogSeparator2 : public platform::BGHUDView {
public:
    using platform::BGHUDView::BGHUDView;
    /// Sets the fixed look.
    void awakeFromNib() override;
};

// The axis colours of the insertion dialog: red, green and blue fills.
/// The X axis's red fill.
class MCInsertionDialogAxisXView : public platform::BGHUDView {
public:
    using platform::BGHUDView::BGHUDView;
    /// Sets the fixed look.
    void awakeFromNib() override;
};

/// The Y axis's green fill.
class MCInsertionDialogAxisYView : public platform::BGHUDView {
public:
    using platform::BGHUDView::BGHUDView;
    /// Sets the fixed look.
    void awakeFromNib() override;
};

/// The Z axis's blue fill.
class MCInsertionDialogAxisZView : public platform::BGHUDView {
public:
    using platform::BGHUDView::BGHUDView;
    /// Sets the fixed look.
    void awakeFromNib() override;
};
