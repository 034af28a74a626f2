/*
 * Tests the generic pixel buffers and their pixel types. It covers the byte layout of each channel
 * order, initial pixels, bounds on setting and sampling, ownership of adopted arrays, and per-type
 * averaging and conversion. It also checks the errors thrown by a bare template with no
 * conversions. The last test pairs a header that reads and writes the four bytes HEAD with a
 * handle that installs it before opening. This checks that qrx_image_file::handle verifies the
 * header on open, counts it in the data offset, refuses a second open and resets after commit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "ImageTestSupport.h"
#include "TestSupport.h"
#include "image/qrx_colors.h"
#include "image/qrx_image_file.h"
#include "image/qrx_timage.h"

using namespace QRX;

namespace {

TEST(ImageBufferTest, PixelTypesArePackedInTheirChannelOrder) {
    const qrx_RGBAn8 rgba(1, 2, 3, 4);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&rgba);
    EXPECT_EQ(std::string(bytes, bytes + 4), std::string("\x01\x02\x03\x04", 4));
    const qrx_BGRAn8 bgra(1, 2, 3, 4);
    bytes = reinterpret_cast<const unsigned char*>(&bgra);
    EXPECT_EQ(bytes[0], 1);  // blue first
    EXPECT_EQ(bytes[2], 3);
    qrx_RGBAf f(0.1f, 0.2f, 0.3f, 0.4f);
    // alpha() returns a writable reference to a.
    f.alpha() = 0.9f;
    EXPECT_FLOAT_EQ(f.a, 0.9f);
    const qrx_color c(0.25f, 0.5f, 0.75f);
    // A colour built from three values is opaque.
    EXPECT_FLOAT_EQ(c.a, 1.0f);
}

TEST(ImageBufferTest, FreshImagesHoldTheirTypesInitialPixel) {
    qrx_image_RGBAn8 bytes(3, 2);
    ASSERT_NE(bytes.pixels, nullptr);
    EXPECT_TRUE(bytes.owns_pixels);
    EXPECT_FALSE(bytes.y_inverted);
    for (const auto& p : imagetest::Pixels(bytes))
        EXPECT_EQ(p, QRX_RGBAn8_EMPTY);
    qrx_color_image colors(2, 2);
    EXPECT_EQ(colors.at(1, 1), qrx_color(0.0f, 0.0f, 0.0f, 1.0f));
    qrx_RGBf_image rgb(2, 1);
    EXPECT_EQ(rgb.at(1, 0), qrx_RGBf(0.0f, 0.0f, 0.0f));

    qrx_image_RGBAn8 empty;
    EXPECT_EQ(empty.width, 0u);
    EXPECT_EQ(empty.pixels, nullptr);
    EXPECT_TRUE(empty.owns_pixels);
}

TEST(ImageBufferTest, ZeroSizedImageRefusesEverySetPixel) {
    qrx_image_RGBAn8 image(0, 0);
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_FALSE(image.set_pixel(0, 0, QRX_RGBAn8_RED));
    qrx_image_RGBAn8 small(2, 2);
    EXPECT_TRUE(small.set_pixel(1, 1, QRX_RGBAn8_RED));
    // x or y equal to the size is out of range. (1, 1) in a 2 x 2 image is index 1 x 2 + 1 = 3.
    EXPECT_FALSE(small.set_pixel(2, 0, QRX_RGBAn8_RED));
    EXPECT_FALSE(small.set_pixel(0, 2, QRX_RGBAn8_RED));
    EXPECT_EQ(small.pixels[3], QRX_RGBAn8_RED);
}

TEST(ImageBufferTest, AdoptingAndResizingFollowTheOwnershipFlag) {
    qrx_RGBAn8 outside[2] = {QRX_RGBAn8_RED, QRX_RGBAn8_BLUE};
    {
        qrx_image_RGBAn8 image(2, 1, outside, false);
        EXPECT_EQ(image.pixels, outside);
        EXPECT_EQ(image.at(1, 0), QRX_RGBAn8_BLUE);
        EXPECT_TRUE(image.resize(1, 1, new qrx_RGBAn8[1](), true));  // not freed: not owned
        EXPECT_TRUE(image.owns_pixels);
    }  // frees the owned array; leak checkers notice otherwise
    // Neither the resize nor the destructor wrote to the outside array.
    EXPECT_EQ(outside[0], QRX_RGBAn8_RED);
}

TEST(ImageBufferTest, BilinearSamplingFollowsWeightsAndEdges) {
    qrx_image_RGBAn8 image(2, 1);
    image.at(0, 0) = qrx_RGBAn8(0, 0, 0, 0);
    image.at(1, 0) = qrx_RGBAn8(200, 100, 50, 255);
    qrx_RGBAn8 out(9, 9, 9, 9);

    // Exact coordinates give the stored pixel.
    ASSERT_TRUE(image.pixel(1.0f, 0.0f, out, true));
    EXPECT_EQ(out, image.at(1, 0));
    // Half way: weights 128 and 127 of 255.
    ASSERT_TRUE(image.pixel(0.5f, 0.0f, out, true));
    // The right pixel weighs 128 and the left 127 of 255, and division rounds down: 200 x 128 /
    // 255 = 100, 100 gives 50, and 50 gives 25.
    EXPECT_EQ(out, qrx_RGBAn8(200 * 128 / 255, 100 * 128 / 255, 50 * 128 / 255, 128));
    // Last column: clamp keeps it, wrap blends with column 0.
    ASSERT_TRUE(image.pixel(1.5f, 0.0f, out, true));
    EXPECT_EQ(out, image.at(1, 0));
    ASSERT_TRUE(image.pixel(1.5f, 0.0f, out, false));
    EXPECT_EQ(out, qrx_RGBAn8(200 * 127 / 255, 100 * 127 / 255, 50 * 127 / 255, 127));

    out = QRX_RGBAn8_WHITE;
    // Negative x, x at the width, rows 1 and -1, and NaN all fail. A failing call leaves out
    // untouched.
    for (const auto& [fx, fy] : {std::pair{-0.1f, 0.0f},
                                 {2.0f, 0.0f},
                                 {0.0f, 1.0f},
                                 {0.0f, -1.0f},
                                 {std::nanf(""), 0.0f}}) {
        EXPECT_FALSE(image.pixel(fx, fy, out, true)) << fx << "," << fy;
    }
    EXPECT_EQ(out, QRX_RGBAn8_WHITE);
}

TEST(ImageBufferTest, AveragesOfEqualPixelsAreExact) {
    const qrx_image_RGBAn8 bytes;
    const qrx_RGBAn8 p(17, 99, 254, 3);
    // The weights sum to 65025 = 255 x 255. With four equal pixels the result must be that pixel
    // exactly, with no rounding loss.
    EXPECT_EQ(bytes.average(1000, p, 20000, p, 30000, p, 14025, p), p);
    const qrx_image_BGRAn8 bgra;
    const qrx_BGRAn8 q(1, 2, 3, 4);
    EXPECT_EQ(bgra.average(1, q, 2, q, 3, q, 4, q), q);
    const qrx_color_image colors;
    // Weights 0, 0, 255 and 255 average red and white equally, so red is 1 and green is (0 + 1) /
    // 2 = 0.5.
    const qrx_color c = colors.average(0, QRX_COLOR_BLACK, 0, QRX_COLOR_BLACK, 255, QRX_COLOR_RED,
                                       255, QRX_COLOR_WHITE);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 0.5f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
}

TEST(ImageBufferTest, ConversionsBetweenBytesAndFloats) {
    const qrx_color_image colors;
    qrx_color c;
    colors.convert_from(qrx_RGBAn8(255, 0, 128, 255), c);
    // Bytes scale by 0.003921569, about 1/255, and convert_to returns the original bytes, 128
    // included.
    EXPECT_FLOAT_EQ(c.r, 255 * 0.003921569f);
    qrx_RGBAn8 back;
    colors.convert_to(c, back);
    EXPECT_EQ(back.r, 255);
    EXPECT_EQ(back.g, 0);
    EXPECT_EQ(back.b, 128);
    EXPECT_EQ(back.a, 255);

    const qrx_RGBf_image rgb;
    qrx_RGBf f;
    rgb.convert_from(qrx_RGBAn8(10, 20, 30, 0), f);
    rgb.convert_to(f, back);
    EXPECT_EQ(back, qrx_RGBAn8(10, 20, 30, 255));  // alpha is always opaque

    const qrx_image_BGRAn8 bgra;
    qrx_BGRAn8 swapped;
    bgra.convert_from(qrx_RGBAn8(1, 2, 3, 4), swapped);
    EXPECT_EQ(swapped, qrx_BGRAn8(3, 2, 1, 4));
    bgra.convert_to(swapped, back);
    EXPECT_EQ(back, qrx_RGBAn8(1, 2, 3, 4));
}

TEST(ImageBufferTest, BareTemplateRefusesConversions) {
    // With no specialisation for its pixel type, qrx_timage throws std::runtime_error from
    // convert_from, convert_to and average, naming the method in the message.
    struct bare : qrx_timage<int> {};
    const bare image;
    int value = 0;
    qrx_RGBAn8 p(0, 0, 0, 0);
    try {
        image.convert_from(p, value);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
                     "qrx_timage< _T >::convert_from ( const qrx_RGBAn8 &, _T & ) not defined");
    }
    EXPECT_THROW(image.convert_to(value, p), std::runtime_error);
    try {
        (void)image.average(1, value, 1, value, 1, value, 1, value);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
                     "qrx_timage< _T >::average(const _T&,qrx_float,const _T&,qrx_float,const "
                     "_T&,qrx_float,const _T&,qrx_float) not defined");
    }
}

TEST(ImageBufferTest, FillAlphaChannelTouchesOnlyAlpha) {
    qrx_image_RGBAn8 image(2, 2);
    image.at(1, 1) = qrx_RGBAn8(1, 2, 3, 4);
    image.fill_alpha_channel(77);
    EXPECT_EQ(image.at(1, 1), qrx_RGBAn8(1, 2, 3, 77));
    EXPECT_EQ(image.at(0, 0), qrx_RGBAn8(0, 0, 0, 77));
}

TEST(ImageBufferTest, ColourConstants) {
    EXPECT_EQ(QRX_RGBAn8_GREY50, qrx_RGBAn8(128, 128, 128, 255));
    EXPECT_EQ(QRX_RGBAn8_MAGENTA, qrx_RGBAn8(255, 0, 255, 255));
    EXPECT_EQ(QRX_RGBAn8_EMPTY, qrx_RGBAn8(0, 0, 0, 0));
    EXPECT_EQ(QRX_COLOR_GREY80, qrx_color(0.8f, 0.8f, 0.8f, 1.0f));
    EXPECT_EQ(QRX_RGBAf_YELLOW, qrx_RGBAf(1, 1, 0, 1));
}

// A header of four bytes "HEAD" for the handle tests.
class four_byte_header : public qrx_image_file::header {
public:
    // Succeeds only when four bytes can be read and they spell HEAD. This is how bad.bin gets
    // refused.
    bool read(FILE* file) override {
        char text[4];
        return fread(text, 1, 4, file) == 4 && std::string(text, 4) == "HEAD";
    }
    bool write(FILE* file) const override { return fwrite("HEAD", 1, 4, file) == 4; }
};

class test_handle : public qrx_image_file::handle {
public:
    // The header has to be set before open_mode, which reads or writes it first. That is why
    // data_offset is 4 once the handle is open.
    bool open(const std::string& path, qrx_path::mode mode) {
        set_header(std::make_unique<four_byte_header>());
        return open_mode(path, mode);
    }
};

TEST(ImageFileHandleTest, OpensWithItsHeaderAndRefusesASecondOpen) {
    testsupport::TempDir dir;
    const std::string path = dir.file("a.bin");
    {
        test_handle writer;
        ASSERT_TRUE(writer.open(path, qrx_path::write));
        EXPECT_TRUE(writer.valid());
        EXPECT_EQ(writer.data_offset(), 4);
        EXPECT_FALSE(writer.open(path, qrx_path::write));
        EXPECT_EQ(fwrite("0123456789", 1, 10, writer.file()), 10u);
        // commit closes the handle and drops the header, so valid, header and data_offset return
        // to their empty state.
        EXPECT_TRUE(writer.commit());
        EXPECT_FALSE(writer.valid());
        EXPECT_EQ(writer.header(), nullptr);
        EXPECT_EQ(writer.data_offset(), 0);
    }
    test_handle reader;
    ASSERT_TRUE(reader.open(path, qrx_path::read));
    EXPECT_EQ(reader.url(), path);
    // seek_size(3, 2) moves 3 x 2 = 6 bytes past the four-byte header, to file offset 10, where
    // the digit is 6.
    ASSERT_TRUE(reader.seek_size(3, 2));
    EXPECT_EQ(fgetc(reader.file()), '6');
    // An index times size of UINT64_MAX/2 x 4 overflows 64 bits and is refused.
    EXPECT_FALSE(reader.seek_size(UINT64_MAX / 2, 4));

    testsupport::writeFile(dir.file("bad.bin"), "HEAX");
    test_handle refused;
    // A wrong header makes open fail and leaves the handle invalid, so seek_size fails too.
    EXPECT_FALSE(refused.open(dir.file("bad.bin"), qrx_path::read));
    EXPECT_FALSE(refused.valid());
    EXPECT_FALSE(refused.seek_size(0, 1));
}

}  // namespace
