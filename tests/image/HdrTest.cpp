/*
 * Tests the Radiance HDR codec: conversions between floats and RGBE bytes, saving and loading
 * through qrx_hdrtool, flat versus run-length scanlines, header parsing, error codes on damaged
 * files, the preview image and sampling, and agreement with ImageMagick in both directions.
 * HdrFixture gives each test a temporary directory and a tool. Write puts hand-built bytes into
 * that directory so load can read them, and HdrHeader builds the text header those byte files
 * start with. The tests expect 0 on success, 32 for header faults, 33 for scanline faults and 48
 * for a save that cannot open its file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "TestSupport.h"
#include "image/hdr/qrx_hdr.h"
#include "image/hdr/qrx_hdrtool.h"
#include "image/hdr/qrx_image_hdr.h"

using namespace QRX;
using imagetest::Bytes;
using imagetest::DataPath;
using imagetest::Pixels;

namespace {

struct HdrFixture : ::testing::Test {
    testsupport::TempDir dir;
    qrx_hdrtool tool;

    // Returns the full path so the written file can go straight to load or size.
    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = dir.file(name);
        testsupport::writeFile(path, bytes.data);
        return path;
    }
};

// Builds a comment line, the given FORMAT line, an EXPOSURE line, the blank line that ends the
// header, then the size line. HeaderVariants passes other formats and size lines to exercise the
// parser.
Bytes HdrHeader(const std::string& sizeLine, const std::string& format = "FORMAT=32-bit_rle_rgbe") {
    return Bytes().text("#?RADIANCE\n# made by hand\n" + format + "\nEXPOSURE=2.5\n\n" + sizeLine +
                        "\n");
}

TEST(HdrConversionTest, RgbeAndFloatFollowTheRadianceRules) {
    qrx_hdr::RGBE rgbe;
    qrx_hdr::float2rgbe(qrx_RGBf(1.0f, 0.5f, 0.25f), rgbe);
    // 1.0 is the largest component, so the shared exponent byte is 128 + 1 = 129 and the mantissas
    // scale by 128: 1.0 gives 128, 0.5 gives 64 and 0.25 gives 32.
    EXPECT_EQ(rgbe, qrx_hdr::RGBE(128, 64, 32, 129));
    qrx_RGBf back;
    qrx_hdr::rgbe2float(rgbe, back);
    EXPECT_EQ(back, qrx_RGBf(1.0f, 0.5f, 0.25f));

    // When the largest component is below about 1e-32, all four bytes become 0. An exponent byte
    // of 0 likewise decodes to black whatever the mantissas hold.
    qrx_hdr::float2rgbe(qrx_RGBf(1e-33f, 0.0f, 5e-33f), rgbe);
    EXPECT_EQ(rgbe, qrx_hdr::RGBE(0, 0, 0, 0));
    qrx_hdr::rgbe2float(qrx_hdr::RGBE(200, 100, 50, 0), back);
    EXPECT_EQ(back, qrx_RGBf(0.0f, 0.0f, 0.0f));
    // A NaN or negative component also encodes to all zeros.
    qrx_hdr::float2rgbe(qrx_RGBf(std::nanf(""), -1.0f, 0.0f), rgbe);
    EXPECT_EQ(rgbe, qrx_hdr::RGBE(0, 0, 0, 0));

    // Large values keep about three significant digits.
    qrx_hdr::float2rgbe(qrx_RGBf(1000.0f, 3.0f, 0.0f), rgbe);
    qrx_hdr::rgbe2float(rgbe, back);
    // For 1000 the exponent byte is 138, so one mantissa step is worth 2^(138 - 136) = 4: red
    // stores 250 and returns 1000. Green, at 0.75 of a step, stays within the tolerance of one
    // step.
    EXPECT_NEAR(back.r, 1000.0f, 4.0f);
    EXPECT_NEAR(back.g, 3.0f, 4.0f);
}

TEST_F(HdrFixture, SavedFileStartsWithTheFixedHeaderAndLoadsBack) {
    qrx_image_hdr image(3, 2);
    image.set(0, 0, qrx_RGBf(1.0f, 0.5f, 0.25f));
    image.set(2, 1, qrx_RGBf(4.0f, 0.0f, 2.0f));
    const std::string path = dir.file("a.hdr");
    ASSERT_EQ(tool.save(path, image), 0u);
    const std::string text = testsupport::readFile(path);
    // The writer puts FORMAT, a fixed EXPOSURE and "-Y height +X width" in that order. A width of
    // 3 is below 8, so the six pixels follow flat as 6 x 4 bytes.
    const std::string header =
        "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\nEXPOSURE=1.000000\n\n-Y 2 +X 3\n";
    EXPECT_EQ(text.substr(0, header.size()), header);
    EXPECT_EQ(text.size(), header.size() + 6 * 4);

    qrx_image_hdr back;
    ASSERT_EQ(tool.load(path, back), 0u);
    EXPECT_EQ(back.file_width, 3u);
    EXPECT_EQ(back.file_height, 2u);
    EXPECT_EQ(Pixels(back), Pixels(image));
    qrx_RGBf c;
    ASSERT_TRUE(back.pixel(2u, 1u, c));
    EXPECT_EQ(c, qrx_RGBf(4.0f, 0.0f, 2.0f));
    // The integer pixel() returns false when the column equals the width.
    EXPECT_FALSE(back.pixel(3u, 0u, c));
    uint32_t w = 0, h = 0;
    EXPECT_EQ(tool.size(path, w, h), 0u);
    EXPECT_EQ(w, 3u);
    EXPECT_EQ(h, 2u);
    // A save into a directory that does not exist fails with 48.
    EXPECT_EQ(tool.save(dir.file("missing/a.hdr"), image), 48u);
}

TEST_F(HdrFixture, NarrowPicturesAreFlatAndWidePicturesRunLength) {
    // Seven wide: the bytes 2, 2, 0, 7 are just a pixel.
    Bytes narrow = HdrHeader("-Y 1 +X 7");
    // At width 7 the reader does not take 2, 2 as a scanline marker, so these four bytes load as
    // the first pixel.
    narrow.u8(2).u8(2).u8(0).u8(7);
    for (int i = 1; i < 7; ++i)
        narrow.u8(i).u8(i).u8(i).u8(128);
    qrx_image_hdr image;
    ASSERT_EQ(tool.load(Write("narrow.hdr", narrow), image), 0u);
    EXPECT_EQ(image.at(0, 0), qrx_RGBAn8(2, 2, 0, 7));
    EXPECT_EQ(image.at(6, 0), qrx_RGBAn8(6, 6, 6, 128));

    // Eight wide, two scanlines: runs and literals per plane.
    Bytes wide = HdrHeader("-Y 2 +X 8");
    for (int line = 0; line < 2; ++line) {
        // Each run-length scanline opens with 2, 2 and the width in two bytes, high byte first.
        // Then the red, green, blue and exponent planes follow, each filling 8 values. A byte
        // above 128 means a run of (byte - 128) copies of the next byte, and a smaller byte counts
        // the literal bytes that follow.
        wide.u8(2).u8(2).u8(0).u8(8);
        wide.u8(0x88).u8(10 + line);                                   // red: run of 8
        wide.u8(3).u8(1).u8(2).u8(3).u8(0x85).u8(4);                   // green: literal 3, run 5
        wide.u8(8).text("abcdefgh");                                   // blue: literal 8
        wide.u8(0x84).u8(129).u8(0x82).u8(130).u8(2).u8(131).u8(132);  // exponent
    }
    ASSERT_EQ(tool.load(Write("wide.hdr", wide), image), 0u);
    // Trace for (4, 1): red comes from the run 11. Green 4 comes from the run of 5 that covers
    // columns 3 to 7. Blue is the fifth literal, 'e'. The exponent is 130 from the run of two,
    // which covers columns 4 and 5.
    EXPECT_EQ(image.at(0, 0), qrx_RGBAn8(10, 1, 'a', 129));
    EXPECT_EQ(image.at(7, 1), qrx_RGBAn8(11, 4, 'h', 132));
    EXPECT_EQ(image.at(4, 1), qrx_RGBAn8(11, 4, 'e', 130));

    // A scanline that does not start 2, 2 makes the rest of the picture flat.
    Bytes flat = HdrHeader("-Y 2 +X 8");
    // The first scanline starts 0, 1, so all 16 pixels are read flat. Index 15 is column 7 of row
    // 1.
    for (int i = 0; i < 16; ++i)
        flat.u8(i).u8(1).u8(1).u8(128);
    ASSERT_EQ(tool.load(Write("flat.hdr", flat), image), 0u);
    EXPECT_EQ(image.at(7, 1), qrx_RGBAn8(15, 1, 1, 128));
}

TEST_F(HdrFixture, HeaderVariants) {
    struct Case {
        const char* name;
        Bytes file;
        unsigned code;
    };
    const qrx_RGBAn8 px(1, 2, 3, 130);
    const auto withPixel = [&](Bytes b) { return b.u8(px.r).u8(px.g).u8(px.b).u8(px.a); };
    // Each case gives the file, the load code it should yield and, on success, the single pixel.
    // An XYZE format is accepted and +Y is refused. The size numbers may carry a plus sign and be
    // separated by runs of spaces or a tab.
    const Case cases[] = {
        {"xyze", withPixel(HdrHeader("-Y 1 +X 1", "FORMAT=32-bit_rle_xyze")), 0},
        {"other orientation", withPixel(HdrHeader("+Y 1 +X 1")), 32},
        {"no size line", HdrHeader("nothing"), 32},
        {"empty file", Bytes(), 32},
        {"negative size", withPixel(HdrHeader("-Y -1 +X 1")), 32},
        {"plus sign and spaces", withPixel(HdrHeader("-Y   +1  +X\t1")), 0},
    };
    for (const auto& c : cases) {
        qrx_image_hdr image;
        EXPECT_EQ(tool.load(Write("h.hdr", c.file), image), c.code) << c.name;
        if (c.code == 0) {
            EXPECT_EQ(image.at(0, 0), px) << c.name;
        }
    }
    // A failing size() leaves the caller's width and height untouched, so the preset 77 and 88
    // survive.
    uint32_t w = 77, h = 88;
    EXPECT_EQ(tool.size(Write("bad.hdr", HdrHeader("+Y 1 +X 1")), w, h), 32u);
    EXPECT_EQ(w, 77u);
    EXPECT_EQ(h, 88u);

    // The reader is used directly to see the header fields. GAMMA is parsed, and with no EXPOSURE
    // line the exposure stays at 1.
    qrx_hdr::reader in;
    ASSERT_TRUE(in.open(Write("g.hdr", Bytes().text("#?RADIANCE\nGAMMA=2.2\n\n-Y 1 +X 1\n"))));
    EXPECT_FLOAT_EQ(in.hdr_header()->gamma, 2.2f);
    EXPECT_FLOAT_EQ(in.hdr_header()->exposure, 1.0f);
    // A second open on a reader that is already open returns false.
    EXPECT_FALSE(in.open(dir.file("g.hdr")));
}

TEST_F(HdrFixture, HostileFilesGiveTheirCodesWithoutOverrunning) {
    struct Case {
        const char* file;
        unsigned code;
        bool imageUnchanged;
        const char* fault;
    };
    // Each case gives the expected code and whether the 1 x 1 image passed in must come back
    // untouched. Only the oversized declaration and the 32-bit pixel-count overflow are required
    // to leave it unchanged. A 5000-byte header line still loads.
    const Case cases[] = {
        {"hdr_rle_huge.hdr", 33, true, "30000 x 60000 declared by an 89-byte file"},
        {"hdr_pixel_overflow.hdr", 32, true, "pixel count beyond 32 bits"},
        {"hdr_scanline_width_lie.hdr", 33, false, "scanline width differs from the picture's"},
        {"hdr_plane_overrun.hdr", 33, false, "run longer than its plane, in the first scanline"},
        {"hdr_truncated.hdr", 33, false, "scanlines stop early"},
        {"hdr_long_header_line.hdr", 0, false, "5000-byte header line"},
    };
    for (const auto& c : cases) {
        qrx_image_hdr image(1, 1);
        image.at(0, 0) = qrx_RGBAn8(9, 9, 9, 9);
        EXPECT_EQ(tool.load(DataPath(std::string("hostile/") + c.file), image), c.code) << c.fault;
        if (c.imageUnchanged) {
            EXPECT_EQ(image.width, 1u) << c.fault;
            EXPECT_EQ(image.at(0, 0), qrx_RGBAn8(9, 9, 9, 9)) << c.fault;
        }
    }
    // The damaged first scanline is reported though the second one decodes.
    qrx_image_hdr image;
    EXPECT_EQ(tool.load(DataPath("hostile/hdr_plane_overrun.hdr"), image), 33u);
    ASSERT_EQ(image.height, 2u);
    EXPECT_EQ(image.at(0, 1), qrx_RGBAn8(9, 9, 9, 9));
    // Scanlines never read stay zero.
    EXPECT_EQ(tool.load(DataPath("hostile/hdr_truncated.hdr"), image), 33u);
    ASSERT_EQ(image.height, 4u);
    EXPECT_EQ(image.at(7, 1), qrx_RGBAn8(7, 7, 7, 7));
    EXPECT_EQ(image.at(0, 3), qrx_RGBAn8(0, 0, 0, 0));
}

TEST(HdrPreviewTest, PreviewIsTwiceAsWideAsHigh) {
    struct Case {
        unsigned w, h, askW, askH, outW, outH;
    };
    // With no size asked for, every case here fits width = min(source width, 200) and height =
    // width / 2. For example, 300 x 100 gives 200 x 100 and 150 x 100 gives 150 x 75. An explicit
    // 80 x 40 is used as given.
    const Case cases[] = {
        {100, 100, 0, 0, 100, 50},  {300, 100, 0, 0, 200, 100}, {150, 100, 0, 0, 150, 75},
        {200, 100, 0, 0, 200, 100}, {40, 20, 80, 40, 80, 40},
    };
    for (const auto& c : cases) {
        qrx_image_hdr image(c.w, c.h);
        std::unique_ptr<qrx_image_RGBAn8> preview(
            image.get_displayable_rgba_image(c.askW, c.askH, false));
        EXPECT_EQ(preview->width, c.outW) << c.w << "x" << c.h;
        EXPECT_EQ(preview->height, c.outH) << c.w << "x" << c.h;
    }
}

TEST(HdrPreviewTest, PreviewSamplesNearestAndLeavesTheRestTransparent) {
    qrx_image_hdr image(4, 2);
    for (unsigned x = 0; x < 4; ++x)
        for (unsigned y = 0; y < 2; ++y)
            image.at(x, y) = qrx_RGBAn8(x, y, 7, 128);
    // Going from 4 x 2 to 2 x 1 halves both axes, so output column x takes source column 2x of row
    // 0, which means columns 0 and 2.
    std::unique_ptr<qrx_image_RGBAn8> half(image.get_displayable_rgba_image(2, 1, false));
    EXPECT_EQ(Pixels(*half),
              (std::vector<qrx_RGBAn8>{qrx_RGBAn8(0, 0, 7, 128), qrx_RGBAn8(2, 0, 7, 128)}));
    std::unique_ptr<qrx_image_RGBAn8> big(image.get_displayable_rgba_image(8, 4, false));
    EXPECT_EQ(big->at(3, 1), qrx_RGBAn8(1, 0, 7, 128));  // column 3 x 0.5, row 1 x 0.5
    EXPECT_EQ(big->at(4, 0), qrx_RGBAn8(0, 0, 0, 0));    // beyond the source width
}

TEST(HdrPreviewTest, ToneMappingScalesToKeyPointEighteen) {
    qrx_image_hdr black(4, 2);
    // An all-zero picture stays black but comes out fully opaque.
    std::unique_ptr<qrx_image_RGBAn8> dark(black.get_displayable_rgba_image(0, 0, true));
    for (const auto& p : Pixels(*dark))
        EXPECT_EQ(p, qrx_RGBAn8(0, 0, 0, 255));

    // A uniform grey of luminance c: the log sum starts at 1, so the
    // log-average is exp((1 + n ln c) / n).
    const float c = 0.5f;
    qrx_image_hdr grey(4, 2);
    for (unsigned i = 0; i < 8; ++i)
        qrx_hdr::float2rgbe(qrx_RGBf(c, c, c), grey.pixels[i]);
    std::unique_ptr<qrx_image_RGBAn8> shown(grey.get_displayable_rgba_image(0, 0, true));
    ASSERT_EQ(shown->width, 4u);
    // With c = 0.5 and n = 8, the average is exp(-4.545 / 8) ≈ 0.567. Each channel is then (0.09 /
    // 0.567)^(1/2.2) x 255 ≈ 110.
    const double average = std::exp((1.0 + 8 * std::log(c)) / 8);
    const double expected = std::pow(c * 0.18 / average, 1 / 2.2) * 255;
    for (const auto& p : Pixels(*shown)) {
        EXPECT_NEAR(p.r, expected, 1.0);
        EXPECT_NEAR(p.g, expected, 1.0);
        EXPECT_NEAR(p.b, expected, 1.0);
        EXPECT_EQ(p.a, 255);
    }
}

TEST(HdrImageTest, FloatResizeAndBilinearSampling) {
    qrx_image_hdr image;
    auto* data = new qrx_RGBf[2]{qrx_RGBf(0.0f, 0.0f, 0.0f), qrx_RGBf(2.0f, 1.0f, 0.5f)};
    ASSERT_TRUE(image.resize(2, 1, data, true));  // frees data
    qrx_RGBf out;
    ASSERT_TRUE(image.pixel(0.5f, 0.0f, out, true));
    // Half way, the weights are 128 and 127 of 255, as in the byte sampler, so red is 2 x 128/255
    // rather than exactly 1.
    EXPECT_NEAR(out.r, 2.0f * 128 / 255, 1e-5);
    ASSERT_TRUE(image.pixel(1.5f, 0.0f, out, true));
    EXPECT_FLOAT_EQ(out.g, 1.0f);
    // At 1.5 the right neighbour weighs 128 and the left 127. Wrapping makes column 0, which is
    // black, the right neighbour, so only 127/255 of column 1 remains.
    ASSERT_TRUE(image.pixel(1.5f, 0.0f, out, false));
    EXPECT_NEAR(out.g, 1.0f * 127 / 255, 1e-5);  // wraps onto column 0
    // x = 2.0 lies past the last column and fails even with clamping.
    EXPECT_FALSE(image.pixel(2.0f, 0.0f, out, true));
    // Growing to 5 x 5 leaves the pixels zero, and set() refuses x = 5.
    EXPECT_TRUE(image.resize(5, 5, true));
    EXPECT_EQ(image.width, 5u);
    EXPECT_EQ(image.at(4, 4), qrx_RGBAn8(0, 0, 0, 0));
    EXPECT_FALSE(image.set(5, 0, qrx_RGBf(1, 1, 1)));
}

// Reads 16-bit little-endian RGB rows as floats in [0, 1].
std::vector<qrx_RGBf> ReadRgb16(const std::string& path) {
    const std::string bytes = testsupport::readFile(path);
    std::vector<qrx_RGBf> out;
    // Each pixel is six bytes: red, green and blue as 16-bit little-endian words. The i + 6 bound
    // drops a trailing partial pixel.
    for (size_t i = 0; i + 6 <= bytes.size(); i += 6) {
        const auto word = [&](size_t at) {
            return (static_cast<unsigned char>(bytes[at]) |
                    (static_cast<unsigned char>(bytes[at + 1]) << 8)) /
                   65535.0f;
        };
        out.emplace_back(word(i), word(i + 2), word(i + 4));
    }
    return out;
}

TEST_F(HdrFixture, ReadsImageMagickFilesLikeImageMagick) {
    const std::string path = DataPath("third_party/im_rle.hdr");
    qrx_image_hdr image;
    ASSERT_EQ(tool.load(path, image), 0u);
    ASSERT_EQ(image.width, 23u);
    ASSERT_EQ(image.height, 17u);
    // The .rgb16 file beside it holds ImageMagick's decoding, one entry per pixel in the same
    // order. Each channel must agree within 1e-3.
    const std::vector<qrx_RGBf> reference = ReadRgb16(path + ".rgb16");
    ASSERT_EQ(reference.size(), image.pixel_count());
    for (uint64_t i = 0; i < image.pixel_count(); ++i) {
        qrx_RGBf ours;
        qrx_hdr::rgbe2float(image.pixels[i], ours);
        ASSERT_NEAR(ours.r, reference[i].r, 1e-3) << i;
        ASSERT_NEAR(ours.g, reference[i].g, 1e-3) << i;
        ASSERT_NEAR(ours.b, reference[i].b, 1e-3) << i;
    }
}

TEST_F(HdrFixture, FilesWeWriteOpenInImageMagickWithTheSameColours) {
    if (!imagetest::HaveImageMagick()) GTEST_SKIP() << "imagemagick missing";
    qrx_image_hdr image(9, 5);
    for (unsigned y = 0; y < 5; ++y)
        for (unsigned x = 0; x < 9; ++x)
            image.set(x, y, qrx_RGBf(x / 9.0f, y / 5.0f, 0.3f));
    const std::string path = dir.file("ours.hdr");
    ASSERT_EQ(tool.save(path, image), 0u);
    // Writes ImageMagick's reading of our file as raw 16-bit little-endian RGB, the layout
    // ReadRgb16 expects. The command must exit with 0.
    ASSERT_EQ(imagetest::Run("convert '" + path +
                             "' -auto-orient -set colorspace sRGB -depth 16 -endian LSB 'RGB:" +
                             path + ".rgb16' 2>/dev/null"),
              0);
    const std::vector<qrx_RGBf> theirs = ReadRgb16(path + ".rgb16");
    // 9 x 5 = 45 pixels.
    ASSERT_EQ(theirs.size(), 45u);
    for (unsigned i = 0; i < 45; ++i) {
        qrx_RGBf ours;
        qrx_hdr::rgbe2float(image.pixels[i], ours);
        EXPECT_NEAR(ours.r, theirs[i].r, 1e-3) << i;
        EXPECT_NEAR(ours.g, theirs[i].g, 1e-3) << i;
        EXPECT_NEAR(ours.b, theirs[i].b, 1e-3) << i;
    }
}

}  // namespace
