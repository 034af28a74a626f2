#include "ui/KorvelThemes.h"

#include <mutex>
#include <type_traits>

#include "platform/controlset/BGThemeManager.h"

using platform::BGGradientTheme;
using platform::BGTheme;
using platform::BGThemeReplacements;
using platform::Color;
using platform::Gradient;
using platform::OptionalGradient;
using platform::OptionalShadow;
using platform::Shadow;

namespace {

using M = ThemeMethod;
using OptionalColor = std::optional<Color>;

Color cw(double white, double alpha = 1.0) {
    return Color::calibratedWhite(white, alpha);
}
Color dw(double white, double alpha = 1.0) {
    return Color::deviceWhite(white, alpha);
}
ThemeValue flat(const Color& color) {
    return OptionalGradient(Gradient::flat(color));
}
ThemeValue gradient(const Color& from, const Color& to) {
    return OptionalGradient(Gradient(from, to));
}
ThemeValue disabled(const Color& color) {
    return DisabledColor{color};
}
const ThemeValue kNoGradient = OptionalGradient();
const ThemeValue kNoShadow = OptionalShadow();

// The theme's value of type T, or nothing when the value is of another kind.
template <class T>
std::optional<T> read(const ThemeValue& value, const BGTheme& theme) {
    if constexpr (std::is_same_v<T, Color>) {
        if (const auto* d = std::get_if<DisabledColor>(&value))
            return d->color.withAlpha(theme.disabledAlphaValue());
    }
    if (const T* v = std::get_if<T>(&value)) return *v;
    return std::nullopt;
}

template <class T>
bool fits(const ThemeValue& value) {
    if constexpr (std::is_same_v<T, Color>)
        if (std::holds_alternative<DisabledColor>(value)) return true;
    return std::holds_alternative<T>(value);
}

// The replacements that give the methods of `settings` their values.
BGThemeReplacements replacementsFrom(const std::vector<ThemeSetting>& settings) {
    BGThemeReplacements replacements;
    for (const ThemeSetting& s : settings) {
        if (!themeValueFits(s.method, s.value)) continue;
        switch (s.method) {
#define KORVEL_THEME_REPLACE(Type, name)                                                   \
    case M::name:                                                                          \
        replacements.name = [v = s.value](const BGTheme& t) { return *read<Type>(v, t); }; \
        break;
            BG_THEME_METHODS(KORVEL_THEME_REPLACE)
#undef KORVEL_THEME_REPLACE
            case M::count:
                break;
        }
    }
    return replacements;
}

KorvelSlotLook look(MCThemeSlot slot, OptionalColor fill, OptionalColor top = {},
                    OptionalColor bottom = {}, OptionalColor left = {}, OptionalColor right = {}) {
    return {slot, fill, fill, top, bottom, left, right};
}

KorvelThemeTable makeTable() {
    const Color orange = orangeHighlight();
    const Color orangeDevice = orangeHighlightDevice();
    const Color black = Color::black();
    const Color white = Color::white();
    const Color clear = Color::clear();
    const std::nullopt_t none = std::nullopt;
    using Base = KorvelThemeClass::Base;
    using S = MCThemeSlot;

    // The scrollers' look, which the toolkit's own scroll bars take too.
    const Gradient scrollerKnob(dw(0.5), dw(0.35));
    const Gradient scrollerTrack(dw(0.3), dw(0.45));
    const Color scrollerStroke = dw(1, 0.5);

    KorvelThemeTable table;
    table.gradientThemeValues = {
        {M::normalGradient, flat(clear)},
        {M::disabledNormalGradient, flat(clear)},
        {M::pushedGradient, flat(cw(1, 0.3333))},
        {M::highlightGradient, flat(cw(1, 0.3333))},
        {M::normalComplexGradient, flat(clear)},
        {M::disabledNormalComplexGradient, flat(clear)},
        {M::pushedComplexGradient, flat(cw(1, 0.3333))},
        {M::highlightComplexGradient, flat(orange)},
        // Gradients, despite their names.
        {M::knobColor, flat(Color::calibratedRGB(0.245, 0.253, 0.269))},
        {M::highlightKnobColor, flat(Color::calibratedRGB(0.445, 0.453, 0.469))},
        {M::disabledKnobColor, flat(Color::calibratedRGB(0.245, 0.253, 0.269))},
        {M::strokeColor, Color::deviceRGB(0.749, 0.761, 0.788)},
        {M::disabledStrokeColor, disabled(Color::deviceRGB(0.749, 0.761, 0.788))},
        {M::pushedStrokeColor, Color::deviceRGB(0.941, 0.941, 0.941)},
        {M::highlightStrokeColor, orange},
        {M::highlightTextColor, black},
        {M::alphaValue, 1.0},
        {M::disabledAlphaValue, 0.3},
    };
    table.baseThemeValues = {
        {M::scrollerAlphaValue, 1.0},
        {M::alphaValue, 1.0},
        {M::disabledAlphaValue, 0.7},
        {M::selectionHighlightActiveColor, Color::gray()},
        {M::selectionHighlightInActiveColor, Color::gray()},
        {M::scrollerKnobGradient, OptionalGradient(scrollerKnob)},
        {M::scrollerTrackGradient, OptionalGradient(scrollerTrack)},
        {M::scrollerStroke, scrollerStroke},
        {M::dropShadow, kNoShadow},
    };

    namespace K = KorvelThemeKey;
    table.classes = {
        {K::KorvelThemeProgressIndicator,
         Base::Theme,
         {{M::normalGradient, gradient(cw(0.4), cw(0.1))},
          {M::highlightGradient, gradient(cw(0.7), cw(0.4))},
          {M::progressTrackGradient, flat(cw(0.3333))},
          {M::strokeColor, clear}}},
        {K::KorvelThemeInspectorTitle,
         Base::GradientTheme,
         {{M::textColor, Color::calibratedRGB(0.5, 0.5, 0.5)},
          {M::disabledTextColor, disabled(Color::calibratedRGB(0.5, 0.5, 0.5))}}},
        {K::KorvelThemeHeliodonListCheckboxBlackColor, Base::Theme, {{M::textColor, black}}},
        {K::KorvelThemeLocationDialogEditButton,
         Base::GradientTheme,
         {{M::highlightTextColor, black}, {M::highlightGradient, flat(orange)}}},
        {K::KorvelThemeHighlightButtonLightBorder,
         Base::Theme,
         {{M::normalComplexGradient, flat(clear)},
          {M::disabledNormalComplexGradient, flat(cw(0, 0.1))},
          {M::pushedComplexGradient, flat(clear)},
          {M::highlightComplexGradient, flat(orange)},
          {M::strokeColor, cw(1, 0.3333)},
          {M::disabledStrokeColor, disabled(cw(0.3333))},
          {M::pushedStrokeColor, cw(1, 0.5)},
          {M::highlightStrokeColor, orange},
          {M::darkStrokeColor, clear},
          {M::disabledAlphaValue, 0.5}}},
        {K::KorvelThemeAutoWhiteBalanceButton, Base::GradientTheme, {{M::textColor, black}}},
        {K::KorvelThemeLightRegionButton,
         Base::Theme,
         {{M::normalComplexGradient, flat(cw(1, 0.1))},
          {M::pushedComplexGradient, flat(cw(1, 0.2))},
          {M::highlightComplexGradient, flat(orange)},
          {M::disabledNormalComplexGradient, flat(cw(0, 0.1))},
          {M::strokeColor, cw(0, 0.2)},
          {M::disabledStrokeColor, disabled(cw(0.3))},
          {M::pushedStrokeColor, cw(0, 0.2)},
          {M::highlightStrokeColor, orange},
          {M::darkStrokeColor, clear},
          {M::disabledAlphaValue, 0.5}}},
        {K::KorvelThemeTabView,
         Base::Theme,
         {{M::normalGradient, flat(dw(0.3))}, {M::highlightGradient, flat(orange)}}},
        {K::KorvelThemeTabViewItem,
         Base::Theme,
         {{M::highlightGradient, flat(orange)},
          {M::highlightTextColor, black},
          {M::dropShadow, OptionalShadow(Shadow(cw(0.9), {0, -1}, 0))}}},
        {K::KorvelThemeSearchBar,
         Base::Theme,
         {{M::textColor, white},
          {M::isOverrideFillColor, false},
          {M::textFillColor, clear},
          {M::strokeColor, cw(0.325)},
          {M::disabledStrokeColor, disabled(cw(0.325))},
          {M::selectionHighlightActiveColor, Color::darkGray()},
          {M::selectionTextActiveColor, white},
          {M::selectionHighlightInActiveColor, Color::darkGray()},
          {M::selectionTextInActiveColor, white},
          {M::placeholderTextColor, Color::gray()}}},
        {K::KorvelThemeRenderingParametersEnginePopup,
         Base::Theme,
         {{M::textColor, orange},
          {M::disabledTextColor, disabled(orangeDevice)},
          {M::selectionTextActiveColor, orange},
          {M::selectionTextInActiveColor, disabled(orangeDevice)}}},
        {K::ColorThemeForNormalStatus, Base::Theme, {{M::textColor, white}}},
        {K::ColorThemeForSucessStatus, Base::Theme, {{M::textColor, Color::green()}}},
        {K::ColorThemeForWarningStatus, Base::Theme, {{M::textColor, Color::orange()}}},
        {K::ColorThemeForErrorStatus, Base::Theme, {{M::textColor, Color::red()}}},
        {K::ColorThemeForPauseButton,
         Base::Theme,
         {{M::normalComplexGradient, gradient(dw(0.6), dw(0.45))},
          {M::pushedComplexGradient, gradient(dw(0.45), dw(0.6))},
          {M::highlightComplexGradient, flat(orange)},
          {M::disabledNormalComplexGradient, gradient(dw(0.45), dw(0.35))},
          {M::strokeColor, dw(0.3)},
          {M::disabledAlphaValue, 0.5},
          // The platform's default shadow.
          {M::dropShadow, OptionalShadow(Shadow())}}},
        {K::ColorThemeForNormalButton,
         Base::Theme,
         {{M::normalComplexGradient, flat(dw(0.2667))},
          {M::pushedComplexGradient, flat(dw(0.33))},
          {M::highlightComplexGradient, flat(dw(0.33))},
          {M::disabledNormalComplexGradient, flat(dw(0.33))},
          {M::strokeColor, dw(0.2)},
          {M::pushedStrokeColor, dw(0.2)},
          {M::highlightStrokeColor, dw(0.2)},
          {M::disabledStrokeColor, dw(0.5)},
          {M::disabledTextColor, dw(0.5)},
          {M::dropShadow, kNoShadow}}},
        // No fill at all: a control using it draws none.
        {K::ColorThemeForHighlightButton,
         Base::Theme,
         {{M::normalComplexGradient, kNoGradient},
          {M::pushedComplexGradient, kNoGradient},
          {M::highlightComplexGradient, kNoGradient},
          {M::disabledNormalComplexGradient, kNoGradient},
          {M::strokeColor, clear},
          {M::pushedStrokeColor, clear},
          {M::highlightStrokeColor, clear},
          {M::disabledStrokeColor, clear},
          {M::darkStrokeColor, clear},
          {M::dropShadow, kNoShadow}}},
        {K::ColorThemeForBackground,
         Base::Theme,
         {{M::normalGradient, flat(dw(0.1921))}, {M::strokeColor, clear}}},
    };

    // Fill, then the top, bottom, left and right borders that are set.
    table.slotLooks = {{
        look(S::banner, black, none, cw(0.31)),
        look(S::bannerForPanel, black, cw(0.31)),
        look(S::inspector, cw(0.204), none, cw(0.15)),
        look(S::previewToolBarTop, cw(0.443), none, cw(0.3333)),
        look(S::previewToolBarBottom, cw(0.443), cw(0.5)),
        look(S::previewBackground, cw(0.427)),
        look(S::sideBarToolBar, cw(0.443), none, cw(0.3333)),
        look(S::sideBarToggleButton, cw(0.427), none, cw(0.3333), none, cw(0.247)),
        look(S::sideBarBackground, cw(0.427)),
        look(S::sideBarDivider, cw(0.427), none, none, none, cw(0.247)),
        look(S::sideBarDividerTransparent, clear, none, none, none, cw(0.247)),
        look(S::paraPanelDivider, cw(0.427), cw(0.541), cw(0.247)),
        look(S::paraPanelBackground, cw(0.427)),
        look(S::bottomBarDivider, cw(0.294), cw(0.4), cw(0.15)),
        look(S::bottomBarBackground, cw(0.3)),
        look(S::categoryToolbar, black, cw(0.33)),
        look(S::categoryBrowserBackground, black),
        look(S::subCategoryToolbar, cw(0.11), none, cw(0)),
        look(S::subSubCategorySideBarBackground, cw(0.3)),
        look(S::subSubCategoryToolBar, cw(0.3), none, cw(0.15)),
        look(S::subSubCategoryToggleButton, cw(0.3), none, cw(0.15), none, cw(0.15)),
        look(S::subSubCategoryHandleBar, cw(0.3), none, none, none, cw(0.15)),
        look(S::subSubCategoryHandleBarTransparent, clear, none, none, none, cw(0.15)),
        look(S::snapleafToolbar, black, cw(0.33)),
        look(S::snapleafSideBarBackground, cw(0.3)),
        look(S::snapleafListToolBar, cw(0.3), none, cw(0.15)),
        look(S::snapleafListToggleButton, cw(0.3), none, cw(0.15), none, cw(0.15)),
        look(S::snapleafListHandleBar, cw(0.3), none, none, none, cw(0.15)),
        look(S::snapleafListHandleBarTransparent, clear, none, none, none, cw(0.15)),
        look(S::timelineToolbar, black, cw(0.5)),
        // The only slot whose two fill colours differ.
        {S::dialogBackground, cw(0.25), cw(0), none, cw(0.325), cw(0.325), cw(0.325)},
        look(S::batchInspector, cw(0.2)),
        look(S::mediaConverterToolbar, cw(0.11)),
    }};

    // The windows' own background (the content view's fill) behind every
    // dialog, chooser and menu the toolkit draws.
    platform::InterfacePalette& palette = table.palette;
    palette.window = cw(0.29);
    palette.windowText = white;
    palette.base = cw(0.2);
    palette.text = white;
    palette.button = cw(0.38);
    palette.buttonText = white;
    palette.highlight = Color::deviceRGB(0.22, 0.45, 0.8);
    palette.highlightedText = white;
    palette.disabledText = cw(0.6);
    palette.scrollerTrack = scrollerTrack;
    palette.scrollerKnob = scrollerKnob;
    palette.scrollerStroke = scrollerStroke;
    return table;
}

}  // namespace

