// The family's look: the keyed theme classes and the replaced base-theme
// values, the workspace bar records and their slots, and applying a record to
// a view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "UiToolkit.h"
#include "platform/controlset/BGHUDView.h"
#include "platform/controlset/BGThemeManager.h"
#include "platform/ui/NotificationCenter.h"
#include "ui/KorvelThemes.h"
#include "ui/MCTheme.h"
#include "ui/MCThemeManager.h"

using platform::BGGradientTheme;
using platform::BGTheme;
using platform::Color;
using platform::Gradient;
using platform::OptionalGradient;
using platform::OptionalShadow;
using platform::Shadow;

namespace {

using Value = std::variant<OptionalGradient, Color, double, bool, OptionalShadow>;

Color cw(double w, double a = 1) {
    return Color::calibratedWhite(w, a);
}
Color dw(double w, double a = 1) {
    return Color::deviceWhite(w, a);
}
Value grad(Color from, Color to) {
    return OptionalGradient(Gradient(from, to));
}
Value flat(Color c) {
    return OptionalGradient(Gradient::flat(c));
}
Value noGradient() {
    return OptionalGradient();
}
Value noShadow() {
    return OptionalShadow();
}
const Color kOrange = Color::calibratedRGB(0.9804, 0.7059, 0.1961);
const Color kOrangeDevice = Color::deviceRGB(0.9804, 0.7059, 0.1961);

struct Case {
    const char* themeClass;
    const char* method;
    Value (*get)(const BGTheme&);
    Value expected;
};

#define GET(m) #m, [](const BGTheme& t) -> Value { return t.m(); }

// Each class's own values, then values it takes from the replaced base themes.
const Case kCases[] = {
    {"KorvelThemeProgressIndicator", GET(normalGradient), grad(cw(0.4), cw(0.1))},
    {"KorvelThemeProgressIndicator", GET(highlightGradient), grad(cw(0.7), cw(0.4))},
    {"KorvelThemeProgressIndicator", GET(progressTrackGradient), flat(cw(0.3333))},
    {"KorvelThemeProgressIndicator", GET(strokeColor), Color::clear()},
    {"KorvelThemeProgressIndicator", GET(scrollerKnobGradient), grad(dw(0.5), dw(0.35))},
    {"KorvelThemeInspectorTitle", GET(textColor), Color::calibratedRGB(0.5, 0.5, 0.5)},
    {"KorvelThemeInspectorTitle", GET(disabledTextColor), Color::calibratedRGB(0.5, 0.5, 0.5, 0.3)},
    {"KorvelThemeInspectorTitle", GET(normalGradient), flat(Color::clear())},
    {"KorvelThemeInspectorTitle", GET(disabledStrokeColor),
     Color::deviceRGB(0.749, 0.761, 0.788, 0.3)},
    {"KorvelThemeInspectorTitle", GET(scrollerTrackGradient), grad(dw(0.3), dw(0.45))},
    {"KorvelThemeHeliodonListCheckboxBlackColor", GET(textColor), Color::black()},
    {"KorvelThemeLocationDialogEditButton", GET(highlightTextColor), Color::black()},
    {"KorvelThemeLocationDialogEditButton", GET(highlightGradient), flat(kOrange)},
    {"KorvelThemeLocationDialogEditButton", GET(pushedGradient), flat(cw(1, 0.3333))},
    {"KorvelThemeHighlightButtonLightBorder", GET(normalComplexGradient), flat(Color::clear())},
    {"KorvelThemeHighlightButtonLightBorder", GET(disabledNormalComplexGradient), flat(cw(0, 0.1))},
    {"KorvelThemeHighlightButtonLightBorder", GET(pushedComplexGradient), flat(Color::clear())},
    {"KorvelThemeHighlightButtonLightBorder", GET(highlightComplexGradient), flat(kOrange)},
    {"KorvelThemeHighlightButtonLightBorder", GET(strokeColor), cw(1, 0.3333)},
    {"KorvelThemeHighlightButtonLightBorder", GET(disabledStrokeColor), cw(0.3333, 0.5)},
    {"KorvelThemeHighlightButtonLightBorder", GET(pushedStrokeColor), cw(1, 0.5)},
    {"KorvelThemeHighlightButtonLightBorder", GET(highlightStrokeColor), kOrange},
    {"KorvelThemeHighlightButtonLightBorder", GET(darkStrokeColor), Color::clear()},
    {"KorvelThemeHighlightButtonLightBorder", GET(disabledAlphaValue), 0.5},
    {"KorvelThemeAutoWhiteBalanceButton", GET(textColor), Color::black()},
    {"KorvelThemeAutoWhiteBalanceButton", GET(knobColor),
     flat(Color::calibratedRGB(0.245, 0.253, 0.269))},
    {"KorvelThemeLightRegionButton", GET(normalComplexGradient), flat(cw(1, 0.1))},
    {"KorvelThemeLightRegionButton", GET(pushedComplexGradient), flat(cw(1, 0.2))},
    {"KorvelThemeLightRegionButton", GET(highlightComplexGradient), flat(kOrange)},
    {"KorvelThemeLightRegionButton", GET(disabledNormalComplexGradient), flat(cw(0, 0.1))},
    {"KorvelThemeLightRegionButton", GET(strokeColor), cw(0, 0.2)},
    {"KorvelThemeLightRegionButton", GET(disabledStrokeColor), cw(0.3, 0.5)},
    {"KorvelThemeLightRegionButton", GET(pushedStrokeColor), cw(0, 0.2)},
    {"KorvelThemeLightRegionButton", GET(highlightStrokeColor), kOrange},
    {"KorvelThemeLightRegionButton", GET(darkStrokeColor), Color::clear()},
    {"KorvelThemeLightRegionButton", GET(disabledAlphaValue), 0.5},
    {"KorvelThemeTabView", GET(normalGradient), flat(dw(0.3))},
    {"KorvelThemeTabView", GET(highlightGradient), flat(kOrange)},
    {"KorvelThemeTabViewItem", GET(highlightGradient), flat(kOrange)},
    {"KorvelThemeTabViewItem", GET(highlightTextColor), Color::black()},
    {"KorvelThemeTabViewItem", GET(dropShadow), OptionalShadow(Shadow(cw(0.9), {0, -1}, 0))},
    {"KorvelThemeSearchBar", GET(textColor), Color::white()},
    {"KorvelThemeSearchBar", GET(isOverrideFillColor), false},
    {"KorvelThemeSearchBar", GET(textFillColor), Color::clear()},
    {"KorvelThemeSearchBar", GET(strokeColor), cw(0.325)},
    {"KorvelThemeSearchBar", GET(disabledStrokeColor), cw(0.325, 0.7)},
    {"KorvelThemeSearchBar", GET(selectionHighlightActiveColor), Color::darkGray()},
    {"KorvelThemeSearchBar", GET(selectionTextActiveColor), Color::white()},
    {"KorvelThemeSearchBar", GET(selectionHighlightInActiveColor), Color::darkGray()},
    {"KorvelThemeSearchBar", GET(selectionTextInActiveColor), Color::white()},
    {"KorvelThemeSearchBar", GET(placeholderTextColor), Color::gray()},
    {"KorvelThemeRenderingParametersEnginePopup", GET(textColor), kOrange},
    {"KorvelThemeRenderingParametersEnginePopup", GET(disabledTextColor),
     kOrangeDevice.withAlpha(0.7)},
    {"KorvelThemeRenderingParametersEnginePopup", GET(selectionTextActiveColor), kOrange},
    {"KorvelThemeRenderingParametersEnginePopup", GET(selectionTextInActiveColor),
     kOrangeDevice.withAlpha(0.7)},
    {"KorvelThemeRenderingParametersEnginePopup", GET(selectionHighlightActiveColor),
     Color::gray()},
    {"ColorThemeForNormalStatus", GET(textColor), Color::white()},
    {"ColorThemeForSucessStatus", GET(textColor), Color::green()},
    {"ColorThemeForWarningStatus", GET(textColor), Color::orange()},
    {"ColorThemeForErrorStatus", GET(textColor), Color::red()},
    {"ColorThemeForErrorStatus", GET(alphaValue), 1.0},
    {"ColorThemeForPauseButton", GET(normalComplexGradient), grad(dw(0.6), dw(0.45))},
    {"ColorThemeForPauseButton", GET(pushedComplexGradient), grad(dw(0.45), dw(0.6))},
    {"ColorThemeForPauseButton", GET(highlightComplexGradient), flat(kOrange)},
    {"ColorThemeForPauseButton", GET(disabledNormalComplexGradient), grad(dw(0.45), dw(0.35))},
    {"ColorThemeForPauseButton", GET(strokeColor), dw(0.3)},
    {"ColorThemeForPauseButton", GET(disabledAlphaValue), 0.5},
    {"ColorThemeForPauseButton", GET(dropShadow), OptionalShadow(Shadow())},
    {"ColorThemeForNormalButton", GET(normalComplexGradient), flat(dw(0.2667))},
    {"ColorThemeForNormalButton", GET(pushedComplexGradient), flat(dw(0.33))},
    {"ColorThemeForNormalButton", GET(highlightComplexGradient), flat(dw(0.33))},
    {"ColorThemeForNormalButton", GET(disabledNormalComplexGradient), flat(dw(0.33))},
    {"ColorThemeForNormalButton", GET(strokeColor), dw(0.2)},
    {"ColorThemeForNormalButton", GET(pushedStrokeColor), dw(0.2)},
    {"ColorThemeForNormalButton", GET(highlightStrokeColor), dw(0.2)},
    {"ColorThemeForNormalButton", GET(disabledStrokeColor), dw(0.5)},
    {"ColorThemeForNormalButton", GET(disabledTextColor), dw(0.5)},
    {"ColorThemeForNormalButton", GET(dropShadow), noShadow()},
    {"ColorThemeForHighlightButton", GET(normalComplexGradient), noGradient()},
    {"ColorThemeForHighlightButton", GET(pushedComplexGradient), noGradient()},
    {"ColorThemeForHighlightButton", GET(highlightComplexGradient), noGradient()},
    {"ColorThemeForHighlightButton", GET(disabledNormalComplexGradient), noGradient()},
    {"ColorThemeForHighlightButton", GET(strokeColor), Color::clear()},
    {"ColorThemeForHighlightButton", GET(pushedStrokeColor), Color::clear()},
    {"ColorThemeForHighlightButton", GET(highlightStrokeColor), Color::clear()},
    {"ColorThemeForHighlightButton", GET(disabledStrokeColor), Color::clear()},
    {"ColorThemeForHighlightButton", GET(darkStrokeColor), Color::clear()},
    {"ColorThemeForHighlightButton", GET(dropShadow), noShadow()},
    {"ColorThemeForBackground", GET(normalGradient), flat(dw(0.1921))},
    {"ColorThemeForBackground", GET(strokeColor), Color::clear()},
    {"ColorThemeForBackground", GET(disabledAlphaValue), 0.7},
};

#undef GET

}  // namespace

