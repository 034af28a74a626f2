// The bitmap: decoding files and bytes with the colour-model and depth rules,
// its layout setters, deep copies, and writing by type identifier.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MediaTestSupport.h"
#include "platform/media/Bitmap.h"

using OpenGL::Image::Bitmap;
using platform::media::PlatformImage;
using testsupport::TempDir;

namespace {

// A one-picture file (its format from the name) made by ffmpeg from a colour
// source in the given pixel format.
std::string MakePng(const TempDir& dir, const std::string& name, const std::string& colour,
                    const std::string& size, const std::string& pixelFormat) {
    // Runs ffmpeg on a one-frame lavfi colour source, converted to pixelFormat by the format
    // filter. The -y flag overwrites any existing file, and the output type follows the extension
    // of name. A failed run is reported with the name, but the path is still returned.
    const std::string path = dir.file(name);
    EXPECT_TRUE(mediatest::Run("ffmpeg -v error -y -f lavfi -i 'color=c=" + colour + ":s=" + size +
                               ",format=" + pixelFormat + "' -frames:v 1 '" + path + "'"))
        << name;
    return path;
}

// Wraps width x height pixels of four bytes each as a PlatformImage; premultiplied says whether
// the colours are already scaled by alpha.
PlatformImage Picture(int width, int height, std::vector<uint8_t> rgba, bool premultiplied) {
    return PlatformImage::fromPixels(rgba.data(), width, height, premultiplied);
}

}  // namespace