Color orangeHighlight() {
    return Color::calibratedRGB(0.9804, 0.7059, 0.1961);
}
Color orangeHighlightDevice() {
    return Color::deviceRGB(0.9804, 0.7059, 0.1961);
}

bool themeValueFits(ThemeMethod method, const ThemeValue& value) {
    switch (method) {
#define KORVEL_THEME_FITS(Type, name) \
    case M::name:                     \
        return fits<Type>(value);
        BG_THEME_METHODS(KORVEL_THEME_FITS)
#undef KORVEL_THEME_FITS
        case M::count:
            break;
    }
    return false;
}

std::shared_ptr<MCTheme> KorvelSlotLook::makeRecord() const {
    std::shared_ptr<MCTheme> record = MCTheme::themeWithColor1(color1, color2);
    record->setTopBorderColor(top);
    record->setBottomBorderColor(bottom);
    record->setLeftBorderColor(left);
    record->setRightBorderColor(right);
    return record;
}

const KorvelThemeTable& korvelThemeTable() {
    static const KorvelThemeTable* table = new KorvelThemeTable(makeTable());
    return *table;
}

std::shared_ptr<KorvelTheme> KorvelTheme::make(std::string_view key) {
    for (const KorvelThemeClass& themeClass : korvelThemeTable().classes)
        if (themeClass.key == key) return std::make_shared<KorvelTheme>(themeClass);
    return nullptr;
}