TEST(KorvelThemesTest, EveryClassAnswersItsValues) {
    registerKorvelThemes();
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.themeClass) + "." + c.method);
        const std::shared_ptr<BGTheme> theme = KorvelTheme::make(c.themeClass);
        ASSERT_NE(theme, nullptr);
        EXPECT_EQ(c.get(*theme), c.expected);
    }
    EXPECT_EQ(KorvelTheme::make("ColorThemeForSuccessStatus"),
              nullptr);  // the name keeps its spelling
}

TEST(KorvelThemesTest, TableHoldsEveryKeyOnceWithValuesOfTheMethodsKind) {
    const KorvelThemeTable& table = korvelThemeTable();
    const std::vector<std::string_view> keys = {
#define KEY(name) KorvelThemeKey::name,
        KORVEL_THEME_KEYS(KEY)
#undef KEY
    };
    ASSERT_EQ(table.classes.size(), keys.size());
    std::set<std::string_view> seen;
    for (size_t i = 0; i < keys.size(); ++i) {
        const KorvelThemeClass& themeClass = table.classes[i];
        SCOPED_TRACE(std::string(themeClass.key));
        EXPECT_EQ(themeClass.key, keys[i]);
        EXPECT_TRUE(seen.insert(themeClass.key).second);
        std::set<ThemeMethod> methods;
        for (const ThemeSetting& s : themeClass.settings) {
            EXPECT_TRUE(themeValueFits(s.method, s.value));
            EXPECT_TRUE(methods.insert(s.method).second);  // each method once
        }
    }
    for (const auto* values : {&table.gradientThemeValues, &table.baseThemeValues})
        for (const ThemeSetting& s : *values)
            EXPECT_TRUE(themeValueFits(s.method, s.value));

    // A value of another kind than the method's result is refused.
    EXPECT_FALSE(themeValueFits(ThemeMethod::textColor, OptionalGradient()));
    EXPECT_FALSE(themeValueFits(ThemeMethod::normalGradient, Color::red()));
    EXPECT_FALSE(themeValueFits(ThemeMethod::disabledAlphaValue, true));
    EXPECT_TRUE(themeValueFits(ThemeMethod::strokeColor, DisabledColor{Color::red()}));
}

