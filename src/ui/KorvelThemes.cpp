#include "ui/KorvelThemes.h"

#include <mutex>

using platform::BGGradientTheme;
using platform::BGTheme;
using platform::BGThemeReplacements;
using platform::Color;
using platform::Gradient;
using platform::OptionalGradient;
using platform::OptionalShadow;
using platform::Shadow;
using platform::Size;

namespace {

Color cw(double white, double alpha = 1.0) {
    return Color::calibratedWhite(white, alpha);
}
Color dw(double white, double alpha = 1.0) {
    return Color::deviceWhite(white, alpha);
}

// The replacements are in place as soon as this file is part of the program,
// as the platform applies categories when it loads the code.
const bool kOverridesInstalled = (installBaseThemeOverrides(), true);

}  // namespace

Color orangeHighlight() {
    return Color::calibratedRGB(0.9804, 0.7059, 0.1961);
}
Color orangeHighlightDevice() {
    return Color::deviceRGB(0.9804, 0.7059, 0.1961);
}

void installBaseThemeOverrides() {
    static std::once_flag once;
    std::call_once(once, [] {
        using T = const BGTheme&;
        const Gradient clearFlat = Gradient::flat(Color::clear());
        const Gradient whiteThird = Gradient::flat(cw(1, 0.3333));

        BGThemeReplacements gradient;
        gradient.normalGradient = [=](T) -> OptionalGradient { return clearFlat; };
        gradient.disabledNormalGradient = [=](T) -> OptionalGradient { return clearFlat; };
        gradient.pushedGradient = [=](T) -> OptionalGradient { return whiteThird; };
        gradient.highlightGradient = [=](T) -> OptionalGradient { return whiteThird; };
        gradient.normalComplexGradient = [=](T) -> OptionalGradient { return clearFlat; };
        gradient.disabledNormalComplexGradient = [=](T) -> OptionalGradient { return clearFlat; };
        gradient.pushedComplexGradient = [=](T) -> OptionalGradient { return whiteThird; };
        gradient.highlightComplexGradient = [](T) -> OptionalGradient {
            return Gradient::flat(orangeHighlight());
        };
        // A gradient, despite its name.
        gradient.knobColor = [](T) -> OptionalGradient {
            return Gradient::flat(Color::calibratedRGB(0.245, 0.253, 0.269));
        };
        gradient.highlightKnobColor = [](T) -> OptionalGradient {
            return Gradient::flat(Color::calibratedRGB(0.445, 0.453, 0.469));
        };
        gradient.disabledKnobColor = [](T) -> OptionalGradient {
            return Gradient::flat(Color::calibratedRGB(0.245, 0.253, 0.269));
        };
        gradient.strokeColor = [](T) { return Color::deviceRGB(0.749, 0.761, 0.788); };
        gradient.disabledStrokeColor = [](T theme) {
            return Color::deviceRGB(0.749, 0.761, 0.788, theme.disabledAlphaValue());
        };
        gradient.pushedStrokeColor = [](T) { return Color::deviceRGB(0.941, 0.941, 0.941); };
        gradient.highlightStrokeColor = [](T) { return orangeHighlight(); };
        gradient.highlightTextColor = [](T) { return Color::black(); };
        gradient.alphaValue = [](T) { return 1.0; };
        gradient.disabledAlphaValue = [](T) { return 0.3; };
        BGGradientTheme::replaceMethods(gradient);

        BGThemeReplacements base;
        base.scrollerAlphaValue = [](T) { return 1.0; };
        base.alphaValue = [](T) { return 1.0; };
        base.disabledAlphaValue = [](T) { return 0.7; };
        base.selectionHighlightActiveColor = [](T) { return Color::gray(); };
        base.selectionHighlightInActiveColor = [](T) { return Color::gray(); };
        base.scrollerKnobGradient = [](T) -> OptionalGradient {
            return Gradient(dw(0.5), dw(0.35));
        };
        base.scrollerTrackGradient = [](T) -> OptionalGradient {
            return Gradient(dw(0.3), dw(0.45));
        };
        base.scrollerStroke = [](T) { return dw(1, 0.5); };
        base.dropShadow = [](T) -> OptionalShadow { return std::nullopt; };
        BGTheme::replaceMethods(base);
    });
}