TEST(Bitmap, SixteenBitPngIsRefused) {
    if (!mediatest::HasProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    TempDir dir;
    // Both 48-bit RGB and 64-bit RGBA, at 16 bits a channel, must be refused by LoadBitmap and by
    // the path constructor alike.
    for (const char* format : {"rgb48be", "rgba64be"}) {
        const std::string path =
            MakePng(dir, std::string(format) + ".png", "0x0A141E", "4x3", format);
        Bitmap bitmap;
        EXPECT_FALSE(bitmap.LoadBitmap(path)) << format;
        EXPECT_EQ(bitmap.GetBitmapData(), nullptr);
        // The constructor leaves an empty bitmap.
        const Bitmap fromPath(path);
        EXPECT_EQ(fromPath.GetBitmapWidth(), 0u);
        EXPECT_EQ(fromPath.GetBitmapBitsPerPixel(), 0u);
        EXPECT_EQ(fromPath.GetBitmapData(), nullptr);
    }
}

TEST(Bitmap, EightBitGreyPngLoadsAsRgba) {
    if (!mediatest::HasProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    TempDir dir;
    const std::string path = MakePng(dir, "grey.png", "0x5A5A5A", "4x2", "gray");
    const Bitmap bitmap(path);
    ASSERT_NE(bitmap.GetBitmapData(), nullptr);
    EXPECT_EQ(bitmap.GetBitmapWidth(), 4u);
    EXPECT_EQ(bitmap.GetBitmapHeight(), 2u);
    // Row bytes of 16 for 4 pixels means four bytes a pixel in the buffer, while bits per pixel
    // and the colour model still describe the file's single grey channel. Size is 16 x 2 rows =
    // 32.
    EXPECT_EQ(bitmap.GetBitmapRowBytes(), 16u);
    EXPECT_EQ(bitmap.GetBitmapSize(), 32u);
    EXPECT_EQ(bitmap.GetBitmapBitsPerPixel(), 8u);
    EXPECT_EQ(bitmap.GetBitmapBitsPerComponent(), 8u);
    EXPECT_EQ(bitmap.GetBitmapColorSpaceModel(), Bitmap::kModelMonochrome);
    EXPECT_EQ(bitmap.GetBitmapAlphaInfo(), Bitmap::kAlphaNone);
    const uint8_t* p = bitmap.GetBitmapData() + 4;  // pixel (1, 0)
    // The grey level as ImageMagick decodes it.
    std::string reference;
    // The expected level is read from the file itself and rounded to 0..255, so the check does not
    // depend on how ffmpeg turned the requested colour into grey.
    ASSERT_TRUE(mediatest::Run("identify -format '%[fx:int(255*p{1,0}.r+0.5)]' '" + path + "'",
                               &reference));
    EXPECT_EQ(p[0], std::stoi(reference));
    EXPECT_EQ(p[0], p[1]);
    EXPECT_EQ(p[1], p[2]);
    EXPECT_EQ(p[3], 255);
}

TEST(Bitmap, LoadsFromBytesWithAlphaPremultiplied) {
    if (!mediatest::HasProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    TempDir dir;
    const std::string png =
        testsupport::readFile(MakePng(dir, "half.png", "0xC86432@0.5", "2x2", "rgba"));
    Bitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmap(png.data(), png.size()));
    EXPECT_EQ(bitmap.GetBitmapColorSpaceModel(), Bitmap::kModelRGB);
    EXPECT_NE(bitmap.GetBitmapAlphaInfo(), Bitmap::kAlphaNone);
    const uint8_t* p = bitmap.GetBitmapData();
    const int alpha = p[3];
    // Colour 0xC86432 at half opacity gives alpha about 128. Once premultiplied, red, green and
    // blue become 200, 100 and 50 times 128/255, roughly 100, 50 and 25, each within 2.
    EXPECT_NEAR(alpha, 128, 1);
    EXPECT_NEAR(p[0], 200 * alpha / 255, 2);
    EXPECT_NEAR(p[1], 100 * alpha / 255, 2);
    EXPECT_NEAR(p[2], 50 * alpha / 255, 2);
}

TEST(Bitmap, ReadsFormatsTheToolkitHasNoReaderFor) {
    if (!mediatest::HasProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    TempDir dir;
    struct Case {
        const char* name;
        const char* pixelFormat;
        bool alpha;
    };
    // Covers TGA and TIFF files in straight-alpha and opaque pixel formats; the opaque ones must
    // load with alpha 255 and red near its full 200.
    for (const Case& c : {Case{"half.tga", "bgra", true}, Case{"opaque.tga", "bgr24", false},
                          Case{"half.tif", "rgba", true}, Case{"opaque.tif", "rgb24", false}}) {
        const std::string path = MakePng(dir, c.name, "0xC86432@0.5", "6x4", c.pixelFormat);
        Bitmap bitmap;
        ASSERT_TRUE(bitmap.LoadBitmap(path)) << c.name;
        EXPECT_EQ(bitmap.GetBitmapWidth(), 6u) << c.name;
        EXPECT_EQ(bitmap.GetBitmapHeight(), 4u) << c.name;
        EXPECT_EQ(bitmap.GetBitmapColorSpaceModel(), Bitmap::kModelRGB) << c.name;
        EXPECT_EQ(bitmap.GetBitmapAlphaInfo() != Bitmap::kAlphaNone, c.alpha) << c.name;
        const uint8_t* p = bitmap.GetBitmapData();
        EXPECT_NEAR(p[3], c.alpha ? 128 : 255, 1) << c.name;
        EXPECT_NEAR(p[0], 200 * p[3] / 255, 2) << c.name;
        // From memory as well.
        const std::string bytes = testsupport::readFile(path);
        Bitmap fromBytes;
        EXPECT_TRUE(fromBytes.LoadBitmap(bytes.data(), bytes.size())) << c.name;
    }
}

TEST(Bitmap, RefusesAHugeDeclaredSizeBeforeReadingPixels) {
    TempDir dir;
    // A TGA header promising 65535 x 65535 32-bit pixels, followed by a few bytes.
    std::string header(18, '\0');
    header[2] = 2;  // uncompressed true colour
    header[12] = header[13] = header[14] = header[15] = '\xff';
    header[16] = 32;
    header[17] = 8;
    testsupport::writeFile(dir.file("huge.tga"), header + std::string(64, '\x7f'));
    Bitmap bitmap;
    EXPECT_FALSE(bitmap.LoadBitmap(dir.file("huge.tga")));
    const std::string bytes = testsupport::readFile(dir.file("huge.tga"));
    EXPECT_FALSE(bitmap.LoadBitmap(bytes.data(), bytes.size()));
}

TEST(Bitmap, RefusesWhatIsNotAPictureAndKeepsItsPixels) {
    TempDir dir;
    Bitmap bitmap(Picture(2, 2, std::vector<uint8_t>(16, 255), true));
    ASSERT_EQ(bitmap.GetBitmapWidth(), 2u);
    ASSERT_TRUE(bitmap.BitmapToFile(dir.file("white.png"), "public.png"));

    testsupport::writeFile(dir.file("text.png"), "not a picture at all");
    // The first 40 bytes of a valid PNG: a real signature with the pixel data cut off.
    const std::string truncated = testsupport::readFile(dir.file("white.png")).substr(0, 40);
    testsupport::writeFile(dir.file("cut.png"), truncated);
    EXPECT_FALSE(bitmap.LoadBitmap(dir.file("text.png")));
    EXPECT_FALSE(bitmap.LoadBitmap(dir.file("cut.png")));
    EXPECT_FALSE(bitmap.LoadBitmap(dir.file("missing.png")));
    EXPECT_FALSE(bitmap.LoadBitmap(std::string()));
    EXPECT_FALSE(bitmap.LoadBitmap(truncated.data(), truncated.size()));
    EXPECT_FALSE(bitmap.LoadBitmap(nullptr, 10));
    EXPECT_FALSE(bitmap.LoadBitmap(PlatformImage()));
    // After seven failed loads, including an empty path, null bytes and a null image, the earlier
    // 2 x 2 white pixels remain.
    EXPECT_EQ(bitmap.GetBitmapWidth(), 2u);
    EXPECT_EQ(bitmap.GetBitmapData()[0], 255);
}

TEST(Bitmap, CopiesAreDeep) {
    Bitmap original(Picture(2, 1, {0, 0, 255, 255, 0, 0, 255, 255}, true));
    const Bitmap copy(original);
    Bitmap assigned;
    assigned = original;
    // Copy construction, assignment and construction from a pointer each allocate their own pixel
    // buffer holding the same contents.
    const Bitmap fromPointer(&original);
    for (const Bitmap* b : {&copy, static_cast<const Bitmap*>(&assigned), &fromPointer}) {
        ASSERT_NE(b->GetBitmapData(), nullptr);
        EXPECT_NE(b->GetBitmapData(), original.GetBitmapData());
        EXPECT_EQ(b->GetBitmapData()[2], 255);
        EXPECT_EQ(b->GetBitmapWidth(), 2u);
    }
    // Pixels that were the caller's become the copy's own.
    uint8_t callers[8] = {1, 2, 3, 255, 4, 5, 6, 255};
    Bitmap pointing(2, 1);
    // With false, the bitmap points at the caller's array; with true, as used further down, it
    // takes a copy.
    ASSERT_TRUE(pointing.SetBitmapData(false, callers));
    EXPECT_EQ(pointing.GetBitmapData(), callers);
    const Bitmap owned(pointing);
    callers[0] = 99;
    // Copying a bitmap that points at outside pixels still gives the copy its own bytes, so later
    // changes to callers do not reach it.
    EXPECT_EQ(owned.GetBitmapData()[0], 1);
    EXPECT_EQ(Bitmap(static_cast<const Bitmap*>(nullptr)).GetBitmapData(), nullptr);
}

TEST(Bitmap, LayoutSettersAndShortBuffers) {
    Bitmap bitmap(5, 3);
    // A 5 x 3 bitmap defaults to four bytes a pixel, giving 20 row bytes and 60 in all, and has no
    // pixel buffer until data is set.
    EXPECT_EQ(bitmap.GetBitmapRowBytes(), 20u);
    EXPECT_EQ(bitmap.GetBitmapSize(), 60u);
    EXPECT_EQ(bitmap.GetBitmapData(), nullptr);
    EXPECT_TRUE(bitmap.BitmapToCGImage().isNull());

    const std::string pixels(60, '\x40');
    ASSERT_TRUE(bitmap.SetBitmapData(true, pixels.data()));
    EXPECT_NE(bitmap.GetBitmapData(), reinterpret_cast<const uint8_t*>(pixels.data()));
    const PlatformImage image = bitmap.BitmapToCGImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 5);
    EXPECT_EQ(image.height(), 3);

    // Three samples a pixel: fewer bytes than an RGBA picture needs.
    bitmap.SetBitmapBitsPerPixel(24);
    bitmap.SetBitmapBitsPerComponent(8);
    bitmap.SetBitmapSamplesPerPixel(3);
    // SetBitmapSize recomputes the layout from the new three-sample depth, giving 5 x 3 = 15 row
    // bytes and 45 in all, and drops the old pixels. The 60-byte string then supplies more than
    // enough.
    ASSERT_TRUE(bitmap.SetBitmapSize(5, 3));
    EXPECT_EQ(bitmap.GetBitmapRowBytes(), 15u);
    EXPECT_EQ(bitmap.GetBitmapSize(), 45u);
    EXPECT_EQ(bitmap.GetBitmapData(), nullptr);
    ASSERT_TRUE(bitmap.SetBitmapData(true, pixels.data()));
    // Three-byte pixels cannot become an RGBA platform image, so the conversion yields a null
    // image; a null data pointer is refused.
    EXPECT_TRUE(bitmap.BitmapToCGImage().isNull());
    EXPECT_FALSE(bitmap.SetBitmapData(false, nullptr));
}

TEST(Bitmap, WritesEveryTypeIdentifierAsARealFile) {
    if (!mediatest::HasProgram("identify")) GTEST_SKIP() << "ImageMagick is not installed";
    TempDir dir;
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 7 * 5; ++i)
        pixels.insert(pixels.end(), {30, 160, 90, 255});
    // Premultiplied red of 100 at alpha 100 is full red in straight form, so this one pixel checks
    // that writers undo premultiplication.
    pixels[0] = 100;  // one half-transparent red pixel, premultiplied
    pixels[1] = pixels[2] = 0;
    pixels[3] = 100;
    Bitmap bitmap(Picture(7, 5, pixels, true));
    struct Case {
        const char* identifier;
        const char* format;
    };
    // Pairs each type identifier with the format ImageMagick should detect; an empty identifier
    // must produce JPEG.
    const Case cases[] = {
        {"public.jpeg", "JPEG"},
        {"public.png", "PNG"},
        {"com.microsoft.bmp", "BMP"},
        {"public.tiff", "TIFF"},
        {"com.truevision.tga-image", "TGA"},
        {"com.compuserve.gif", "GIF"},
        {"com.adobe.photoshop-image", "PSD"},
        {"", "JPEG"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The name's extension says nothing: the identifier chooses.
        const std::string path = dir.file("out" + std::to_string(n++) + ".img");
        ASSERT_TRUE(bitmap.BitmapToFile(path, c.identifier)) << c.identifier;
        // The detected format followed by width and height must read "<format> 7 5".
        std::string seen = mediatest::Identify(path, c.format);
        // ImageMagick names BMP files by their header version ("BMP3").
        if (seen.rfind("BMP", 0) == 0) seen = "BMP" + seen.substr(seen.find(' '));
        EXPECT_EQ(seen, std::string(c.format) + " 7 5") << c.identifier;
    }
    // What it wrote as PNG reads back with the same pixels.
    const Bitmap back(dir.file("out1.img"));
    ASSERT_EQ(back.GetBitmapSize(), bitmap.GetBitmapSize());
    EXPECT_EQ(
        std::vector<uint8_t>(back.GetBitmapData(), back.GetBitmapData() + back.GetBitmapSize()),
        pixels);
}

TEST(Bitmap, WritingFailsWithoutPathPixelsOrKnownIdentifier) {
    TempDir dir;
    Bitmap bitmap(Picture(2, 2, std::vector<uint8_t>(16, 255), true));
    EXPECT_FALSE(bitmap.BitmapToFile("", "public.png"));
    // An identifier outside the supported list fails and must not leave a file behind; missing
    // folders fail for PNG and TIFF alike.
    EXPECT_FALSE(bitmap.BitmapToFile(dir.file("x.pct"), "com.apple.pict"));
    EXPECT_FALSE(testsupport::exists(dir.file("x.pct")));
    EXPECT_FALSE(bitmap.BitmapToFile(dir.file("no/such/folder/x.png"), "public.png"));
    EXPECT_FALSE(bitmap.BitmapToFile(dir.file("no/such/folder/x.tif"), "public.tiff"));
    Bitmap empty;
    // A bitmap with no pixels has nothing to write, so the call fails.
    EXPECT_FALSE(empty.BitmapToFile(dir.file("e.png"), "public.png"));
}