TEST(KorvelThemesTest, ClassesKeepTheirBaseThemesValues) {
    registerKorvelThemes();
    // Built on the gradient theme: its values where the class changes nothing.
    const auto title = KorvelTheme::make(KorvelThemeKey::KorvelThemeInspectorTitle);
    EXPECT_EQ(title->base(), KorvelThemeClass::Base::GradientTheme);
    EXPECT_EQ(title->pushedComplexGradient(), BGGradientTheme().pushedComplexGradient());
    EXPECT_EQ(title->alphaValue(), 1.0);
    // Built on the base theme: the base theme's, not the gradient theme's.
    const auto status = KorvelTheme::make(KorvelThemeKey::ColorThemeForErrorStatus);
    EXPECT_EQ(status->base(), KorvelThemeClass::Base::Theme);
    EXPECT_EQ(status->normalGradient(), BGTheme().normalGradient());
    EXPECT_NE(status->normalGradient(), BGGradientTheme().normalGradient());
    EXPECT_EQ(status->highlightTextColor(), BGTheme().highlightTextColor());
}

// Linking the look changes nothing by itself: the control set keeps its own
// values and no key is registered until the one call, which registers every
// key and does so once. Checked in a new process of this program, so that no
// other test's call counts.
TEST(KorvelThemesTest, NothingIsInPlaceBeforeTheOneCall) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto& manager = platform::BGThemeManager::keyedManager();
            const double ownAlpha = BGTheme().alphaValue();
            const bool anyKey = manager.hasThemeForKey(KorvelThemeKey::ColorThemeForBackground) ||
                                manager.hasThemeForKey(KorvelThemeKey::KorvelThemeSearchBar);
            registerKorvelThemes();
            const std::shared_ptr<BGTheme> first =
                manager.themeForKey(KorvelThemeKey::ColorThemeForBackground);
            registerKorvelThemes();
            bool all = true;
            for (const KorvelThemeClass& c : korvelThemeTable().classes) {
                const auto* theme = dynamic_cast<KorvelTheme*>(manager.themeForKey(c.key).get());
                all = all && theme && theme->key() == c.key;
            }
            const bool same = manager.themeForKey(KorvelThemeKey::ColorThemeForBackground) == first;
            const bool ok =
                ownAlpha != 1.0 && !anyKey && BGTheme().alphaValue() == 1.0 && all && same;
            fprintf(stderr, ok ? "in place once\n" : "wrong\n");
            exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "in place once");
}

