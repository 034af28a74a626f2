// The codec table of the image layer: which rows read and write a file, sizes
// and alpha from headers alone, PSD files written straight from the picture,
// and libtiff's messages kept off standard error.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "TestSupport.h"
#include "foundation/qrx_path.h"
#include "image/ImageCodecs.h"
#include "image/freeimage/ImageTool.h"
#include "image/psd/qrx_psdtool.h"
#include "image/tga/qrx_tgatool.h"

using Korvel::CodecKind;
using Korvel::ImageCodecs;
using Korvel::ImageFileInfo;
using Korvel::LoadedImage;
using Korvel::XCExtensionTool;
using QRX::qrx_image_RGBAn8;
using QRX::qrx_RGBAn8;

namespace {

// Log that records every line handed to output; lines is mutable because output is const, so a
// const log can still collect what the codecs report.
class Lines : public QRX::qrx_log {
public:
    void output(const char* line) const override { lines.emplace_back(line); }
    mutable std::vector<std::string> lines;
};

// Turns a byte list into a std::string so hand-built headers can be joined with string literals
// while keeping their zero bytes, which a plain C string literal would stop at.
std::string Header(const std::vector<unsigned char>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// Checks that the extension, in any letter case, picks the codec row tried first, with FreeImage
// first for unknown or absent extensions, and that writers found by extension and by file type are
// the very same row.
TEST(ImageCodecs, ExtensionsChooseTheRowsAndOwnCodecsHaveTheLastWord) {
    const ImageCodecs& codecs = ImageCodecs::shared();
    struct Case {
        const char* path;
        const char* firstReader;
        size_t readers;  // at least
        CodecKind kind;
    };
    const Case cases[] = {
        {"a/picture.TGA", "TGA", 1, CodecKind::kPicture},
        {"sky.hdr", "HDR", 1, CodecKind::kHdr},
        {"layers.Psd", "PSD", 1, CodecKind::kPicture},
        {"photo.jpeg", "FreeImage", 1, CodecKind::kPicture},
        {"no-extension", "FreeImage", 1, CodecKind::kPicture},
    };
    for (const Case& c : cases) {
        // With false the list may hold further readers after the first; only the front row is
        // checked here.
        const auto readers = codecs.readers(c.path, false);
        ASSERT_GE(readers.size(), c.readers) << c.path;
        // ASSERT_GE ends the test before this line when the list is shorter than expected, so
        // front() is not reached on an empty list.
        EXPECT_EQ(readers.front()->name, c.firstReader) << c.path;
        EXPECT_EQ(readers.front()->kind, c.kind) << c.path;
    }
    // Our own codecs are final: a refusal is not tried elsewhere.
    EXPECT_EQ(codecs.readers("x.tga", true).size(), 1u);
    EXPECT_EQ(codecs.readers("x.psd", true).size(), 1u);

    struct Writer {
        const char* extension;
        XCExtensionTool::EFileType type;
    };
    // Extensions come with and without a leading dot and in mixed case; each must give a row of
    // the expected type, and writer(type) must return that same row pointer, so both lookups share
    // one table.
    for (const Writer& w : {Writer{"jpg", XCExtensionTool::eFileTypeJPEG},
                            Writer{".JPEG", XCExtensionTool::eFileTypeJPEG},
                            Writer{"tiff", XCExtensionTool::eFileTypeTIFF},
                            Writer{"psd", XCExtensionTool::eFileTypePhotoshop},
                            Writer{"gif", XCExtensionTool::eFileTypeGIF},
                            Writer{"hdr", XCExtensionTool::eFileTypeHDRI}}) {
        const Korvel::ImageCodec* row = codecs.writerForExtension(w.extension);
        ASSERT_TRUE(row) << w.extension;
        EXPECT_EQ(row->type, w.type) << w.extension;
        EXPECT_EQ(codecs.writer(w.type), row) << w.extension;
    }
    // An unknown extension, an empty string and a lone dot all give null rather than some default
    // writer.
    for (const char* unwritten : {"pct", "mov", "", "."})
        EXPECT_FALSE(codecs.writerForExtension(unwritten)) << unwritten;
    // PICT has a file type but no writer row.
    EXPECT_FALSE(codecs.writer(XCExtensionTool::eFileTypePICT));

    testsupport::TempDir dir;
    qrx_image_RGBAn8 image(2, 2);
    // Saving under an extension with no writer reports IMAGE_TOOL_UNKNOWN_FORMAT and must not
    // leave even an empty file behind.
    EXPECT_EQ(codecs.save(dir.file("a.pct"), image), Korvel::IMAGE_TOOL_UNKNOWN_FORMAT);
    EXPECT_FALSE(testsupport::exists(dir.file("a.pct")));
}

// Each hand-made file holds a header and only a few pixel bytes, so info has to succeed from the
// header while a full load of the same file fails.
TEST(ImageCodecs, SizeAndAlphaComeFromTheHeaderAlone) {
    testsupport::TempDir dir;
    // Headers of big pictures followed by a few bytes of pixels: the sizes are
    // answered, while loading the pixels fails.
    struct Case {
        const char* name;
        std::string bytes;
        unsigned width, height;
        bool alpha;
    };
    // The Radiance case gives its size line as -Y height +X width, so 2048 is the height and 65535
    // the width.
    const std::vector<Case> cases = {
        // Run-length grey TGA of 65535 x 2048.
        {"big.tga",
         Header({0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0x00, 0x08, 8, 0x20}) +
             "\xFF\x4D\xFF\x4D",
         65535, 2048, false},
        // Raw 32-bit TGA with alpha.
        {"alpha.tga", Header({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x10, 0x00, 0x04, 32, 8}),
         4096, 1024, true},
        {"big.hdr", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2048 +X 65535\n\x02\x02", 65535, 2048,
         false},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        testsupport::writeFile(path, c.bytes);
        ImageFileInfo info;
        ASSERT_TRUE(ImageCodecs::shared().info(path, info)) << c.name;
        EXPECT_EQ(info.width, c.width) << c.name;
        EXPECT_EQ(info.height, c.height) << c.name;
        EXPECT_EQ(info.alpha, c.alpha) << c.name;
        LoadedImage loaded;
        // A nonzero code is a failure; the short pixel data makes the full load fail even though
        // info succeeded.
        EXPECT_NE(ImageCodecs::shared().load(path, loaded), 0u) << c.name;
    }

    // A PNG cut a few bytes into its pixel data: FreeImage reads the size
    // without them.
    qrx_image_RGBAn8 picture(300, 200);
    imagetest::FillPattern(picture);
    const std::string png = dir.file("whole.png");
    ASSERT_EQ(ImageCodecs::shared().save(png, picture), 0u);
    const std::string cut = dir.file("cut.png");
    const std::string whole = testsupport::readFile(png);
    ASSERT_NE(whole.find("IDAT"), std::string::npos);
    // Keeps everything up to the IDAT chunk type plus the 4 bytes after it; if IDAT sits at offset
    // 70, bytes 0 to 77 remain, which includes the chunk's length field but almost none of its
    // compressed data.
    testsupport::writeFile(cut, whole.substr(0, whole.find("IDAT") + 8));
    ImageFileInfo info;
    ASSERT_TRUE(ImageCodecs::shared().info(cut, info));
    EXPECT_EQ(info.format, "PNG");
    EXPECT_EQ(info.width, 300u);
    EXPECT_EQ(info.height, 200u);
    // Alpha is reported because the picture was saved from RGBA pixels whose alpha FillPattern
    // varies.
    EXPECT_TRUE(info.alpha);
}

// Saves a PSD with TMPDIR pointed at an empty folder, then expects that folder still empty and the
// output folder holding only out.psd, so the writer uses no scratch file in either place.
TEST(ImageCodecs, PsdIsWrittenStraightFromThePicture) {
    testsupport::TempDir dir;
    testsupport::TempDir tmp;
    // Nothing goes through a temporary file, here or in TMPDIR.
    const char* previous = getenv("TMPDIR");
    // The old value is copied before setenv, since the pointer getenv returned may not stay valid
    // once the environment changes.
    const std::string saved = previous ? previous : "";
    setenv("TMPDIR", tmp.path().c_str(), 1);
    qrx_image_RGBAn8 picture(7, 5);
    imagetest::FillPattern(picture);
    picture.at(2, 3) = qrx_RGBAn8(10, 20, 30, 40);
    const std::string path = dir.file("out.psd");
    EXPECT_EQ(ImageCodecs::shared().save(path, picture), 0u);
    // Restored before any ASSERT can return early, so a failed check does not leave the changed
    // TMPDIR for later tests.
    if (previous)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_EQ(QRX::qrx_path::parse(tmp.path(), false).size(), 0u);
    EXPECT_EQ(QRX::qrx_path::parse(dir.path(), false).size(), 1u);

    qrx_image_RGBAn8 back;
    ASSERT_EQ(QRX::qrx_psdtool().load(path, back), 0u);
    EXPECT_EQ(imagetest::Pixels(back), imagetest::Pixels(picture));
    // A picture stored bottom row first is written the right way up.
    picture.y_inverted = true;
    ASSERT_EQ(ImageCodecs::shared().save(path, picture), 0u);
    ASSERT_EQ(QRX::qrx_psdtool().load(path, back), 0u);
    // With y_inverted set, stored row 3 of a 5-row picture is row 5 - 1 - 3 = 1 from the top, so
    // the pixel planted at (2, 3) must read back at (2, 1).
    EXPECT_EQ(back.at(2, 1), qrx_RGBAn8(10, 20, 30, 40));
}

// Loads one TIFF with a log and again with nullptr while standard error is captured: neither load
// may print there, and the logged load must produce at least one line naming libtiff.
TEST(ImageCodecs, LibtiffMessagesGoToTheImageLogNotStandardError) {
    const std::string tiff = imagetest::DataPath("third_party/ffmpeg_gray16.tif");
    Lines log;
    std::string err;
    {
        testsupport::CaptureStderr capture;
        LoadedImage loaded;
        ASSERT_EQ(ImageCodecs::shared().load(tiff, loaded, &log), 0u);
        EXPECT_EQ(loaded.image->width, 23u);
        LoadedImage quiet;
        ASSERT_EQ(ImageCodecs::shared().load(tiff, quiet, nullptr), 0u);
        // Read inside the block, before capture goes out of scope.
        err = capture.text();
    }
    EXPECT_EQ(err, "");
    bool fromLibtiff = false;
    for (const std::string& line : log.lines)
        fromLibtiff = fromLibtiff || line.find("'libtiff'") != std::string::npos;
    // On failure the message shows the first logged line, or says that none came.
    EXPECT_TRUE(fromLibtiff) << (log.lines.empty() ? "no lines" : log.lines[0]);
}

// Saves one 5 x 3 picture in each format, then requires the description filled in by a full load
// and the one from info to agree on format, size, channels, bit depth, alpha and layer count.
TEST(ImageCodecs, ALoadTellsWhatTheHeaderTells) {
    testsupport::TempDir dir;
    qrx_image_RGBAn8 picture(5, 3);
    imagetest::FillPattern(picture);
    struct Case {
        const char* name;
        const char* format;
        unsigned channels, bits;
        bool alpha;
        int layers;
    };
    // layers is -1 for every format but PSD, which reports 1; JPEG and GIF report no alpha
    // although the picture has varied alpha, and HDR reports three 32-bit channels.
    const Case cases[] = {
        {"p.tga", "TGA", 4, 8, true, -1},  {"p.psd", "PSD", 4, 8, true, 1},
        {"p.hdr", "HDR", 3, 32, false, -1}, {"p.png", "PNG", 4, 8, true, -1},
        {"p.jpg", "JPEG", 3, 8, false, -1}, {"p.gif", "GIF", 3, 8, false, -1},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        ASSERT_EQ(ImageCodecs::shared().save(path, picture), 0u) << c.name;
        LoadedImage loaded;
        ASSERT_EQ(ImageCodecs::shared().load(path, loaded), 0u) << c.name;
        ImageFileInfo header;
        ASSERT_TRUE(ImageCodecs::shared().info(path, header)) << c.name;
        // Both descriptions run through the same checks, so any field on which load and info
        // differ fails here.
        for (const ImageFileInfo* told : {&loaded.file, &header}) {
            EXPECT_EQ(told->format, c.format) << c.name;
            EXPECT_EQ(told->width, 5u) << c.name;
            EXPECT_EQ(told->height, 3u) << c.name;
            EXPECT_EQ(told->channels, c.channels) << c.name;
            EXPECT_EQ(told->bitsPerChannel, c.bits) << c.name;
            EXPECT_EQ(told->alpha, c.alpha) << c.name;
            EXPECT_EQ(told->layers, c.layers) << c.name;
        }
    }
}
