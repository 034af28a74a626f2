// Views: the subview tree, coordinates with and without flipping, hit
// testing, autoresizing, and drawing into an image through the graphics
// context.
#include <gtest/gtest.h>

#include <memory>

#include "UiToolkit.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

using platform::BezierPath;
using platform::Color;
using platform::PixelImage;
using platform::Point;
using platform::Rect;
using platform::View;

namespace {

// Fills the lower half of its bounds (in its own coordinates) with a colour.
class HalfFill : public View {
public:
    HalfFill(const Rect& frame, bool flipped, Color color)
        : View(frame), mFlipped(flipped), mColor(color) {}
    bool isFlipped() const override { return mFlipped; }
    void drawRect(const Rect&) override {
        mColor.setFill();
        BezierPath::withRect(Rect(0, 0, bounds().width(), bounds().height() / 2)).fill();
    }

private:
    bool mFlipped;
    Color mColor;
};

class FlippedView : public View {
public:
    using View::View;
    bool isFlipped() const override { return true; }
};

constexpr PixelImage::Pixel kRed{255, 0, 0, 255};
constexpr PixelImage::Pixel kBlue{0, 0, 255, 255};
constexpr PixelImage::Pixel kNone{0, 0, 0, 0};

}  // namespace

TEST(ViewTest, SubviewTreeKeepsOrderAndRefusesCycles) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>();
    root->addSubview(a);
    root->addSubview(b);
    root->addSubview(c, View::Order::Below, b.get());  // between a and b
    ASSERT_EQ(root->subviews().size(), 3u);
    EXPECT_EQ(root->subviews()[1], c);
    root->addSubview(a, View::Order::Above, nullptr);  // moves to the top
    EXPECT_EQ(root->subviews().back(), a);

    a->addSubview(root);  // an ancestor cannot become a subview
    EXPECT_TRUE(a->subviews().empty());
    EXPECT_TRUE(a->isDescendantOf(root.get()));

    // A view moved to another parent leaves the first.
    b->addSubview(c);
    EXPECT_EQ(c->superview(), b.get());
    EXPECT_EQ(root->subviews().size(), 2u);
    c->removeFromSuperview();
    EXPECT_EQ(c->superview(), nullptr);
    EXPECT_TRUE(b->subviews().empty());
}

TEST(ViewTest, ConvertsPointsAcrossFlippedAndUnflippedViews) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto flipped = std::make_shared<FlippedView>(Rect(10, 20, 30, 40));
    auto inner = std::make_shared<View>(Rect(5, 5, 10, 10));  // unflipped inside flipped
    root->addSubview(flipped);
    flipped->addSubview(inner);

    // The flipped view's origin is its top-left corner: (10, 60) in the root.
    const Point top = flipped->convertPointToView({0, 0}, root.get());
    EXPECT_DOUBLE_EQ(top.x, 10);
    EXPECT_DOUBLE_EQ(top.y, 60);
    // The inner view's origin is its bottom-left: 5 + 10 below the flipped top.
    const Point innerOrigin = inner->convertPointToView({0, 0}, nullptr);
    EXPECT_DOUBLE_EQ(innerOrigin.x, 15);
    EXPECT_DOUBLE_EQ(innerOrigin.y, 60 - 15);
    const Point back = inner->convertPointFromView({15, 45}, nullptr);
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);

    EXPECT_EQ(root->hitTest({16, 46}), inner.get());
    EXPECT_EQ(root->hitTest({12, 25}), flipped.get());
    EXPECT_EQ(root->hitTest({90, 90}), root.get());
    EXPECT_EQ(root->hitTest({150, 10}), nullptr);
    inner->setHidden(true);
    EXPECT_EQ(root->hitTest({16, 46}), flipped.get());
}

TEST(ViewTest, AutoresizingFollowsTheSuperviewsSize) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto bar = std::make_shared<View>(Rect(0, 80, 100, 20));
    bar->setAutoresizingMask(View::WidthSizable | View::MinYMargin);
    auto fixed = std::make_shared<View>(Rect(5, 5, 10, 10));
    root->addSubview(bar);
    root->addSubview(fixed);
    root->setFrameSize({200, 150});
    EXPECT_EQ(bar->frame(), Rect(0, 130, 200, 20));  // wider, still at the top
    EXPECT_EQ(fixed->frame(), Rect(5, 5, 10, 10));
}

