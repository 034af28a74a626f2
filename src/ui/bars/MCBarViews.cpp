#include "ui/bars/MCBarViews.h"

#include "ui/MCTheme.h"

using platform::Color;

void MCApplyThemeSlot(platform::BGHUDView& view, MCThemeSlot slot) {
    if (const std::shared_ptr<MCTheme>& theme = MCThemeManager::shared()->slot(slot))
        theme->applyToBGHUDView(&view);
}

namespace {

// Both fill colours.
void setFill(platform::BGHUDView& view, const Color& color) {
    view.setColor1(color);
    view.setColor2(color);
}

}  // namespace

void MCTimelineListToolbar::awakeFromNib() {
    setUseTheme(false);
    const std::shared_ptr<MCTheme> theme = MCTheme::themeWithColor(Color::clear());
    theme->setBottomBorderColor(Color::calibratedWhite(0.5));
    theme->applyToBGHUDView(this);
}

void MCCatalogWindowSubToolbar::awakeFromNib() {
    setUseTheme(false);
    setFill(*this, Color::calibratedWhite(0.11));
}

void MCDialogFooterbar::awakeFromNib() {
    setUseTheme(false);
    setFill(*this, Color::deviceWhite(0));
    setTopBorderColor(Color::deviceWhite(83.0 / 255.0));
}

void MCTimelineToolbarTimeBackground::awakeFromNib() {
    setUseTheme(false);
    setFill(*this, Color::calibratedWhite(31.0 / 255.0));
    const Color border = Color::deviceWhite(65.0 / 255.0);
    setTopBorderColor(border);
    setBottomBorderColor(border);
    setLeftBorderColor(border);
    setRightBorderColor(border);
}

void MCRenderingParametersDialogSeparator1::awakeFromNib() {
    setUseTheme(false);
    setFill(*this, Color::clear());
    setLeftBorderColor(Color::calibratedWhite(0, 0.5));
    setRightBorderColor(Color::calibratedWhite(1, 0.15));
}

void MCRenderingParametersDialogSeparator2::awakeFromNib() {
    setUseTheme(false);
    setFill(*this, Color::clear());
    setTopBorderColor(Color::calibratedWhite(0, 0.5));
    setBottomBorderColor(Color::calibratedWhite(1, 0.15));
}

void MCInsertionDialogAxisXView::awakeFromNib() {
    setUseTheme(false);
    setFill(*this, Color::deviceRGB(186.0 / 255.0, 48.0 / 255.0, 4.0 / 255.0));
}

void MCInsertionDialogAxisYView::awakeFromNib() {
    setUseTheme(false);
    setFill(*this, Color::deviceRGB(46.0 / 255.0, 156.0 / 255.0, 8.0 / 255.0));
}

void MCInsertionDialogAxisZView::awakeFromNib() {
    setUseTheme(false);
    setFill(*this, Color::deviceRGB(90.0 / 255.0, 110.0 / 255.0, 178.0 / 255.0));
}