OptionalGradient KorvelThemeProgressIndicator::normalGradient() const {
    return Gradient(cw(0.4), cw(0.1));
}
OptionalGradient KorvelThemeProgressIndicator::highlightGradient() const {
    return Gradient(cw(0.7), cw(0.4));
}
OptionalGradient KorvelThemeProgressIndicator::progressTrackGradient() const {
    return Gradient::flat(cw(0.3333));
}
Color KorvelThemeProgressIndicator::strokeColor() const {
    return Color::clear();
}

Color KorvelThemeInspectorTitle::textColor() const {
    return Color::calibratedRGB(0.5, 0.5, 0.5);
}
Color KorvelThemeInspectorTitle::disabledTextColor() const {
    return Color::calibratedRGB(0.5, 0.5, 0.5, disabledAlphaValue());
}

Color KorvelThemeHeliodonListCheckboxBlackColor::textColor() const {
    return Color::black();
}

Color KorvelThemeLocationDialogEditButton::highlightTextColor() const {
    return Color::black();
}
OptionalGradient KorvelThemeLocationDialogEditButton::highlightGradient() const {
    return Gradient::flat(orangeHighlight());
}

OptionalGradient KorvelThemeHighlightButtonLightBorder::normalComplexGradient() const {
    return Gradient::flat(Color::clear());
}
OptionalGradient KorvelThemeHighlightButtonLightBorder::disabledNormalComplexGradient() const {
    return Gradient::flat(cw(0, 0.1));
}
OptionalGradient KorvelThemeHighlightButtonLightBorder::pushedComplexGradient() const {
    return Gradient::flat(Color::clear());
}
OptionalGradient KorvelThemeHighlightButtonLightBorder::highlightComplexGradient() const {
    return Gradient::flat(orangeHighlight());
}
Color KorvelThemeHighlightButtonLightBorder::strokeColor() const {
    return cw(1, 0.3333);
}
Color KorvelThemeHighlightButtonLightBorder::disabledStrokeColor() const {
    return cw(0.3333, disabledAlphaValue());
}
Color KorvelThemeHighlightButtonLightBorder::pushedStrokeColor() const {
    return cw(1, 0.5);
}
Color KorvelThemeHighlightButtonLightBorder::highlightStrokeColor() const {
    return orangeHighlight();
}
Color KorvelThemeHighlightButtonLightBorder::darkStrokeColor() const {
    return Color::clear();
}
double KorvelThemeHighlightButtonLightBorder::disabledAlphaValue() const {
    return 0.5;
}

Color KorvelThemeAutoWhiteBalanceButton::textColor() const {
    return Color::black();
}

OptionalGradient KorvelThemeLightRegionButton::normalComplexGradient() const {
    return Gradient::flat(cw(1, 0.1));
}
OptionalGradient KorvelThemeLightRegionButton::pushedComplexGradient() const {
    return Gradient::flat(cw(1, 0.2));
}
OptionalGradient KorvelThemeLightRegionButton::highlightComplexGradient() const {
    return Gradient::flat(orangeHighlight());
}
OptionalGradient KorvelThemeLightRegionButton::disabledNormalComplexGradient() const {
    return Gradient::flat(cw(0, 0.1));
}
Color KorvelThemeLightRegionButton::strokeColor() const {
    return cw(0, 0.2);
}
Color KorvelThemeLightRegionButton::disabledStrokeColor() const {
    return cw(0.3, disabledAlphaValue());
}
Color KorvelThemeLightRegionButton::pushedStrokeColor() const {
    return cw(0, 0.2);
}
Color KorvelThemeLightRegionButton::highlightStrokeColor() const {
    return orangeHighlight();
}
Color KorvelThemeLightRegionButton::darkStrokeColor() const {
    return Color::clear();
}
double KorvelThemeLightRegionButton::disabledAlphaValue() const {
    return 0.5;
}

OptionalGradient KorvelThemeTabView::normalGradient() const {
    return Gradient::flat(dw(0.3));
}
OptionalGradient KorvelThemeTabView::highlightGradient() const {
    return Gradient::flat(orangeHighlight());
}

