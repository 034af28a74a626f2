// The family's scroller widths and the two scroll views whose scroller style
// no one outside can change.
#include <gtest/gtest.h>

#include <memory>

#include "UiToolkit.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "ui/windows/MCScrollViews.h"
#include "ui/windows/MCScroller.h"

using platform::Rect;
using platform::Scroller;
using platform::ScrollerKnobStyle;
using platform::ScrollerStyle;

namespace {

// Puts the desktop's preference back to legacy afterwards.
class ScrollViewsTest : public ::testing::Test {
protected:
    void TearDown() override { Scroller::setPreferredScrollerStyle(ScrollerStyle::Legacy); }
};

}  // namespace

TEST(MCScrollerTest, WidthsFollowControlSizeAndStyle) {
    struct Case {
        int controlSize;
        double legacy;
        double overlay;
    };
    // Regular, small, mini, large, and sizes the platform does not define.
    const Case cases[] = {{0, 15, 16}, {1, 11, 14}, {2, 11, 14},
                          {3, 15, 16}, {7, 15, 16}, {-1, 15, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controlSize);
        EXPECT_EQ(MCScroller::returnLegacyControlSize(c.controlSize), c.legacy);
        EXPECT_EQ(MCScroller::returnOverlayControlSize(c.controlSize), c.overlay);
        EXPECT_EQ(MCScroller::scrollerWidthForControlSize(c.controlSize, ScrollerStyle::Legacy),
                  c.legacy);
        EXPECT_EQ(MCScroller::scrollerWidthForControlSize(c.controlSize, ScrollerStyle::Overlay),
                  c.overlay);
        EXPECT_EQ(MCScroller::scrollerWidthForControlSize(c.controlSize), c.legacy);
    }
    EXPECT_TRUE(MCScroller::isCompatibleWithOverlayScrollers());

    // A scroller object takes its class's widths and keeps the default knob.
    MCScroller scroller;
    scroller.setControlSize(platform::SmallControlSize);
    scroller.setScrollerStyle(ScrollerStyle::Overlay);
    EXPECT_EQ(scroller.scrollerWidth(), 14);
    scroller.setKnobStyle(ScrollerKnobStyle::Light);
    EXPECT_EQ(scroller.knobStyle(), ScrollerKnobStyle::Default);
}

TEST_F(ScrollViewsTest, OverlayViewSetsItselfUpAndKeepsItsStyle) {
    MCOverlayStyleScrollView view(Rect(0, 0, 200, 100));
    view.setScrollerKnobStyle(ScrollerKnobStyle::Dark);
    view.awakeFromNib();
    EXPECT_EQ(MCOverlayStyleScrollView::preferredScrollerStyle(), ScrollerStyle::Overlay);
    EXPECT_TRUE(view.hasHorizontalScroller());
    EXPECT_TRUE(view.hasVerticalScroller());
    EXPECT_TRUE(view.autohidesScrollers());
    EXPECT_EQ(view.scrollerKnobStyle(), ScrollerKnobStyle::Default);
    EXPECT_EQ(view.scrollerStyle(), ScrollerStyle::Overlay);

    view.setScrollerStyle(ScrollerStyle::Legacy);
    EXPECT_EQ(view.scrollerStyle(), ScrollerStyle::Overlay);
    EXPECT_EQ(view.verticalScroller()->scrollerStyle(), ScrollerStyle::Overlay);
    // Nor does the desktop's preference change it.
    Scroller::setPreferredScrollerStyle(ScrollerStyle::Legacy);
    EXPECT_EQ(view.scrollerStyle(), ScrollerStyle::Overlay);
}

TEST_F(ScrollViewsTest, LegacyViewSetsItselfUpAndKeepsItsStyle) {
    // A plain scroll view follows the desktop; the family's does not.
    platform::ScrollView plain(Rect(0, 0, 200, 100));
    MCLegacyStyleScrollView view(Rect(0, 0, 200, 100));
    view.awakeFromNib();
    EXPECT_EQ(MCLegacyStyleScrollView::preferredScrollerStyle(), ScrollerStyle::Legacy);
    EXPECT_TRUE(view.hasHorizontalScroller());
    EXPECT_TRUE(view.hasVerticalScroller());
    EXPECT_FALSE(view.autohidesScrollers());
    EXPECT_EQ(view.scrollerStyle(), ScrollerStyle::Legacy);

    view.setScrollerStyle(ScrollerStyle::Overlay);
    EXPECT_EQ(view.scrollerStyle(), ScrollerStyle::Legacy);
    Scroller::setPreferredScrollerStyle(ScrollerStyle::Overlay);
    EXPECT_EQ(plain.scrollerStyle(), ScrollerStyle::Overlay);
    EXPECT_EQ(view.scrollerStyle(), ScrollerStyle::Legacy);
    EXPECT_EQ(view.horizontalScroller()->scrollerStyle(), ScrollerStyle::Legacy);

    // Legacy scrollers stay shown and take their room beside the content.
    ASSERT_NE(view.verticalScroller()->superview(), nullptr);
    EXPECT_EQ(view.contentView()->frame(), Rect(0, 15, 185, 85));
    const platform::PixelImage image = view.renderToImage();
    EXPECT_EQ(image.pixelAt(186, 50).a, 255);
    EXPECT_EQ(image.pixelAt(50, 95).a, 255);
}

TEST_F(ScrollViewsTest, ClickEndsTheEditingOfAField) {
    ensureOffscreenToolkit();
    platform::Window window(Rect(0, 0, 300, 200));
    auto field = std::make_shared<platform::TextField>(Rect(10, 150, 100, 20));
    auto scroll = std::make_shared<MCOverlayStyleScrollView>(Rect(0, 0, 300, 140));
    window.contentView()->addSubview(field);
    window.contentView()->addSubview(scroll);
    scroll->awakeFromNib();
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right ? "right button" : "left button");
        ASSERT_TRUE(window.makeFirstResponder(field.get()));
        platform::Event e;
        e.type =
            right ? platform::Event::Type::RightMouseDown : platform::Event::Type::LeftMouseDown;
        e.window = &window;
        e.locationInWindow = {50, 50};
        right ? scroll->rightMouseDown(e) : scroll->mouseDown(e);
        EXPECT_EQ(window.firstResponder(), nullptr);
    }
    // Outside a window a click is handled as usual.
    MCOverlayStyleScrollView loose(Rect(0, 0, 10, 10));
    loose.mouseDown(platform::Event{});
}
