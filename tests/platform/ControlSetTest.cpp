// Our control set: the keyed theme registry, replacing base-theme methods for
// every theme object, the bar view's painting, the colour well and the
// theme key of text-field cells.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "UiToolkit.h"
#include "platform/controlset/BGHUDColorWell.h"
#include "platform/controlset/BGHUDTextFieldCell.h"
#include "platform/controlset/BGHUDView.h"
#include "platform/controlset/BGThemeManager.h"
#include "platform/ui/Control.h"

using platform::BGGradientTheme;
using platform::BGHUDView;
using platform::BGTheme;
using platform::BGThemeManager;
using platform::Color;
using platform::PixelImage;
using platform::Rect;

namespace {

// Builds an opaque grey pixel with all three colour channels at the given level; a device white of
// 0.2 is expected as level 51, since 0.2 × 255 = 51.
PixelImage::Pixel gray8(int level) {
    const auto v = static_cast<uint8_t>(level);
    return {v, v, v, 255};
}

// Within one step of 8-bit rounding.
::testing::AssertionResult near(PixelImage::Pixel got, PixelImage::Pixel want) {
    // The channels are promoted to int before subtracting, so a difference can be negative; the
    // two one-sided checks allow a gap of at most one either way, e.g. 50 against 51 passes and 49
    // does not.
    auto close = [](int a, int b) { return a - b <= 1 && b - a <= 1; };
    if (close(got.r, want.r) && close(got.g, want.g) && close(got.b, want.b) &&
        close(got.a, want.a))
        return ::testing::AssertionSuccess();
    // Each channel is cast to int so that the uint8_t values print as numbers rather than as
    // characters.
    return ::testing::AssertionFailure()
           << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << ", "
           << int(got.a) << "), want (" << int(want.r) << ", " << int(want.g) << ", " << int(want.b)
           << ", " << int(want.a) << ")";
}

// Reports flipped coordinates, so the gradient test can check that top and bottom come out the
// same in the rendered image in both orientations.
class FlippedHUDView : public BGHUDView {
public:
    using BGHUDView::BGHUDView;
    bool isFlipped() const override { return true; }
};

}  // namespace

TEST(BGThemeManagerTest, OneRegistryAnswersStoredThemesAndADefault) {
    // Four threads fetch the registry at the same time; each writes only its own slot, so the
    // vector needs no lock, and after the joins every pointer must equal the one the main thread
    // sees.
    std::vector<BGThemeManager*> seen(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &BGThemeManager::keyedManager(); });
    for (std::thread& t : threads)
        t.join();
    for (BGThemeManager* m : seen)
        EXPECT_EQ(m, &BGThemeManager::keyedManager());

    BGThemeManager& manager = BGThemeManager::keyedManager();
    auto theme = std::make_shared<BGTheme>();
    manager.setTheme(theme, "ControlSetTestTheme");
    EXPECT_EQ(manager.themeForKey("ControlSetTestTheme"), theme);
    EXPECT_TRUE(manager.hasThemeForKey("ControlSetTestTheme"));
    // An unknown key answers the default gradient theme, never null.
    ASSERT_NE(manager.themeForKey("NoSuchTheme"), nullptr);
    EXPECT_EQ(manager.themeForKey("NoSuchTheme"), manager.defaultTheme());
    EXPECT_NE(dynamic_cast<BGGradientTheme*>(manager.defaultTheme().get()), nullptr);
    // Storing null under a key removes the entry, as the next check shows.
    manager.setTheme(nullptr, "ControlSetTestTheme");
    EXPECT_FALSE(manager.hasThemeForKey("ControlSetTestTheme"));
}

