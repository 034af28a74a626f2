// The workspace bars: the look each takes when loaded, the five that follow
// a change of look, the containers that dim their subviews until pointed at,
// and the rendering progress views.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UiToolkit.h"
#include "platform/ui/Application.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/Window.h"
#include "ui/MCThemeManager.h"
#include "ui/bars/MCBarViews.h"
#include "ui/bars/MCHighLightingViews.h"
#include "ui/bars/MCRenderProgressViews.h"

using platform::BGHUDView;
using platform::Color;
using platform::PixelImage;
using platform::Rect;
using platform::Shadow;
using platform::View;

namespace {

using OptionalColor = std::optional<Color>;

Color cw(double w, double a = 1) {
    return Color::calibratedWhite(w, a);
}

// What a bar shows once loaded. `kept` stands for a value the bar had
// before loading and leaves alone.
const Color kept = Color::red();
const Shadow kBefore(Color::green(), {2, -2}, 3);

struct Look {
    OptionalColor color1, color2, top, bottom, left, right;
    bool shadowKept = false;
};

Look fill(OptionalColor c, OptionalColor top = {}, OptionalColor bottom = {},
          OptionalColor left = {}, OptionalColor right = {}) {
    return Look{c, c, top, bottom, left, right, false};
}

Look fixedFill(Color c) {
    return Look{c, c, kept, kept, kept, kept, true};
}

struct BarCase {
    const char* name;
    std::function<std::shared_ptr<BGHUDView>()> make;
    Look look;
};

template <class T>
std::function<std::shared_ptr<BGHUDView>()> maker() {
    return [] { return std::make_shared<T>(Rect(0, 0, 100, 20)); };
}

#define BAR(T, look)           \
    BarCase {                  \
#T, maker < T>(), look \
    }

const Color kBlack = Color::black();
const Color kClear = Color::clear();

std::vector<BarCase> barCases() {
    return {
        BAR(MCSideBarHeaderToolbar, fill(cw(0.443), {}, cw(0.3333))),
        BAR(MCSideBarToggleButton, fill(cw(0.427), {}, cw(0.3333), {}, cw(0.247))),
        BAR(MCSideBarHandleBar, fill(cw(0.427), {}, {}, {}, cw(0.247))),
        BAR(MCSideBarParameterPanelView, fill(cw(0.427))),
        BAR(MCSideBarParameterPanelViewHandle, fill(cw(0.427), cw(0.541), cw(0.247))),
        BAR(MCBannerView, fill(kBlack, {}, cw(0.31))),
        BAR(MCBannerViewForPanel, fill(kBlack, cw(0.31))),
        BAR(MCBottomViewToolbar, fill(kBlack, cw(0.33))),
        BAR(MCCatalogWindowToolbar, fill(kBlack, cw(0.33))),
        BAR(MCTimelineWindowToolbar, fill(kBlack, cw(0.33))),
        BAR(MCMediaConverterWindowSubToolbar, fill(cw(0.11), {}, cw(0))),
        BAR(MCMediaConverterWindowToolbar, fill(cw(0.11))),
        BAR(MCCatalogWindowSubSubCategoryListToolBar, fill(cw(0.3), {}, cw(0.15))),
        BAR(MCCatalogWindowSubSubCategoryListToolBarButton,
            fill(cw(0.3), {}, cw(0.15), {}, cw(0.15))),
        BAR(MCCatalogWindowSubSubCategoryListHandleBar, fill(cw(0.3), {}, {}, {}, cw(0.15))),
        BAR(MCSnapleafWindowToolbar, fill(kBlack, cw(0.33))),
        BAR(MCSnapleafWindowListToolBar, fill(cw(0.3), {}, cw(0.15))),
        BAR(MCSnapleafWindowListToolBarButton, fill(cw(0.3), {}, cw(0.15), {}, cw(0.15))),
        BAR(MCSnapleafWindowListHandleBar, fill(cw(0.3), {}, {}, {}, cw(0.15))),
        // Applied like a slot: everything it leaves empty is cleared.
        BAR(MCTimelineListToolbar, fill(kClear, {}, cw(0.5))),
        BAR(MCCatalogWindowSubToolbar, fixedFill(cw(0.11))),
        BAR(MCDialogFooterbar, (Look{Color::deviceWhite(0), Color::deviceWhite(0),
                                     Color::deviceWhite(83.0 / 255), kept, kept, kept, true})),
        BAR(MCTimelineToolbarTimeBackground,
            (Look{cw(31.0 / 255), cw(31.0 / 255), Color::deviceWhite(65.0 / 255),
                  Color::deviceWhite(65.0 / 255), Color::deviceWhite(65.0 / 255),
                  Color::deviceWhite(65.0 / 255), true})),
        BAR(MCRenderingParametersDialogSeparator1,
            (Look{kClear, kClear, kept, kept, cw(0, 0.5), cw(1, 0.15), true})),
        BAR(MCRenderingParametersDialogSeparator2,
            (Look{kClear, kClear, cw(0, 0.5), cw(1, 0.15), kept, kept, true})),
        BAR(MCInsertionDialogAxisXView,
            fixedFill(Color::deviceRGB(186.0 / 255, 48.0 / 255, 4.0 / 255))),
        BAR(MCInsertionDialogAxisYView,
            fixedFill(Color::deviceRGB(46.0 / 255, 156.0 / 255, 8.0 / 255))),
        BAR(MCInsertionDialogAxisZView,
            fixedFill(Color::deviceRGB(90.0 / 255, 110.0 / 255, 178.0 / 255))),
    };
}

#undef BAR

// Puts the shared manager's records of the given slots back afterwards.
class SlotRestorer {
public:
    explicit SlotRestorer(std::vector<MCThemeSlot> slots) {
        for (MCThemeSlot s : slots)
            mSaved.push_back(
                {s, MCThemeManager::shared()->slot(s), *MCThemeManager::shared()->slot(s)});
    }
    ~SlotRestorer() {
        for (const Saved& s : mSaved) {
            *s.record = s.values;
            MCThemeManager::shared()->setSlot(s.slot, s.record);
        }
    }

private:
    struct Saved {
        MCThemeSlot slot;
        std::shared_ptr<MCTheme> record;
        MCTheme values;
    };
    std::vector<Saved> mSaved;
};

}  // namespace