TEST(KorvelThemesTest, BaseThemesCarryTheFamilyValues) {
    registerKorvelThemes();
    const BGGradientTheme gradient;
    EXPECT_EQ(gradient.normalGradient(), Gradient::flat(Color::clear()));
    EXPECT_EQ(gradient.pushedGradient(), Gradient::flat(cw(1, 0.3333)));
    EXPECT_EQ(gradient.highlightComplexGradient(), Gradient::flat(kOrange));
    EXPECT_EQ(gradient.highlightKnobColor(),
              Gradient::flat(Color::calibratedRGB(0.445, 0.453, 0.469)));
    EXPECT_EQ(gradient.strokeColor(), Color::deviceRGB(0.749, 0.761, 0.788));
    EXPECT_EQ(gradient.pushedStrokeColor(), Color::deviceRGB(0.941, 0.941, 0.941));
    EXPECT_EQ(gradient.alphaValue(), 1.0);
    EXPECT_EQ(gradient.disabledAlphaValue(), 0.3);
    // Values the gradient theme takes from the base theme.
    EXPECT_EQ(gradient.scrollerStroke(), dw(1, 0.5));
    EXPECT_EQ(gradient.dropShadow(), std::nullopt);

    const BGTheme base;
    EXPECT_EQ(base.scrollerAlphaValue(), 1.0);
    EXPECT_EQ(base.alphaValue(), 1.0);
    EXPECT_EQ(base.disabledAlphaValue(), 0.7);
    EXPECT_EQ(base.selectionHighlightInActiveColor(), Color::gray());
    EXPECT_EQ(base.scrollerKnobGradient(), Gradient(dw(0.5), dw(0.35)));
    EXPECT_EQ(base.dropShadow(), std::nullopt);
}