KorvelTheme::KorvelTheme(const KorvelThemeClass& themeClass) : mClass(themeClass) {
    for (const ThemeSetting& s : mClass.settings)
        if (themeValueFits(s.method, s.value)) mValues[static_cast<size_t>(s.method)] = &s.value;
}

// The class's value when the table gives one, else its base theme's.
#define KORVEL_THEME_METHOD(Type, name)                                                       \
    Type KorvelTheme::name() const {                                                          \
        if (const ThemeValue* v = valueFor(M::name))                                          \
            if (std::optional<Type> value = read<Type>(*v, *this)) return *value;             \
        return mClass.base == KorvelThemeClass::Base::GradientTheme ? BGGradientTheme::name() \
                                                                    : BGTheme::name();        \
    }
BG_THEME_METHODS(KORVEL_THEME_METHOD)
#undef KORVEL_THEME_METHOD

void registerKorvelThemes() {
    static std::once_flag once;
    std::call_once(once, [] {
        const KorvelThemeTable& table = korvelThemeTable();
        BGGradientTheme::replaceMethods(replacementsFrom(table.gradientThemeValues));
        BGTheme::replaceMethods(replacementsFrom(table.baseThemeValues));
        platform::BGThemeManager& manager = platform::BGThemeManager::keyedManager();
        for (const KorvelThemeClass& themeClass : table.classes)
            manager.setTheme(std::make_shared<KorvelTheme>(themeClass), themeClass.key);
    });
}