TEST(BarViewsTest, EveryBarTakesItsLookWhenLoaded) {
    for (const BarCase& c : barCases()) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<BGHUDView> bar = c.make();
        // What a window description might have given it.
        bar->setShadow(kBefore);
        bar->setTopBorderColor(kept);
        bar->setBottomBorderColor(kept);
        bar->setLeftBorderColor(kept);
        bar->setRightBorderColor(kept);
        ASSERT_TRUE(bar->useTheme());
        bar->awakeFromNib();

        EXPECT_FALSE(bar->useTheme());
        EXPECT_EQ(bar->color1(), c.look.color1);
        EXPECT_EQ(bar->color2(), c.look.color2);
        EXPECT_EQ(bar->topBorderColor(), c.look.top);
        EXPECT_EQ(bar->bottomBorderColor(), c.look.bottom);
        EXPECT_EQ(bar->leftBorderColor(), c.look.left);
        EXPECT_EQ(bar->rightBorderColor(), c.look.right);
        EXPECT_EQ(bar->shadow(),
                  c.look.shadowKept ? std::optional<Shadow>(kBefore) : std::optional<Shadow>());
    }
}

TEST(BarViewsTest, SideBarBarsFollowAChangeOfLookAndOthersDoNot) {
    const std::vector<MCThemeSlot> followed = {
        MCThemeSlot::sideBarToolBar, MCThemeSlot::sideBarToggleButton, MCThemeSlot::sideBarDivider,
        MCThemeSlot::paraPanelBackground, MCThemeSlot::paraPanelDivider};
    std::vector<MCThemeSlot> touched = followed;
    touched.push_back(MCThemeSlot::banner);
    const SlotRestorer restore(touched);

    std::vector<std::shared_ptr<BGHUDView>> following = {
        std::make_shared<MCSideBarHeaderToolbar>(), std::make_shared<MCSideBarToggleButton>(),
        std::make_shared<MCSideBarHandleBar>(), std::make_shared<MCSideBarParameterPanelView>(),
        std::make_shared<MCSideBarParameterPanelViewHandle>()};
    auto banner = std::make_shared<MCBannerView>();
    for (const auto& bar : following)
        bar->awakeFromNib();
    banner->awakeFromNib();

    // New records for every slot involved, the banner's included.
    MCThemeManager* manager = MCThemeManager::shared();
    for (size_t i = 0; i < followed.size(); ++i)
        manager->setSlot(followed[i], MCTheme::themeWithColor(Color::deviceRGB(0.1 * i, 0, 1)));
    manager->setBanner(MCTheme::themeWithColor(Color::white()));
    for (const auto& bar : following)
        bar->setNeedsDisplay(false);
    banner->setNeedsDisplay(false);

    platform::NotificationCenter::defaultCenter().postNotification(kWorkSpaceDidChangeTheme,
                                                                   nullptr);
    for (size_t i = 0; i < following.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(following[i]->color1(), Color::deviceRGB(0.1 * i, 0, 1));
        EXPECT_EQ(following[i]->bottomBorderColor(), std::nullopt);
        EXPECT_TRUE(following[i]->needsDisplay());
    }
    EXPECT_EQ(banner->color1(), Color::black());
    EXPECT_EQ(banner->bottomBorderColor(), cw(0.31));
    EXPECT_FALSE(banner->needsDisplay());

    // A record changed in place is read again too.
    manager->sideBarToolBar()->setTopBorderColor(Color::orange());
    platform::NotificationCenter::defaultCenter().postNotification(kWorkSpaceDidChangeTheme,
                                                                   nullptr);
    EXPECT_EQ(following[0]->topBorderColor(), Color::orange());

    // A bar that is gone no longer listens.
    const void* token = following[0].get();
    following[0].reset();
    EXPECT_FALSE(platform::NotificationCenter::defaultCenter().hasObserver(token));
    EXPECT_FALSE(platform::NotificationCenter::defaultCenter().hasObserver(banner.get()));
    platform::NotificationCenter::defaultCenter().postNotification(kWorkSpaceDidChangeTheme,
                                                                   nullptr);
}