TEST(BGThemeTest, ReplacedMethodsReachSubclassesThatDoNotOverrideThem) {
    // A method the tests alone replace, so as not to disturb other values.
    platform::BGThemeReplacements r;
    // The replacement receives the object it runs on and calls its virtual disabledAlphaValue, so
    // a subclass's alpha override still takes effect.
    r.placeholderTextColor = [](const BGTheme& t) {
        return Color::deviceWhite(0.25, t.disabledAlphaValue());
    };
    BGTheme::replaceMethods(r);

    struct Own : BGTheme {
        // Own overrides placeholderTextColor itself, and its own override wins over the
        // replacement.
        Color placeholderTextColor() const override { return Color::red(); }
        double disabledAlphaValue() const override { return 0.125; }
    };
    struct Inherits : BGGradientTheme {
        // Inherits overrides only the alpha, so its placeholder colour comes from the replacement
        // with alpha 0.5.
        double disabledAlphaValue() const override { return 0.5; }
    };
    EXPECT_EQ(Own().placeholderTextColor(), Color::red());
    // The replacement reads the most derived alpha of the object it runs on.
    EXPECT_EQ(Inherits().placeholderTextColor(), Color::deviceWhite(0.25, 0.5));
    BGTheme plain;
    // A plain BGTheme also runs the replacement, with its own alpha.
    EXPECT_EQ(plain.placeholderTextColor(), Color::deviceWhite(0.25, plain.disabledAlphaValue()));
}

TEST(BGHUDViewTest, PaintsItsFillAndBorderColours) {
    // The offscreen toolkit has to be set up before any view renders.
    ensureOffscreenToolkit();
    BGHUDView view(Rect(0, 0, 12, 10));
    // With the theme off, the view paints from its own colours and borders rather than from a
    // theme gradient.
    view.setUseTheme(false);
    // Equal first and second colours give a flat fill, grey level 51 in every row.
    view.setColor1(Color::deviceWhite(0.2));
    view.setColor2(Color::deviceWhite(0.2));
    view.setTopBorderColor(Color::deviceRGB(1, 0, 0));
    view.setBottomBorderColor(Color::deviceRGB(0, 1, 0));
    view.setRightBorderColor(Color::deviceRGB(0, 0, 1));
    // The asserted size shows one image pixel per point of the 12 by 10 frame.
    const PixelImage image = view.renderToImage();
    ASSERT_EQ(image.width, 12);
    ASSERT_EQ(image.height, 10);
    EXPECT_TRUE(near(image.pixelAt(5, 0), {255, 0, 0, 255}));   // top row
    EXPECT_TRUE(near(image.pixelAt(5, 9), {0, 255, 0, 255}));   // bottom row
    EXPECT_TRUE(near(image.pixelAt(11, 5), {0, 0, 255, 255}));  // right column
    // No left border was set, so the left column shows the fill.
    EXPECT_TRUE(near(image.pixelAt(0, 5), gray8(51)));          // no left border
    EXPECT_TRUE(near(image.pixelAt(5, 5), gray8(51)));          // flat fill
    // Row 1 already shows the fill, so the top border is one pixel thick.
    EXPECT_TRUE(near(image.pixelAt(5, 1), gray8(51)));

    // Clearing a border leaves the fill there.
    view.setTopBorderColor(std::nullopt);
    EXPECT_TRUE(near(view.renderToImage().pixelAt(5, 0), gray8(51)));
}

TEST(BGHUDViewTest, TwoFillColoursRunFromTopToBottom) {
    ensureOffscreenToolkit();
    // Both orientations must give the same image: the first colour at the top row, the second at
    // the bottom.
    for (const bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "flipped" : "unflipped");
        std::unique_ptr<BGHUDView> view = flipped
                                              ? std::make_unique<FlippedHUDView>(Rect(0, 0, 4, 64))
                                              : std::make_unique<BGHUDView>(Rect(0, 0, 4, 64));
        view->setUseTheme(false);
        view->setColor1(Color::calibratedWhite(1));
        view->setColor2(Color::calibratedWhite(0));
        // Only a bottom border is set; row 63 must be red whether or not the view is flipped.
        view->setBottomBorderColor(Color::deviceRGB(1, 0, 0));
        const PixelImage image = view->renderToImage();
        // Row 1 near white, row 61 near black, and row 20 lighter than row 40, so the gradient
        // runs from the first colour down to the second.
        EXPECT_GT(image.pixelAt(2, 1).r, 240);
        EXPECT_LT(image.pixelAt(2, 61).r, 15);
        EXPECT_GT(image.pixelAt(2, 20).r, image.pixelAt(2, 40).r);
        EXPECT_TRUE(
            near(image.pixelAt(2, 63), {255, 0, 0, 255}));  // bottom border, seen at the bottom
    }
}