TEST(ViewTest, DrawsUpwardsUnlessFlipped) {
    ensureOffscreenToolkit();
    HalfFill up(Rect(0, 0, 8, 8), false, Color::red());
    const PixelImage a = up.renderToImage();
    ASSERT_EQ(a.width, 8);
    ASSERT_EQ(a.height, 8);
    EXPECT_EQ(a.pixelAt(4, 7), kRed);  // bottom row
    EXPECT_EQ(a.pixelAt(4, 0), kNone);
    EXPECT_FALSE(up.needsDisplay());

    HalfFill down(Rect(0, 0, 8, 8), true, Color::red());
    const PixelImage b = down.renderToImage();
    EXPECT_EQ(b.pixelAt(4, 0), kRed);  // top row
    EXPECT_EQ(b.pixelAt(4, 7), kNone);
}

TEST(ViewTest, SubviewsDrawAtTheirFramesClippedAndWithAlpha) {
    ensureOffscreenToolkit();
    View root(Rect(0, 0, 20, 20));
    // A 10 × 20 view along the root's left edge that fills its lower half.
    auto sub = std::make_shared<HalfFill>(Rect(0, 0, 10, 20), false, Color::deviceRGB(0, 0, 1));
    root.addSubview(sub);
    PixelImage image = root.renderToImage();
    EXPECT_EQ(image.pixelAt(2, 19), kBlue);  // bottom-left
    EXPECT_EQ(image.pixelAt(2, 5), kNone);   // the sub's upper half is not filled
    EXPECT_EQ(image.pixelAt(15, 19), kNone);

    sub->setAlphaValue(0.5);
    image = root.renderToImage();
    EXPECT_NEAR(image.pixelAt(2, 19).a, 128, 2);
}

TEST(ViewTest, ViewsKnowTheirWindowAndLeaveItWithTheirSuperview) {
    platform::Window window(Rect(0, 0, 50, 50));
    auto child = std::make_shared<View>(Rect(0, 0, 10, 10));
    window.contentView()->addSubview(child);
    EXPECT_EQ(child->window(), &window);
    EXPECT_EQ(window.contentView()->superview(), window.frameView());
    EXPECT_EQ(window.contentView()->frame(), Rect(0, 0, 50, 50));
    child->removeFromSuperview();
    EXPECT_EQ(child->window(), nullptr);
}

TEST(ViewTest, ShadowsFallByTheirOffsetInBaseCoordinates) {
    ensureOffscreenToolkit();
    for (const bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "flipped" : "unflipped");
        class Shadowed : public View {
        public:
            Shadowed(bool f) : View(Rect(0, 0, 20, 20)), mFlipped(f) {}
            bool isFlipped() const override { return mFlipped; }
            void drawRect(const Rect&) override {
                platform::Shadow(Color::deviceRGB(0, 0, 1), {4, 4}, 0).set();
                Color::red().setFill();
                BezierPath::withRect(Rect(4, 4, 8, 8)).fill();
            }
            bool mFlipped;
        } view(flipped);
        const PixelImage image = view.renderToImage();
        // The square covers columns 4 to 11; its shadow is 4 right and 4 up.
        const int squareTop = flipped ? 4 : 8;  // image row of the square's top
        EXPECT_EQ(image.pixelAt(6, squareTop + 2), kRed);
        EXPECT_EQ(image.pixelAt(14, squareTop - 2), kBlue);
        EXPECT_EQ(image.pixelAt(14, squareTop + 6), kNone);
    }
}

TEST(ViewTest, LabelsDrawTheirTextInTheirColour) {
    ensureOffscreenToolkit();
    std::shared_ptr<platform::TextField> label = platform::TextField::labelWithString("WWWW");
    label->setFrame(Rect(0, 0, 60, 20));
    label->setTextColor(Color::deviceRGB(0, 0, 1));
    label->setFont(platform::Font::labelFont(14));
    EXPECT_FALSE(label->acceptsFirstResponder());
    const PixelImage image = label->renderToImage();
    int inked = 0;
    for (const PixelImage::Pixel& p : image.pixels) {
        if (p.a == 0) continue;
        ++inked;
        EXPECT_EQ(p.r, 0);  // only the text colour, no background
    }
    EXPECT_GT(inked, 10);
}