TEST(HighLightingViewsTest, PointedSubviewLightsUpAndMarkersStayUntouched) {
    ensureOffscreenToolkit();
    platform::Application& app = platform::Application::shared();
    app.activate();

    struct Containers {
        const char* name;
        std::function<std::shared_ptr<View>()> make;
    };
    const Containers containers[] = {
        {"MCHighLightingViewBGHUD",
         [] {
             auto v = std::make_shared<MCHighLightingViewBGHUD>(Rect(10, 10, 300, 100));
             v->awakeFromNib();
             return std::shared_ptr<View>(v);
         }},
        {"MCHighLightingView",
         [] {
             return std::shared_ptr<View>(
                 std::make_shared<MCHighLightingView>(Rect(10, 10, 300, 100)));
         }},
    };
    for (const Containers& c : containers) {
        SCOPED_TRACE(c.name);
        platform::Window window(Rect(0, 0, 400, 200));
        const std::shared_ptr<View> container = c.make();
        auto a = std::make_shared<View>(Rect(10, 10, 50, 50));
        auto b = std::make_shared<View>(Rect(100, 10, 50, 50));
        auto marker = std::make_shared<MCNonHighLightingView>(Rect(200, 10, 30, 30));
        auto footer = std::make_shared<MCDialogFooterbar>(Rect(0, 80, 300, 20));
        auto inner = std::make_shared<View>(Rect(5, 5, 10, 10));
        a->addSubview(inner);
        for (const auto& v : {a, b, std::shared_ptr<View>(marker), std::shared_ptr<View>(footer)})
            container->addSubview(v);

        // Joining the window dims every subview but the markers.
        window.contentView()->addSubview(container);
        ASSERT_EQ(container->trackingAreas().size(), 1u);
        EXPECT_EQ(container->trackingAreas()[0]->options(), 0x43u);
        EXPECT_EQ(container->trackingAreas()[0]->rect(), container->bounds());
        EXPECT_EQ(a->alphaValue(), 0.8);
        EXPECT_EQ(b->alphaValue(), 0.8);

        struct Move {
            platform::Point where;  // window coordinates
            double a, b;
        };
        const Move moves[] = {
            {{30, 30}, 1.0, 0.8},   // over a
            {{120, 30}, 0.8, 1.0},  // over b
            {{90, 30}, 0.8, 0.8},   // between them
            {{220, 30}, 0.8, 0.8},  // over the marker
            {{130, 40}, 0.8, 1.0},
        };
        for (const Move& m : moves) {
            window.dispatchMouseMoved(m.where);
            EXPECT_EQ(a->alphaValue(), m.a) << m.where.x;
            EXPECT_EQ(b->alphaValue(), m.b) << m.where.x;
        }
        // Leaving the container dims everything again.
        window.dispatchMouseMoved({390, 190});
        EXPECT_EQ(b->alphaValue(), 0.8);
        window.dispatchMouseMoved({30, 30});
        EXPECT_EQ(a->alphaValue(), 1.0);
        window.dispatchMouseExitedWindow();
        EXPECT_EQ(a->alphaValue(), 0.8);

        EXPECT_EQ(marker->alphaValue(), 1.0);
        EXPECT_EQ(footer->alphaValue(), 1.0);
        EXPECT_EQ(inner->alphaValue(), 1.0);
    }
    app.deactivate();
}

