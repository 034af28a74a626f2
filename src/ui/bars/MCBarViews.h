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

    static constexpr MCThemeSlot kSlot = Slot;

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
    ~MCThemeFollowingBarView() override {
        platform::NotificationCenter::defaultCenter().removeObserver(this);
    }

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

/// Bars that follow "WorkSpaceDidChangeTheme".
class MCSideBarHeaderToolbar : public MCThemeFollowingBarView<MCThemeSlot::sideBarToolBar> {
public:
    using MCThemeFollowingBarView::MCThemeFollowingBarView;
};

class MCSideBarToggleButton : public MCThemeFollowingBarView<MCThemeSlot::sideBarToggleButton> {
public:
    using MCThemeFollowingBarView::MCThemeFollowingBarView;
};

class MCSideBarHandleBar : public MCThemeFollowingBarView<MCThemeSlot::sideBarDivider> {
public:
    using MCThemeFollowingBarView::MCThemeFollowingBarView;
};

class MCSideBarParameterPanelView
    : public MCThemeFollowingBarView<MCThemeSlot::paraPanelBackground> {
public:
    using MCThemeFollowingBarView::MCThemeFollowingBarView;
};

class MCSideBarParameterPanelViewHandle
    : public MCThemeFollowingBarView<MCThemeSlot::paraPanelDivider> {
public:
    using MCThemeFollowingBarView::MCThemeFollowingBarView;
};

/// Bars that keep the look of their slot at load time; the last six after
/// the platform's set-up.
class MCBannerView : public MCSlotBarView<MCThemeSlot::banner> {
public:
    using MCSlotBarView::MCSlotBarView;
};

class MCBannerViewForPanel : public MCSlotBarView<MCThemeSlot::bannerForPanel> {
public:
    using MCSlotBarView::MCSlotBarView;
};

class MCBottomViewToolbar : public MCSlotBarView<MCThemeSlot::categoryToolbar> {
public:
    using MCSlotBarView::MCSlotBarView;
};

class MCCatalogWindowToolbar : public MCSlotBarView<MCThemeSlot::categoryToolbar> {
public:
    using MCSlotBarView::MCSlotBarView;
};

class MCTimelineWindowToolbar : public MCSlotBarView<MCThemeSlot::categoryToolbar> {
public:
    using MCSlotBarView::MCSlotBarView;
};

class MCMediaConverterWindowSubToolbar : public MCSlotBarView<MCThemeSlot::subCategoryToolbar> {
public:
    using MCSlotBarView::MCSlotBarView;
};

class MCMediaConverterWindowToolbar : public MCSlotBarView<MCThemeSlot::mediaConverterToolbar> {
public:
    using MCSlotBarView::MCSlotBarView;
};

class MCCatalogWindowSubSubCategoryListToolBar
    : public MCSlotBarView<MCThemeSlot::subSubCategoryToolBar, true> {
public:
    using MCSlotBarView::MCSlotBarView;
};

class MCCatalogWindowSubSubCategoryListToolBarButton
    : public MCSlotBarView<MCThemeSlot::subSubCategoryToggleButton, true> {
public:
    using MCSlotBarView::MCSlotBarView;
};

class MCCatalogWindowSubSubCategoryListHandleBar
    : public MCSlotBarView<MCThemeSlot::subSubCategoryHandleBar, true> {
public:
    using MCSlotBarView::MCSlotBarView;
};

class MCSnapleafWindowToolbar : public MCSlotBarView<MCThemeSlot::snapleafToolbar> {
public:
    using MCSlotBarView::MCSlotBarView;
};

class MCSnapleafWindowListToolBar : public MCSlotBarView<MCThemeSlot::snapleafListToolBar, true> {
public:
    using MCSlotBarView::MCSlotBarView;
};

class MCSnapleafWindowListToolBarButton
    : public MCSlotBarView<MCThemeSlot::snapleafListToggleButton, true> {
public:
    using MCSlotBarView::MCSlotBarView;
};

class MCSnapleafWindowListHandleBar
    : public MCSlotBarView<MCThemeSlot::snapleafListHandleBar, true> {
public:
    using MCSlotBarView::MCSlotBarView;
};

/// Bars with fixed looks.
/// Clear fill, bottom border CW 0.5, applied like a slot.
class MCTimelineListToolbar : public platform::BGHUDView {
public:
    using platform::BGHUDView::BGHUDView;
    void awakeFromNib() override;
};

/// Fills CW 0.11.
class MCCatalogWindowSubToolbar : public platform::BGHUDView {
public:
    using platform::BGHUDView::BGHUDView;
    void awakeFromNib() override;
};

/// Fills DW 0, top border DW 83/255; never dimmed by a highlighting container.
class MCDialogFooterbar : public MCNonHighLightingViewBGHUD {
public:
    using MCNonHighLightingViewBGHUD::MCNonHighLightingViewBGHUD;
    void awakeFromNib() override;
};

/// Fills CW 31/255, every border DW 65/255.
class MCTimelineToolbarTimeBackground : public platform::BGHUDView {
public:
    using platform::BGHUDView::BGHUDView;
    void awakeFromNib() override;
};

/// A vertical groove: clear fills, left border CW 0 / 0.5, right CW 1 / 0.15.
class MCRenderingParametersDialogSeparator1 : public platform::BGHUDView {
public:
    using platform::BGHUDView::BGHUDView;
    void awakeFromNib() override;
};

/// A horizontal groove: clear fills, top border CW 0 / 0.5, bottom CW 1 / 0.15.
class MCRenderingParametersDialogSeparator2 : public platform::BGHUDView {
public:
    using platform::BGHUDView::BGHUDView;
    void awakeFromNib() override;
};

/// The axis colours of the insertion dialog: red, green and blue fills.
class MCInsertionDialogAxisXView : public platform::BGHUDView {
public:
    using platform::BGHUDView::BGHUDView;
    void awakeFromNib() override;
};

class MCInsertionDialogAxisYView : public platform::BGHUDView {
public:
    using platform::BGHUDView::BGHUDView;
    void awakeFromNib() override;
};

class MCInsertionDialogAxisZView : public platform::BGHUDView {
public:
    using platform::BGHUDView::BGHUDView;
    void awakeFromNib() override;
};