TEST(BGHUDViewTest, ThemedViewFillsWithItsThemesNormalGradient) {
    ensureOffscreenToolkit();
    // A theme whose normal gradient is a flat blue, so the themed fill is easy to check.
    struct Solid : BGTheme {
        platform::OptionalGradient normalGradient() const override {
            return platform::Gradient::flat(Color::deviceRGB(0, 0, 1));
        }
    };
    // The theme is removed again at the end so that later lookups of this key get the default.
    BGThemeManager::keyedManager().setTheme(std::make_shared<Solid>(), "SolidTestTheme");
    BGHUDView view(Rect(0, 0, 6, 6));
    view.setThemeKey("SolidTestTheme");
    // setUseTheme(false) is not called here, so the theme's gradient paints and the red first
    // colour does not show.
    view.setColor1(Color::red());  // ignored while the theme is on
    EXPECT_TRUE(near(view.renderToImage().pixelAt(3, 3), {0, 0, 255, 255}));
    BGThemeManager::keyedManager().setTheme(nullptr, "SolidTestTheme");
}

TEST(BGHUDColorWellTest, ClickTogglesTheActiveWellAndThePanelFeedsIt) {
    struct Target : platform::Object, platform::ActionTarget {
        int actions = 0;
        // Counts the actions the well sends.
        void performAction(std::string_view, platform::Object*) override { ++actions; }
    } target;
    platform::BGHUDColorWell a(Rect(0, 0, 20, 20)), b(Rect(0, 0, 20, 20));
    a.setTarget(&target);
    a.setAction("colorChanged:");
    a.setColor(Color::red());
    // A click with a default event activates the well, shows the shared panel and loads the well's
    // colour into it.
    a.mouseDown({});
    EXPECT_TRUE(a.isActive());
    EXPECT_TRUE(platform::ColorPanel::shared().isVisible());
    EXPECT_EQ(platform::ColorPanel::shared().color(), Color::red());

    // Activating b deactivates a.
    b.mouseDown({});  // only one active well
    EXPECT_FALSE(a.isActive());
    EXPECT_TRUE(b.isActive());
    // A second click on the active well deactivates it.
    b.mouseDown({});
    EXPECT_FALSE(b.isActive());

    a.mouseDown({});
    // A colour chosen in the panel goes to the active well and sends its action; setColor at 166
    // sent none, so the count is one.
    platform::ColorPanel::shared().setColor(Color::green());
    EXPECT_EQ(a.color(), Color::green());
    EXPECT_EQ(target.actions, 1);

    a.setEnabled(false);
    a.mouseDown({});  // a disabled well ignores clicks
    EXPECT_TRUE(a.isActive());
    // Resets the shared panel and the active well so that later tests start from a clean state.
    a.deactivate();
    platform::ColorPanel::shared().orderOut();
}

TEST(BGHUDTextFieldCellTest, CellAnswersItsThemeKeyAndPlainCellsDoNot) {
    platform::TextField field;
    // A plain text field's cell does not implement ThemeKeyed.
    EXPECT_EQ(dynamic_cast<platform::ThemeKeyed*>(field.cell()), nullptr);
    // The field takes ownership of the new cell through the unique_ptr.
    field.setCell(std::make_unique<platform::BGHUDTextFieldCell>("KorvelThemeSearchBar"));
    auto* keyed = dynamic_cast<platform::ThemeKeyed*>(field.cell());
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(keyed->themeKey(), "KorvelThemeSearchBar");
}