TEST(HighLightingViewsTest, BarContainerIsInvisibleOnceLoaded) {
    MCHighLightingViewBGHUD container(Rect(0, 0, 20, 10));
    container.awakeFromNib();
    EXPECT_FALSE(container.useTheme());
    EXPECT_EQ(container.color1(), Color::clear());
    EXPECT_EQ(container.color2(), Color::clear());
    const PixelImage image = container.renderToImage();
    EXPECT_EQ(image.pixelAt(10, 5).a, 0);
    EXPECT_TRUE(container.needsHighLighting(std::make_shared<BGHUDView>().get()));
    EXPECT_FALSE(container.needsHighLighting(std::make_shared<MCDialogFooterbar>().get()));
    EXPECT_FALSE(container.needsHighLighting(std::make_shared<MCNonHighLightingView>().get()));
}

TEST(RenderProgressViewsTest, IndicatorIsAWhiteDotAndLinkerIsWhite) {
    MCRenderProgressIndicator dot(Rect(0, 0, 20, 20));
    const PixelImage d = dot.renderToImage();
    const PixelImage::Pixel white{255, 255, 255, 255};
    EXPECT_EQ(d.pixelAt(10, 10), white);
    EXPECT_EQ(d.pixelAt(10, 1).a, 255);
    EXPECT_EQ(d.pixelAt(0, 0).a, 0);
    EXPECT_EQ(d.pixelAt(19, 19).a, 0);

    MCRenderProgressLinker link(Rect(0, 0, 12, 4));
    const PixelImage l = link.renderToImage();
    for (const auto& [x, y] : {std::pair{0, 0}, {11, 3}, {6, 2}})
        EXPECT_EQ(l.pixelAt(x, y), white) << x << "," << y;
}
