/*
 * Exercises the FreeImage-backed ImageTool by loading and saving pictures that Pillow writes and
 * decodes, comparing pixels byte for byte against Pillow's own RGBA decoding. A fixture gives each
 * test a temporary folder, a recording log the tool writes its errors to, and an empty shared
 * decode cache at the start and end, and skips the test when python3 with PIL is missing. Failures
 * come back as numeric codes paired with a last log line: 33 for unreadable files, 80 for pictures
 * with no 32-bit form, 17 for unknown extensions and 49 for failed saves. The cache tests show
 * that load shares the cached array without owning it, while load_nocache fills an array of the
 * image's own.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "TestSupport.h"
#include "image/freeimage/ImageTool.h"
#include "image/hdr/qrx_hdrtool.h"
#include "image/hdr/qrx_image_hdr.h"

using imagetest::Pixels;
using imagetest::ReferencePixels;
using Korvel::ImageTool;
using QRX::qrx_image_RGBAn8;
using QRX::qrx_RGBAn8;

namespace {

// Every test starts and ends with an empty shared cache; images filled from the
// cache are dropped inside the test body, before the cache is cleared.
struct ImageToolFixture : ::testing::Test {
    // dir and log are declared before tool, so tool is built with a live log pointer and,
    // destroyed first, does not outlive it.
    testsupport::TempDir dir;
    imagetest::RecordingLog log;
    ImageTool tool{&log};

    void SetUp() override {
        // TearDown still runs after GTEST_SKIP in SetUp, so its cache check must also hold for
        // skipped tests.
        if (!imagetest::HavePillow()) GTEST_SKIP() << "python3-pil is not installed";
        ASSERT_EQ(ImageTool::clear_cache(), 0u);
    }
    void TearDown() override { EXPECT_EQ(ImageTool::clear_cache(), 0u); }

    // Runs Python with PIL's Image imported. Its standard error (libtiff is
    // talkative) is shown only when it fails.
    void Pillow(const std::string& code) {
        // Every call reuses one script name and overwrites the previous script; standard error
        // goes to the .err file, which is read only to build the failure message.
        const std::string script = dir.file("make.py");
        testsupport::writeFile(script, "from PIL import Image\n" + code);
        ASSERT_EQ(imagetest::Run("/usr/bin/python3 " + script + " 2> " + script + ".err"), 0)
            << code << testsupport::readFile(script + ".err");
    }

    // A w x h RGBA picture written by PIL; `pixels` lists (r, g, b, a) tuples
    // in Python syntax, top row first.
    std::string PillowRgba(const std::string& name, unsigned w, unsigned h,
                           const std::string& pixels) {
        const std::string path = dir.file(name);
        // The path and pixel text are pasted into Python source between single quotes without
        // escaping, so they must not contain quotes.
        Pillow("im = Image.new('RGBA', (" + std::to_string(w) + ", " + std::to_string(h) +
               "))\nim.putdata([" + pixels + "])\nim.save('" + path + "')\n");
        return path;
    }

    // Gives an empty string when nothing was logged, so comparisons fail cleanly instead of
    // reading from an empty vector.
    std::string LastLine() const { return log.lines.empty() ? "" : log.lines.back(); }
};

// The four pixels of kPattern in C++ form and in the same order: half transparent, opaque, fully
// clear and opaque black.
const qrx_RGBAn8 kHalf(200, 100, 50, 128), kOpaque(255, 1, 254, 255), kClear(10, 20, 30, 0),
    kBlack(0, 0, 0, 255);
const char kPattern[] = "(200, 100, 50, 128), (255, 1, 254, 255), (10, 20, 30, 0), (0, 0, 0, 255)";

// Top-down means the first pixel in memory is the first one PIL was given, and y_inverted stays
// false.
TEST_F(ImageToolFixture, LoadsRowsTopDownAndPremultipliesOnlyWhenAsked) {
    const std::string path = PillowRgba("p.png", 2, 2, kPattern);
    qrx_image_RGBAn8 straight;
    ASSERT_EQ(tool.load_nocache(path, straight, false), 0u);
    EXPECT_EQ(straight.width, 2u);
    EXPECT_EQ(straight.height, 2u);
    EXPECT_TRUE(straight.owns_pixels);
    EXPECT_FALSE(straight.y_inverted);
    EXPECT_EQ(Pixels(straight), (std::vector<qrx_RGBAn8>{kHalf, kOpaque, kClear, kBlack}));

    qrx_image_RGBAn8 premultiplied;
    // Premultiplying scales each colour by alpha / 255: 200 * 128 / 255 gives 100, 100 gives 50
    // and 50 gives 25; the fully clear pixel becomes all zeros, and opaque pixels are unchanged.
    ASSERT_EQ(tool.load_nocache(path, premultiplied, true), 0u);
    EXPECT_EQ(Pixels(premultiplied), (std::vector<qrx_RGBAn8>{qrx_RGBAn8(100, 50, 25, 128), kOpaque,
                                                              qrx_RGBAn8(0, 0, 0, 0), kBlack}));
    // Successful loads write nothing to the log.
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(ImageToolFixture, GreyPalette24BitPicturesLoadOpaqueAsAnotherReaderDecodesThem) {
    struct Case {
        const char* name;
        const char* mode;  // PIL mode the picture is saved in
        unsigned bpp;      // as FreeImage loads the file
    };
    const Case cases[] = {
        {"grey.png", "L", 8},     {"palette.png", "P", 8}, {"grey.bmp", "L", 8},
        {"palette.bmp", "P", 8},  {"rgb.png", "RGB", 24},  {"rgb.bmp", "RGB", 24},
        {"rgba.png", "RGBA", 32},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        const std::string reference = path + ".rgba";
        // Pillow saves the same 3 x 2 RGB pixels in each mode, then writes its own RGBA decoding
        // of the saved file as raw bytes for ReferencePixels to read.
        Pillow(
            "im = Image.new('RGB', (3, 2))\n"
            "im.putdata([(255, 0, 0), (0, 255, 0), (0, 0, 255), (9, 99, 199), (128, 128, "
            "128), (250, 250, 5)])\n"
            "im.convert('" +
            std::string(c.mode) + "').save('" + path +
            "')\n"
            "open('" +
            reference + "', 'wb').write(Image.open('" + path + "').convert('RGBA').tobytes())\n");
        qrx_image_RGBAn8 image;
        // Premultiplying changes nothing here because every pixel is opaque, as the following loop
        // requires.
        ASSERT_EQ(tool.load_nocache(path, image, true), 0u) << c.name;
        EXPECT_EQ(Pixels(image), ReferencePixels(reference)) << c.name;
        for (const qrx_RGBAn8& p : Pixels(image))
            EXPECT_EQ(p.a, 255) << c.name;
        // get_bpp reports the depth FreeImage keeps: 8 for grey and palette files, 24 for RGB and
        // 32 for RGBA.
        EXPECT_EQ(tool.get_bpp(path), c.bpp) << c.name;
    }
}

// load returns the cached array for a path without giving the image ownership, and keeps returning
// it even after the file changes.
TEST_F(ImageToolFixture, CachedLoadDecodesOnceAndSharesThePixelsWithoutOwning) {
    const std::string path = PillowRgba("c.png", 2, 2, kPattern);
    qrx_image_RGBAn8 first;
    ASSERT_EQ(tool.load(path, first, false), 0u);
    EXPECT_FALSE(first.owns_pixels);

    // A changed file is not looked at again: the second load is the cached one.
    PillowRgba("c.png", 1, 1, "(1, 2, 3, 4)");
    qrx_image_RGBAn8 second;
    ASSERT_EQ(tool.load(path, second, false), 0u);
    EXPECT_EQ(second.pixels, first.pixels);
    EXPECT_FALSE(second.owns_pixels);
    EXPECT_EQ(second.width, 2u);
    EXPECT_EQ(Pixels(second), (std::vector<qrx_RGBAn8>{kHalf, kOpaque, kClear, kBlack}));

    // Loading another file of the same size into a borrowing image gives it an
    // array of its own: the cached pixels stay as they were.
    const std::string other = PillowRgba("o.png", 2, 2,
                                         "(9, 9, 9, 9), (8, 8, 8, 8), "
                                         "(7, 7, 7, 7), (6, 6, 6, 6)");
    ASSERT_EQ(tool.load_nocache(other, second, false), 0u);
    EXPECT_NE(second.pixels, first.pixels);
    EXPECT_TRUE(second.owns_pixels);
    EXPECT_EQ(Pixels(first), (std::vector<qrx_RGBAn8>{kHalf, kOpaque, kClear, kBlack}));
    // An array the image owns at the right size is reused.
    qrx_RGBAn8* const own = second.pixels;
    ASSERT_EQ(tool.load_nocache(other, second, false), 0u);
    EXPECT_EQ(second.pixels, own);

    // first stops borrowing the cached array, and second already has its own, so nothing points
    // into the cache when it is cleared; the next load then decodes the file again and sees the 1
    // x 1 picture.
    first.resize(0, 0, nullptr, true);
    ASSERT_EQ(ImageTool::clear_cache(), 0u);
    qrx_image_RGBAn8 fresh;
    ASSERT_EQ(tool.load(path, fresh, false), 0u);
    EXPECT_EQ(Pixels(fresh), (std::vector<qrx_RGBAn8>{qrx_RGBAn8(1, 2, 3, 4)}));
}

// Each bad file gives 33 with a Cannot read line, leaves the 1 x 1 image's size and pixel pointer
// as they were, gets bpp 0, and fails with 33 through the cached load as well.
TEST_F(ImageToolFixture, FilesFreeImageCannotReadGive33AndLeaveTheImageAlone) {
    const std::string good = PillowRgba("good.png", 2, 2, kPattern);
    const std::string png = testsupport::readFile(good);
    struct Case {
        const char* name;
        std::string bytes;
        bool write;
    };
    const Case cases[] = {
        {"text.png", "not a picture at all\n", true},
        {"empty.jpg", "", true},
        {"truncated.png", png.substr(0, 60), true},
        {"missing.png", "", false},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        // missing.png is never written, so a path that does not exist is expected to fail the same
        // way as an unreadable file.
        if (c.write) testsupport::writeFile(path, c.bytes);
        qrx_image_RGBAn8 image(1, 1);
        qrx_RGBAn8* const before = image.pixels;
        EXPECT_EQ(tool.load_nocache(path, image, false), 33u) << c.name;
        EXPECT_EQ(LastLine(),
                  "ERROR: 'ImageTool::load_nocache' : Cannot read image '" + path + "'");
        EXPECT_EQ(image.pixels, before);
        EXPECT_EQ(image.width, 1u);
        EXPECT_EQ(tool.get_bpp(path), 0u) << c.name;
        EXPECT_EQ(tool.load(path, image, false), 33u) << c.name;
    }
    // FreeImage's own complaint about the truncated PNG reaches the log too.
    bool fromHandler = false;
    for (const std::string& line : log.lines)
        fromHandler |= line.rfind("ERROR: 'FreeImageErrorHandler' : (PNG) ", 0) == 0;
    EXPECT_TRUE(fromHandler);
}

TEST_F(ImageToolFixture, PicturesWithoutA32BitFormGive80) {
    // FreeImage reads Radiance files as floats and 16-bit grey as 16-bit integers;
    // neither has a 32-bit conversion.
    QRX::qrx_image_hdr hdr(2, 1);
    hdr.set(0, 0, QRX::qrx_RGBf(2.0f, 1.0f, 0.5f));
    const std::string radiance = dir.file("sky.hdr");
    ASSERT_EQ(QRX::qrx_hdrtool().save(radiance, hdr), 0u);
    const std::string grey16 = dir.file("grey16.png");
    Pillow("Image.new('I;16', (2, 2), 40000).save('" + grey16 + "')\n");

    // 96 is three 32-bit floats per pixel and 16 is one 16-bit grey sample; the log line quotes
    // the same number that get_bpp returns.
    const std::pair<std::string, int> cases[] = {{radiance, 96}, {grey16, 16}};
    for (const auto& [path, bpp] : cases) {
        qrx_image_RGBAn8 image;
        EXPECT_EQ(tool.load_nocache(path, image, false), 80u) << path;
        EXPECT_EQ(LastLine(), "ERROR: 'ImageTool::load_nocache' : Invalid format (BBP = " +
                                  std::to_string(bpp) + ")");
        // The image started empty and is left without pixels.
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(tool.get_bpp(path), static_cast<unsigned>(bpp));
    }
}

// Each extension, in any letter case, must produce its format's leading bytes; alpha is 255 - x,
// so formats that drop alpha must read back 255 instead.
TEST_F(ImageToolFixture, SavesTheFormatItsExtensionNamesInAnyCase) {
    struct Case {
        const char* name;
        std::string magic;  // the file's first bytes
        bool lossless;
        bool keepsAlpha;
    };
    const Case cases[] = {
        {"a.png", "\x89PNG", true, true},
        {"a.Png", "\x89PNG", true, true},
        {"a.tga", std::string("\0\0\x0A", 3), true, true},  // RLE true colour
        {"a.tif", "II*", true, true},
        {"a.TIFF", "II*", true, true},
        {"a.bmp", "BM", true, false},
        {"a.jpg", "\xFF\xD8\xFF", false, false},
        {"a.JPG", "\xFF\xD8\xFF", false, false},
    };
    qrx_image_RGBAn8 image(16, 8);
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 16; ++x)
            image.at(x, y) = qrx_RGBAn8(static_cast<unsigned char>(x * 16), 90,
                                        static_cast<unsigned char>(200 - y * 20),
                                        static_cast<unsigned char>(255 - x));
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        ASSERT_EQ(tool.save(path, image), 0u) << c.name;
        EXPECT_EQ(testsupport::readFile(path).substr(0, c.magic.size()), c.magic) << c.name;

        // Read back by the tool itself and, for the exact formats, by another
        // program (JPEG decoders may differ by a few levels).
        qrx_image_RGBAn8 back;
        ASSERT_EQ(tool.load_nocache(path, back, false), 0u) << c.name;
        // Only the lossless formats are compared with Pillow; JPEG is checked against the source
        // with a slack of 12 levels per colour channel.
        if (c.lossless) {
            const std::string reference = path + ".rgba";
            Pillow("open('" + reference + "', 'wb').write(Image.open('" + path +
                   "').convert('RGBA').tobytes())\n");
            EXPECT_EQ(Pixels(back), ReferencePixels(reference)) << c.name;
        }
        // ASSERT before the loop, so back.pixels is only indexed when both pictures have the same
        // pixel count.
        ASSERT_EQ(back.pixel_count(), image.pixel_count());
        for (uint64_t i = 0; i < image.pixel_count(); ++i) {
            const qrx_RGBAn8 want = image.pixels[i];
            const qrx_RGBAn8 got = back.pixels[i];
            const int slack = c.lossless ? 0 : 12;
            EXPECT_NEAR(got.r, want.r, slack) << c.name << " pixel " << i;
            EXPECT_NEAR(got.g, want.g, slack) << c.name << " pixel " << i;
            EXPECT_NEAR(got.b, want.b, slack) << c.name << " pixel " << i;
            EXPECT_EQ(got.a, c.keepsAlpha ? want.a : 255) << c.name << " pixel " << i;
        }
    }

    // The JPEG flags: progressive, without chroma subsampling.
    const std::string check = dir.file("jpeg.txt");
    Pillow("from PIL import JpegImagePlugin\nim = Image.open('" + dir.file("a.jpg") + "')\nopen('" +
           check +
           "', 'w').write('%s %d' % (bool(im.info.get('progressive')), "
           "JpegImagePlugin.get_sampling(im)))\n");
    EXPECT_EQ(testsupport::readFile(check), "True 0");
}

// Extensions with no writer give 17 and a line quoting the extension with its dot, or nothing when
// the name has no extension, and no file is created.
TEST_F(ImageToolFixture, SaveRefusesWhatItCannotWrite) {
    qrx_image_RGBAn8 image(2, 2);
    const std::pair<const char*, const char*> unknown[] = {
        {"a.jpeg", ".jpeg"}, {"a.gif", ".gif"}, {"noextension", ""}};
    for (const auto& [name, extension] : unknown) {
        const std::string path = dir.file(name);
        EXPECT_EQ(tool.save(path, image), 17u) << name;
        EXPECT_EQ(LastLine(),
                  std::string("ERROR: 'ImageTool::save' : Unknown format '") + extension + "'");
        EXPECT_FALSE(testsupport::exists(path));
    }

    const std::string nowhere = dir.file("missing/a.png");
    // A folder that does not exist makes the write fail with 49 and a Cannot save line naming the
    // path.
    EXPECT_EQ(tool.save(nowhere, image), 49u);
    EXPECT_EQ(LastLine(), "ERROR: 'ImageTool::save' : Cannot save image '" + nowhere + "'");

    qrx_image_RGBAn8 empty;
    // An empty picture also gives 49 and leaves no file.
    EXPECT_EQ(tool.save(dir.file("empty.png"), empty), 49u);
    EXPECT_FALSE(testsupport::exists(dir.file("empty.png")));
}

// All ImageTool instances write to one shared log: building second sends tool's messages to other,
// and once second is destroyed no log is set until third is built with log.
TEST_F(ImageToolFixture, TheLastToolConstructedOwnsTheSharedLogUntilItGoes) {
    const std::string path = dir.file("bad.png");
    testsupport::writeFile(path, "nope");
    qrx_image_RGBAn8 image;
    {
        imagetest::RecordingLog other;
        ImageTool second(&other);
        EXPECT_EQ(tool.load_nocache(path, image, false), 33u);
        EXPECT_EQ(other.lines.size(), 1u);
        EXPECT_TRUE(log.lines.empty());
    }
    // The second tool and its log are gone: nothing is written anywhere.
    EXPECT_EQ(tool.load_nocache(path, image, false), 33u);
    EXPECT_TRUE(log.lines.empty());
    ImageTool third(&log);
    EXPECT_EQ(tool.load_nocache(path, image, false), 33u);
    EXPECT_EQ(log.lines.size(), 1u);
}

}  // namespace
