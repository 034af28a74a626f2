// The process's pixel limit: every reader of the codec table compares a
// header's size with it before allocating, and the limit comes from the
// setting, VXR_MAX_PIXELS or the default, in that order.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <string>

#include "ImageTestSupport.h"
#include "TestSupport.h"
#include "image/ImageCodecs.h"
#include "image/qrx_pixel_limit.h"

using Korvel::ImageCodecs;
using Korvel::LoadedImage;
using QRX::qrx_image_RGBAn8;

namespace {

// Puts the limit back as the process had it.
struct LimitGuard {
    LimitGuard() { unsetenv(QRX::kMaxPixelsVariable); }
    ~LimitGuard() {
        QRX::set_max_pixels(0);
        unsetenv(QRX::kMaxPixelsVariable);
    }
};

}  // namespace

TEST(PixelLimit, ComesFromTheSettingThenTheVariableThenTheDefault) {
    const LimitGuard guard;
    EXPECT_EQ(QRX::max_pixels(), QRX::kDefaultMaxPixels);
    // Anything but a positive whole number leaves the default.
    for (const char* ignored : {"", "0", "-5", "12x", "1e9", "99999999999999999999"}) {
        setenv(QRX::kMaxPixelsVariable, ignored, 1);
        EXPECT_EQ(QRX::max_pixels(), QRX::kDefaultMaxPixels) << ignored;
    }
    setenv(QRX::kMaxPixelsVariable, "1234", 1);
    EXPECT_EQ(QRX::max_pixels(), 1234u);
    QRX::set_max_pixels(99);
    EXPECT_EQ(QRX::max_pixels(), 99u);
    EXPECT_TRUE(QRX::pixels_allowed(9, 11));
    EXPECT_FALSE(QRX::pixels_allowed(10, 10));
    EXPECT_FALSE(QRX::pixels_allowed(uint64_t{1} << 32, 0));
    const std::string refusal = QRX::pixel_limit_refusal(10, 10);
    for (const char* named : {"10 x 10", "99", "--max-pixels", "VXR_MAX_PIXELS"})
        EXPECT_NE(refusal.find(named), std::string::npos) << named;
    QRX::set_max_pixels(0);
    EXPECT_EQ(QRX::max_pixels(), 1234u);
}

TEST(PixelLimit, EveryReaderRefusesAPictureOverTheLimitAndLoadsOneAtIt) {
    const LimitGuard guard;
    testsupport::TempDir dir;
    qrx_image_RGBAn8 picture(11, 10);
    imagetest::FillPattern(picture);
    const ImageCodecs& codecs = ImageCodecs::shared();
    for (const char* extension : {"tga", "psd", "hdr", "png", "bmp", "tif", "gif", "jpg"}) {
        const std::string path = dir.file(std::string("p.") + extension);
        ASSERT_EQ(codecs.save(path, picture), 0u) << extension;

        QRX::set_max_pixels(109);
        imagetest::RecordingLog log;
        LoadedImage loaded;
        EXPECT_EQ(codecs.load(path, loaded, &log), QRX::QRX_IMAGE_TOO_LARGE) << extension;
        EXPECT_EQ(loaded.image, nullptr) << extension;
        // Said once, whatever the libraries said before.
        EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                                [](const std::string& line) {
                                    return line.find("11 x 10 pixels is over the limit of 109") !=
                                           std::string::npos;
                                }),
                  1)
            << extension;

        QRX::set_max_pixels(110);
        ASSERT_EQ(codecs.load(path, loaded), 0u) << extension;
        EXPECT_EQ(loaded.image->width, 11u) << extension;
    }
}

TEST(PixelLimit, ARunLengthBombIsRefusedFromItsHeader) {
    const LimitGuard guard;
    testsupport::TempDir dir;
    // 8192 x 6400 pixels, just over the default limit, in 800 KB.
    const std::string path = dir.file("bomb.tga");
    testsupport::writeFile(path, imagetest::RunLengthGreyTga(8192, 6400));
    LoadedImage loaded;
    EXPECT_EQ(ImageCodecs::shared().load(path, loaded), QRX::QRX_IMAGE_TOO_LARGE);
    // Raised by the variable, the same file loads.
    setenv(QRX::kMaxPixelsVariable, "60000000", 1);
    ASSERT_EQ(ImageCodecs::shared().load(path, loaded), 0u);
    EXPECT_EQ(loaded.image->height, 6400u);
}