OptionalGradient KorvelThemeTabViewItem::highlightGradient() const {
    return Gradient::flat(orangeHighlight());
}
Color KorvelThemeTabViewItem::highlightTextColor() const {
    return Color::black();
}
OptionalShadow KorvelThemeTabViewItem::dropShadow() const {
    return Shadow(cw(0.9), Size{0, -1}, 0);
}

Color KorvelThemeSearchBar::textColor() const {
    return Color::white();
}
bool KorvelThemeSearchBar::isOverrideFillColor() const {
    return false;
}
Color KorvelThemeSearchBar::textFillColor() const {
    return Color::clear();
}
Color KorvelThemeSearchBar::strokeColor() const {
    return cw(0.325);
}
Color KorvelThemeSearchBar::disabledStrokeColor() const {
    return cw(0.325, disabledAlphaValue());
}
Color KorvelThemeSearchBar::selectionHighlightActiveColor() const {
    return Color::darkGray();
}
Color KorvelThemeSearchBar::selectionTextActiveColor() const {
    return Color::white();
}
Color KorvelThemeSearchBar::selectionHighlightInActiveColor() const {
    return Color::darkGray();
}
Color KorvelThemeSearchBar::selectionTextInActiveColor() const {
    return Color::white();
}
Color KorvelThemeSearchBar::placeholderTextColor() const {
    return Color::gray();
}

Color KorvelThemeRenderingParametersEnginePopup::textColor() const {
    return orangeHighlight();
}
Color KorvelThemeRenderingParametersEnginePopup::disabledTextColor() const {
    return orangeHighlightDevice().withAlpha(disabledAlphaValue());
}
Color KorvelThemeRenderingParametersEnginePopup::selectionTextActiveColor() const {
    return orangeHighlight();
}
Color KorvelThemeRenderingParametersEnginePopup::selectionTextInActiveColor() const {
    return orangeHighlightDevice().withAlpha(disabledAlphaValue());
}

Color ColorThemeForNormalStatus::textColor() const {
    return Color::white();
}

Color ColorThemeForSucessStatus::textColor() const {
    return Color::green();
}

Color ColorThemeForWarningStatus::textColor() const {
    return Color::orange();
}

Color ColorThemeForErrorStatus::textColor() const {
    return Color::red();
}

OptionalGradient ColorThemeForPauseButton::normalComplexGradient() const {
    return Gradient(dw(0.6), dw(0.45));
}
OptionalGradient ColorThemeForPauseButton::pushedComplexGradient() const {
    return Gradient(dw(0.45), dw(0.6));
}
OptionalGradient ColorThemeForPauseButton::highlightComplexGradient() const {
    return Gradient::flat(orangeHighlight());
}
OptionalGradient ColorThemeForPauseButton::disabledNormalComplexGradient() const {
    return Gradient(dw(0.45), dw(0.35));
}
Color ColorThemeForPauseButton::strokeColor() const {
    return dw(0.3);
}
double ColorThemeForPauseButton::disabledAlphaValue() const {
    return 0.5;
}
OptionalShadow ColorThemeForPauseButton::dropShadow() const {
    return Shadow();
}

OptionalGradient ColorThemeForNormalButton::normalComplexGradient() const {
    return Gradient::flat(dw(0.2667));
}
OptionalGradient ColorThemeForNormalButton::pushedComplexGradient() const {
    return Gradient::flat(dw(0.33));
}
OptionalGradient ColorThemeForNormalButton::highlightComplexGradient() const {
    return Gradient::flat(dw(0.33));
}
OptionalGradient ColorThemeForNormalButton::disabledNormalComplexGradient() const {
    return Gradient::flat(dw(0.33));
}
Color ColorThemeForNormalButton::strokeColor() const {
    return dw(0.2);
}
Color ColorThemeForNormalButton::pushedStrokeColor() const {
    return dw(0.2);
}
Color ColorThemeForNormalButton::highlightStrokeColor() const {
    return dw(0.2);
}
Color ColorThemeForNormalButton::disabledStrokeColor() const {
    return dw(0.5);
}
Color ColorThemeForNormalButton::disabledTextColor() const {
    return dw(0.5);
}
OptionalShadow ColorThemeForNormalButton::dropShadow() const {
    return std::nullopt;
}