TEST(KorvelThemesTest, DisabledColoursFollowTheMostDerivedAlpha) {
    // From the gradient base, the base theme, and the class's own override.
    registerKorvelThemes();
    namespace K = KorvelThemeKey;
    EXPECT_EQ(KorvelTheme::make(K::KorvelThemeInspectorTitle)->disabledTextColor().alphaComponent(),
              0.3);
    EXPECT_EQ(KorvelTheme::make(K::KorvelThemeSearchBar)->disabledStrokeColor().alphaComponent(),
              0.7);
    EXPECT_EQ(
        KorvelTheme::make(K::KorvelThemeLightRegionButton)->disabledStrokeColor().alphaComponent(),
        0.5);

    const KorvelThemeClass& searchBar = *std::find_if(
        korvelThemeTable().classes.begin(), korvelThemeTable().classes.end(),
        [](const KorvelThemeClass& c) { return c.key == KorvelThemeKey::KorvelThemeSearchBar; });
    struct Dimmer : KorvelTheme {
        using KorvelTheme::KorvelTheme;
        double disabledAlphaValue() const override { return 0.25; }
    };
    EXPECT_EQ(Dimmer(searchBar).disabledStrokeColor(), cw(0.325, 0.25));
}

TEST(KorvelThemesTest, BackgroundThemeIsFoundUnderItsClassName) {
    registerKorvelThemes();
    const std::shared_ptr<BGTheme> theme =
        platform::BGThemeManager::keyedManager().themeForKey("ColorThemeForBackground");
    const auto* background = dynamic_cast<KorvelTheme*>(theme.get());
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->key(), "ColorThemeForBackground");
    EXPECT_EQ(theme->normalGradient(), Gradient::flat(dw(0.1921)));
    EXPECT_EQ(theme->strokeColor(), Color::clear());
}

namespace {

// Accepts only the two fill colours.
struct FillOnly : platform::Object, platform::FillColorsSettable {
    std::optional<Color> c1 = Color::red(), c2 = Color::red();
    void setColor1(const std::optional<Color>& c) override { c1 = c; }
    void setColor2(const std::optional<Color>& c) override { c2 = c; }
};

}  // namespace

TEST(MCThemeTest, NewRecordsHaveBlackFillsAndNothingElse) {
    const MCTheme plain;
    EXPECT_EQ(plain.color1(), Color::black());
    EXPECT_EQ(plain.color2(), Color::black());
    EXPECT_EQ(plain.topBorderColor(), std::nullopt);
    EXPECT_EQ(plain.shadow(), std::nullopt);

    const auto none = MCTheme::themeWithColor(std::nullopt);
    EXPECT_EQ(none->color1(), std::nullopt);
    EXPECT_EQ(none->color2(), std::nullopt);
    const auto two = MCTheme::themeWithColor1(cw(0.25), cw(0));
    EXPECT_EQ(two->color1(), cw(0.25));
    EXPECT_EQ(two->color2(), cw(0));
    EXPECT_EQ(two->rightBorderColor(), std::nullopt);
}

