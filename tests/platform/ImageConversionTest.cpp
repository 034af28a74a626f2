// Conversions between system images and platform images.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MediaTestSupport.h"
#include "UiToolkit.h"
#include "platform/media/MCImageTool.h"
#include "platform/ui/Screen.h"

using platform::media::PlatformImage;

using QRX::qrx_image_RGBAn8;
using QRX::qrx_RGBAn8;

namespace {

// Copies all pixel_count() pixels so that whole images can be compared with ==.
std::vector<qrx_RGBAn8> Pixels(const qrx_image_RGBAn8& image) {
    return std::vector<qrx_RGBAn8>(image.pixels, image.pixels + image.pixel_count());
}

// Row-major opaque RGBA bytes, four per pixel, width × height pixels in all.
std::vector<uint8_t> Solid(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> out;
    for (int i = 0; i < width * height; ++i)
        out.insert(out.end(), {r, g, b, 255});
    return out;
}

// Premultiplied pixels: no colour above its alpha.
void FillPremultiplied(qrx_image_RGBAn8& image) {
    for (unsigned y = 0; y < image.height; ++y)
        for (unsigned x = 0; x < image.width; ++x) {
            // The masked term is 0 to 127, so alpha runs from 128 to 255; for x = 1, y = 0 it is
            // 37, giving alpha 218.
            const unsigned char a = static_cast<unsigned char>(255 - ((x * 37 + y * 11) & 127));
            // Taking each colour modulo alpha + 1 keeps it between 0 and alpha, which is the
            // premultiplied rule; for x = 1, red is 29 % 219 = 29.
            image.at(x, y) = qrx_RGBAn8(static_cast<unsigned char>((x * 29) % (a + 1)),
                                        static_cast<unsigned char>((y * 53) % (a + 1)),
                                        static_cast<unsigned char>(((x + y) * 7) % (a + 1)), a);
        }
}

// A main screen of the given scale for the life of the object.
class ScreenScale {
public:
    // Installs a single 800 by 600 screen with the given backing scale.
    explicit ScreenScale(double scale) {
        std::vector<std::unique_ptr<platform::Screen>> screens;
        screens.push_back(std::make_unique<platform::Screen>(
            platform::Rect(0, 0, 800, 600), platform::Rect(0, 0, 800, 600), scale));
        platform::Screen::setScreens(std::move(screens));
    }
    // Clears the screen list so that the scale does not carry over into later tests.
    ~ScreenScale() { platform::Screen::setScreens({}); }
};

}  // namespace

TEST(MCImageTool, RoundTripAtOwnSizeKeepsSizeAndPremultipliedPixels) {
    ensureOffscreenToolkit();
    // At scale 1, points and pixels match, so the 23 by 17 size survives the round trip.
    ScreenScale one(1.0);
    qrx_image_RGBAn8 source(23, 17);
    FillPremultiplied(source);
    const PlatformImage platformImage = MCImageTool::createNSImageFromQRXImage(&source);
    ASSERT_FALSE(platformImage.isNull());
    EXPECT_EQ(platformImage.width(), 23);
    EXPECT_EQ(platformImage.height(), 17);

    qrx_image_RGBAn8 back;
    // With no size given, the image is drawn at its own size.
    ASSERT_TRUE(MCImageTool::convertNSImage(platformImage, &back));
    ASSERT_EQ(back.width, 23u);
    ASSERT_EQ(back.height, 17u);
    // The target started empty, so the converter allocated its pixels and the image owns them.
    EXPECT_TRUE(back.owns_pixels);
    EXPECT_FALSE(back.y_inverted);
    // Exact equality is required; because every colour in the source is at or below its alpha,
    // valid premultiplied data is expected to come back unchanged.
    EXPECT_EQ(Pixels(back), Pixels(source));
}

TEST(MCImageTool, StraightAlphaComesBackPremultiplied) {
    const uint8_t pixels[] = {255, 0, 0, 128, 10, 200, 40, 255};
    // The false flag marks the bytes as straight alpha, which the conversion must premultiply.
    const PlatformImage straight = PlatformImage::fromPixels(pixels, 2, 1, false);
    qrx_image_RGBAn8 target;
    ASSERT_TRUE(MCImageTool::convertNSImage(straight, &target));
    // The straight red 255 at alpha 128 becomes 255 × 128 / 255 = 128, allowing one step of
    // rounding.
    EXPECT_NEAR(target.at(0, 0).r, 128, 1);
    EXPECT_EQ(target.at(0, 0).g, 0);
    EXPECT_EQ(target.at(0, 0).a, 128);
    // An opaque pixel is the same straight or premultiplied.
    EXPECT_EQ(target.at(1, 0), qrx_RGBAn8(10, 200, 40, 255));
}

TEST(MCImageTool, EmptyImagesGiveNoPlatformImage) {
    // Each of these empty or null inputs must give a null result.
    qrx_image_RGBAn8 zeroWide(0, 10);
    EXPECT_TRUE(MCImageTool::createNSImageFromQRXImage(&zeroWide).isNull());
    qrx_image_RGBAn8 zeroHigh(10, 0);
    EXPECT_TRUE(MCImageTool::createNSImageFromQRXImage(&zeroHigh).isNull());
    EXPECT_TRUE(MCImageTool::createNSImageFromQRXImage(nullptr).isNull());
    EXPECT_TRUE(MCImageTool::createNSImageFromQRXPixels(nullptr, 4, 4, false).isNull());
    EXPECT_TRUE(MCImageTool::createRGBABitmapContextWithWidth(0, 5).isNull());
}