OptionalGradient ColorThemeForHighlightButton::normalComplexGradient() const {
    return std::nullopt;
}
OptionalGradient ColorThemeForHighlightButton::pushedComplexGradient() const {
    return std::nullopt;
}
OptionalGradient ColorThemeForHighlightButton::highlightComplexGradient() const {
    return std::nullopt;
}
OptionalGradient ColorThemeForHighlightButton::disabledNormalComplexGradient() const {
    return std::nullopt;
}
Color ColorThemeForHighlightButton::strokeColor() const {
    return Color::clear();
}
Color ColorThemeForHighlightButton::pushedStrokeColor() const {
    return Color::clear();
}
Color ColorThemeForHighlightButton::highlightStrokeColor() const {
    return Color::clear();
}
Color ColorThemeForHighlightButton::disabledStrokeColor() const {
    return Color::clear();
}
Color ColorThemeForHighlightButton::darkStrokeColor() const {
    return Color::clear();
}
OptionalShadow ColorThemeForHighlightButton::dropShadow() const {
    return std::nullopt;
}

OptionalGradient ColorThemeForBackground::normalGradient() const {
    return Gradient::flat(dw(0.1921));
}
Color ColorThemeForBackground::strokeColor() const {
    return Color::clear();
}

std::shared_ptr<BGTheme> makeKorvelTheme(std::string_view className) {
    if (className == KorvelThemeProgressIndicator::kThemeKey)
        return std::make_shared<KorvelThemeProgressIndicator>();
    if (className == KorvelThemeInspectorTitle::kThemeKey)
        return std::make_shared<KorvelThemeInspectorTitle>();
    if (className == KorvelThemeHeliodonListCheckboxBlackColor::kThemeKey)
        return std::make_shared<KorvelThemeHeliodonListCheckboxBlackColor>();
    if (className == KorvelThemeLocationDialogEditButton::kThemeKey)
        return std::make_shared<KorvelThemeLocationDialogEditButton>();
    if (className == KorvelThemeHighlightButtonLightBorder::kThemeKey)
        return std::make_shared<KorvelThemeHighlightButtonLightBorder>();
    if (className == KorvelThemeAutoWhiteBalanceButton::kThemeKey)
        return std::make_shared<KorvelThemeAutoWhiteBalanceButton>();
    if (className == KorvelThemeLightRegionButton::kThemeKey)
        return std::make_shared<KorvelThemeLightRegionButton>();
    if (className == KorvelThemeTabView::kThemeKey) return std::make_shared<KorvelThemeTabView>();
    if (className == KorvelThemeTabViewItem::kThemeKey)
        return std::make_shared<KorvelThemeTabViewItem>();
    if (className == KorvelThemeSearchBar::kThemeKey)
        return std::make_shared<KorvelThemeSearchBar>();
    if (className == KorvelThemeRenderingParametersEnginePopup::kThemeKey)
        return std::make_shared<KorvelThemeRenderingParametersEnginePopup>();
    if (className == ColorThemeForNormalStatus::kThemeKey)
        return std::make_shared<ColorThemeForNormalStatus>();
    if (className == ColorThemeForSucessStatus::kThemeKey)
        return std::make_shared<ColorThemeForSucessStatus>();
    if (className == ColorThemeForWarningStatus::kThemeKey)
        return std::make_shared<ColorThemeForWarningStatus>();
    if (className == ColorThemeForErrorStatus::kThemeKey)
        return std::make_shared<ColorThemeForErrorStatus>();
    if (className == ColorThemeForPauseButton::kThemeKey)
        return std::make_shared<ColorThemeForPauseButton>();
    if (className == ColorThemeForNormalButton::kThemeKey)
        return std::make_shared<ColorThemeForNormalButton>();
    if (className == ColorThemeForHighlightButton::kThemeKey)
        return std::make_shared<ColorThemeForHighlightButton>();
    if (className == ColorThemeForBackground::kThemeKey)
        return std::make_shared<ColorThemeForBackground>();
    return nullptr;
}