TEST(MCThemeTest, ApplyingCopiesWhatTheViewAcceptsAndClearsEmptyValues) {
    MCThemeManager& manager = *MCThemeManager::shared();
    platform::BGHUDView view;
    manager.sideBarToggleButton()->applyToBGHUDView(&view);
    EXPECT_EQ(view.color1(), cw(0.427));
    EXPECT_EQ(view.bottomBorderColor(), cw(0.3333));
    EXPECT_EQ(view.rightBorderColor(), cw(0.247));

    // The divider has no bottom border: applying it clears the one set before.
    view.setShadow(Shadow());
    manager.sideBarDivider()->applyToBGHUDView(&view);
    EXPECT_EQ(view.bottomBorderColor(), std::nullopt);
    EXPECT_EQ(view.rightBorderColor(), cw(0.247));
    EXPECT_EQ(view.shadow(), std::nullopt);

    FillOnly fillOnly;
    manager.dialogBackground()->applyToBGHUDView(&fillOnly);
    EXPECT_EQ(fillOnly.c1, cw(0.25));
    EXPECT_EQ(fillOnly.c2, cw(0));

    platform::Object nothing;  // accepts none of the setters
    manager.banner()->applyToBGHUDView(&nothing);
    manager.banner()->applyToBGHUDView(nullptr);
}

namespace {

struct Slot {
    MCThemeSlot slot;
    Color color1, color2;
    std::optional<Color> top, bottom, left, right;
};

const Color kBlack = Color::black();
const Color kClear = Color::clear();
constexpr auto no = std::nullopt;

const Slot kSlots[] = {
    {MCThemeSlot::banner, kBlack, kBlack, no, cw(0.31), no, no},
    {MCThemeSlot::bannerForPanel, kBlack, kBlack, cw(0.31), no, no, no},
    {MCThemeSlot::inspector, cw(0.204), cw(0.204), no, cw(0.15), no, no},
    {MCThemeSlot::previewToolBarTop, cw(0.443), cw(0.443), no, cw(0.3333), no, no},
    {MCThemeSlot::previewToolBarBottom, cw(0.443), cw(0.443), cw(0.5), no, no, no},
    {MCThemeSlot::previewBackground, cw(0.427), cw(0.427), no, no, no, no},
    {MCThemeSlot::sideBarToolBar, cw(0.443), cw(0.443), no, cw(0.3333), no, no},
    {MCThemeSlot::sideBarToggleButton, cw(0.427), cw(0.427), no, cw(0.3333), no, cw(0.247)},
    {MCThemeSlot::sideBarBackground, cw(0.427), cw(0.427), no, no, no, no},
    {MCThemeSlot::sideBarDivider, cw(0.427), cw(0.427), no, no, no, cw(0.247)},
    {MCThemeSlot::sideBarDividerTransparent, kClear, kClear, no, no, no, cw(0.247)},
    {MCThemeSlot::paraPanelDivider, cw(0.427), cw(0.427), cw(0.541), cw(0.247), no, no},
    {MCThemeSlot::paraPanelBackground, cw(0.427), cw(0.427), no, no, no, no},
    {MCThemeSlot::bottomBarDivider, cw(0.294), cw(0.294), cw(0.4), cw(0.15), no, no},
    {MCThemeSlot::bottomBarBackground, cw(0.3), cw(0.3), no, no, no, no},
    {MCThemeSlot::categoryToolbar, kBlack, kBlack, cw(0.33), no, no, no},
    {MCThemeSlot::categoryBrowserBackground, kBlack, kBlack, no, no, no, no},
    {MCThemeSlot::subCategoryToolbar, cw(0.11), cw(0.11), no, cw(0), no, no},
    {MCThemeSlot::subSubCategorySideBarBackground, cw(0.3), cw(0.3), no, no, no, no},
    {MCThemeSlot::subSubCategoryToolBar, cw(0.3), cw(0.3), no, cw(0.15), no, no},
    {MCThemeSlot::subSubCategoryToggleButton, cw(0.3), cw(0.3), no, cw(0.15), no, cw(0.15)},
    {MCThemeSlot::subSubCategoryHandleBar, cw(0.3), cw(0.3), no, no, no, cw(0.15)},
    {MCThemeSlot::subSubCategoryHandleBarTransparent, kClear, kClear, no, no, no, cw(0.15)},
    {MCThemeSlot::snapleafToolbar, kBlack, kBlack, cw(0.33), no, no, no},
    {MCThemeSlot::snapleafSideBarBackground, cw(0.3), cw(0.3), no, no, no, no},
    {MCThemeSlot::snapleafListToolBar, cw(0.3), cw(0.3), no, cw(0.15), no, no},
    {MCThemeSlot::snapleafListToggleButton, cw(0.3), cw(0.3), no, cw(0.15), no, cw(0.15)},
    {MCThemeSlot::snapleafListHandleBar, cw(0.3), cw(0.3), no, no, no, cw(0.15)},
    {MCThemeSlot::snapleafListHandleBarTransparent, kClear, kClear, no, no, no, cw(0.15)},
    {MCThemeSlot::timelineToolbar, kBlack, kBlack, cw(0.5), no, no, no},
    {MCThemeSlot::dialogBackground, cw(0.25), cw(0), no, cw(0.325), cw(0.325), cw(0.325)},
    {MCThemeSlot::batchInspector, cw(0.2), cw(0.2), no, no, no, no},
    {MCThemeSlot::mediaConverterToolbar, cw(0.11), cw(0.11), no, no, no, no},
};

// A manager of its own, so that other tests' changes to the shared one do not matter.
struct FreshManager : MCThemeManager {};

}  // namespace