TEST(MCImageTool, FlippedImagesTurnTheirRowsOver) {
    qrx_image_RGBAn8 bottomUp(1, 2);
    bottomUp.at(0, 0) = qrx_RGBAn8(255, 0, 0, 255);  // stored first: the bottom row
    bottomUp.at(0, 1) = qrx_RGBAn8(0, 0, 255, 255);
    bottomUp.y_inverted = true;
    const PlatformImage upright = MCImageTool::createNSImageFromQRXImage(&bottomUp);
    ASSERT_FALSE(upright.isNull());
    // The platform image lists the top row first, so blue now comes before red.
    EXPECT_EQ(upright.premultipliedPixels(),
              (std::vector<uint8_t>{0, 0, 255, 255, 255, 0, 0, 255}));

    // A target marked bottom-up receives its rows turned over.
    qrx_image_RGBAn8 target;
    // Marking the target bottom-up before the conversion makes the rows come back turned over, and
    // the flag is kept.
    target.y_inverted = true;
    ASSERT_TRUE(MCImageTool::convertNSImage(upright, &target));
    EXPECT_EQ(target.at(0, 0), qrx_RGBAn8(255, 0, 0, 255));
    EXPECT_EQ(target.at(0, 1), qrx_RGBAn8(0, 0, 255, 255));
    EXPECT_TRUE(target.y_inverted);
}

TEST(MCImageTool, DrawsAtTheDesiredSizeWithSmoothScaling) {
    ScreenScale one(1.0);
    // A black and white checkerboard shrunk by two averages to grey.
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            // The colour alternates with x + y, so every 2 by 2 block holds two black and two
            // white pixels.
            const uint8_t v = (x + y) % 2 ? 255 : 0;
            pixels.insert(pixels.end(), {v, v, v, 255});
        }
    const PlatformImage checker = PlatformImage::fromPixels(pixels.data(), 40, 20, true);
    qrx_image_RGBAn8 target;
    ASSERT_TRUE(MCImageTool::convertNSImage(checker, &target, 20, 10, false));
    EXPECT_EQ(target.width, 20u);
    EXPECT_EQ(target.height, 10u);
    // Halving each side averages each block to about (0 + 255) / 2 ≈ 128; the tolerance of 8
    // covers the filter, and (7, 4) lies inside the image, away from the edges.
    EXPECT_NEAR(target.at(7, 4).r, 128, 8);
    EXPECT_EQ(target.at(7, 4).a, 255);
}

TEST(MCImageTool, ScreenScaleRoundsTheCanvasToWholePoints) {
    ScreenScale two(2.0);
    const std::vector<uint8_t> green = Solid(64, 64, 0, 255, 0);
    const PlatformImage source = PlatformImage::fromPixels(green.data(), 64, 64, true);
    qrx_image_RGBAn8 target;
    // At scale 2, a request of 101 by 51 becomes 50.5 by 25.5 points, rounded down to 50 by 25
    // whole points and so 100 by 50 pixels.
    ASSERT_TRUE(MCImageTool::convertNSImage(source, &target, 101, 51, false));
    EXPECT_EQ(target.width, 100u);
    EXPECT_EQ(target.height, 50u);
    // Below one point nothing is drawn and the target stays as it was.
    qrx_image_RGBAn8 untouched;
    // A 1 by 1 request is half a point, which rounds to zero, so the call fails and the target
    // keeps its zero width.
    EXPECT_FALSE(MCImageTool::convertNSImage(source, &untouched, 1, 1, false));
    EXPECT_EQ(untouched.width, 0u);
}

TEST(MCImageTool, TargetOfAnotherSizeGetsItsOwnPixels) {
    ScreenScale one(1.0);
    // Four pixels holding a marker value, so that any write to the caller's array shows.
    std::vector<qrx_RGBAn8> callerPixels(4, qrx_RGBAn8(1, 2, 3, 4));
    const std::vector<uint8_t> red3 = Solid(3, 3, 255, 0, 0);
    const PlatformImage source = PlatformImage::fromPixels(red3.data(), 3, 3, true);

    // Same size: the caller's array is written and stays the caller's.
    qrx_image_RGBAn8 sameSize(2, 2, callerPixels.data(), false);
    const std::vector<uint8_t> red2 = Solid(2, 2, 255, 0, 0);
    const PlatformImage small = PlatformImage::fromPixels(red2.data(), 2, 2, true);
    ASSERT_TRUE(MCImageTool::convertNSImage(small, &sameSize));
    EXPECT_EQ(sameSize.pixels, callerPixels.data());
    EXPECT_FALSE(sameSize.owns_pixels);
    // The caller's array itself received the red pixels.
    EXPECT_EQ(callerPixels[3], qrx_RGBAn8(255, 0, 0, 255));

    // Another size: a new array that the image owns and frees.
    qrx_image_RGBAn8 otherSize(2, 2, callerPixels.data(), false);
    // The 3 by 3 source does not fit the 2 by 2 target, so the target gets a new array of its own.
    ASSERT_TRUE(MCImageTool::convertNSImage(source, &otherSize));
    EXPECT_NE(otherSize.pixels, callerPixels.data());
    EXPECT_TRUE(otherSize.owns_pixels);
    EXPECT_EQ(otherSize.width, 3u);
}