TEST(MCThemeManagerTest, SlotsHoldTheirCreationValues) {
    ASSERT_EQ(std::size(kSlots), MCThemeManager::kSlotCount);
    const FreshManager manager;
    std::set<const MCTheme*> distinct;
    for (const Slot& s : kSlots) {
        SCOPED_TRACE(std::string(MCThemeManager::slotName(s.slot)));
        const std::shared_ptr<MCTheme>& t = manager.slot(s.slot);
        ASSERT_NE(t, nullptr);
        distinct.insert(t.get());
        EXPECT_EQ(t->color1(), s.color1);
        EXPECT_EQ(t->color2(), s.color2);
        EXPECT_EQ(t->topBorderColor(), s.top);
        EXPECT_EQ(t->bottomBorderColor(), s.bottom);
        EXPECT_EQ(t->leftBorderColor(), s.left);
        EXPECT_EQ(t->rightBorderColor(), s.right);
        EXPECT_EQ(t->shadow(), std::nullopt);
    }
    EXPECT_EQ(distinct.size(), MCThemeManager::kSlotCount);  // one record per slot
    EXPECT_EQ(MCThemeManager::slotName(MCThemeSlot::mediaConverterToolbar),
              "mediaConverterToolbar");
    EXPECT_EQ(manager.banner(), manager.slot(MCThemeSlot::banner));
}

TEST(MCThemeManagerTest, SharedIsMadeOnceEvenFromSeveralThreads) {
    std::vector<MCThemeManager*> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = MCThemeManager::shared(); });
    for (std::thread& t : threads)
        t.join();
    ASSERT_NE(seen[0], nullptr);
    for (MCThemeManager* m : seen)
        EXPECT_EQ(m, seen[0]);
    EXPECT_EQ(MCThemeManager::shared(), seen[0]);
    // The instance is a plain manager, not the test's subclass.
    EXPECT_EQ(MCThemeManager::shared<FreshManager>(), nullptr);
}

TEST(MCThemeManagerTest, ChangedSlotsReachViewsThatReapplyOnTheNotification) {
    FreshManager manager;
    platform::BGHUDView bar;
    manager.sideBarToolBar()->applyToBGHUDView(&bar);
    int token = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        &token, kWorkSpaceDidChangeTheme, nullptr, [&](const platform::Notification&) {
            manager.sideBarToolBar()->applyToBGHUDView(&bar);
            bar.setNeedsDisplay(true);
        });

    // A record changed in place, then one replaced.
    manager.sideBarToolBar()->setColor1(Color::red());
    EXPECT_EQ(bar.color1(), cw(0.443));  // nothing until the notification
    platform::NotificationCenter::defaultCenter().postNotification(kWorkSpaceDidChangeTheme,
                                                                   nullptr);
    EXPECT_EQ(bar.color1(), Color::red());
    manager.setSideBarToolBar(MCTheme::themeWithColor(Color::green()));
    platform::NotificationCenter::defaultCenter().postNotification(kWorkSpaceDidChangeTheme,
                                                                   nullptr);
    platform::NotificationCenter::defaultCenter().removeObserver(&token);
    EXPECT_EQ(bar.color2(), Color::green());
    EXPECT_EQ(bar.bottomBorderColor(), std::nullopt);
}
