// The platform's image reader-writer: routing by extension, the fallback to
// the toolkit's decoders, saving and converting by file type, the alpha test,
// stretching, previews and the Snapleaf card.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MediaTestSupport.h"
#include "UiToolkit.h"
#include "foundation/XCReporter.h"
#include "image/freeimage/ImageTool.h"
#include "image/hdr/qrx_hdrtool.h"
#include "image/tga/qrx_tgatool.h"
#include "platform/media/MCProxyImageReaderWriter.h"

using Korvel::XCExtensionTool;
using Korvel::XIReporter;
using QRX::qrx_image_RGBAn8;
using QRX::qrx_RGBAn8;
using testsupport::TempDir;

namespace {

// Keeps the messages sent to the reporter while alive.
class RecordingReporter : public XIReporter {
public:
    // lines is declared before mScope, so the vector exists before mScope is built with this
    // reporter, and mScope is destroyed first when the object goes away.
    RecordingReporter() : mScope(this, false) {}
    // Keeps the kind and a copy of the text of every message.
    void Message(EMsgType kind, const char* text) override { lines.emplace_back(kind, text); }
    // Requires an exact match of both kind and text.
    bool Has(EMsgType kind, const std::string& text) const {
        for (const auto& [k, t] : lines)
            if (k == kind && t == text) return true;
        return false;
    }
    std::vector<std::pair<EMsgType, std::string>> lines;

private:
    Korvel::XStPushReporter mScope;
};

// Takes ownership of an image returned by a loader so that it is deleted; a null result stays
// null, so ASSERT_TRUE on it checks that the load worked.
std::unique_ptr<qrx_image_RGBAn8> Own(qrx_image_RGBAn8* image) {
    return std::unique_ptr<qrx_image_RGBAn8>(image);
}

// A flat Radiance picture of w x h written by the HDR codec.
void WriteHdr(const std::string& path, unsigned width, unsigned height) {
    QRX::qrx_image_hdr picture;
    // The third argument's meaning is not shown here; the assert checks that the resize succeeded.
    ASSERT_TRUE(picture.resize(width, height, true));
    // Every pixel holds the same four bytes, which the loading test expects back unchanged.
    for (unsigned i = 0; i < width * height; ++i)
        picture.pixels[i] = qrx_RGBAn8(128, 96, 64, 129);
    // The codec returns zero on success.
    ASSERT_EQ(QRX::qrx_hdrtool().save(path, picture), 0u);
}

class ImageReaderWriterTest : public ::testing::Test {
protected:
    // Each test gets a fresh reader-writer and temporary folder, with the offscreen toolkit set up
    // first.
    void SetUp() override { ensureOffscreenToolkit(); }
    // ffmpeg makes the inputs that the project's own codecs do not write.
    bool HaveFfmpeg() const { return mediatest::HasProgram("ffmpeg"); }
    MCProxyImageReaderWriter rw;
    TempDir dir;
};

}  // namespace

TEST_F(ImageReaderWriterTest, TgaInCapitalsGoesToTheTgaCodecAndIsNotTriedElsewhere) {
    qrx_image_RGBAn8 picture(5, 3);
    mediatest::Fill(picture, qrx_RGBAn8(10, 20, 30, 40));
    // The capital extension still routes to the TGA codec.
    const std::string path = dir.file("picture.TGA");
    ASSERT_EQ(QRX::qrx_tgatool().save(path, picture), 0u);
    // Premultiplication is requested, yet the TGA result keeps the stored alpha, as the next check
    // shows.
    const auto loaded = Own(rw.LoadImageFromFilePath(path.c_str(), true));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->width, 5u);
    // The TGA codec keeps alpha as stored: nothing is premultiplied.
    EXPECT_EQ(loaded->at(4, 2), qrx_RGBAn8(10, 20, 30, 40));
    EXPECT_TRUE(loaded->owns_pixels);
    EXPECT_FALSE(loaded->y_inverted);
    // LastPath records the path of the latest load.
    EXPECT_EQ(MCProxyImageReaderWriter::LastPath(), path);

    // A PNG under a TGA name: FreeImage would read it, the TGA codec does not.
    const std::string png = dir.file("png.png");
    ASSERT_TRUE(rw.SaveImageToFile(picture, png.c_str(), XCExtensionTool::eFileTypePNG));
    const std::string disguised = dir.file("disguised.tga");
    testsupport::writeFile(disguised, testsupport::readFile(png));
    qrx_image_RGBAn8 check;
    // FreeImage decodes these bytes, yet the reader-writer returns null because a .tga name goes
    // only to the TGA codec, with no fallback.
    ASSERT_EQ(Korvel::ImageTool().load_nocache(disguised, check, false), 0u);
    EXPECT_FALSE(rw.LoadImageFromFilePath(disguised.c_str(), false));
    const std::string psd = dir.file("disguised.psd");
    testsupport::writeFile(psd, testsupport::readFile(png));
    // The same holds for a .psd name: when the PSD reader fails, nothing else is tried.
    EXPECT_FALSE(rw.LoadImageFromFilePath(psd.c_str(), false));
}

TEST_F(ImageReaderWriterTest, PhotoshopFilesGoToThePsdReader) {
    qrx_image_RGBAn8 picture(6, 4);
    mediatest::Fill(picture, qrx_RGBAn8(200, 100, 50, 255));
    const std::string path = dir.file("layered.psd");
    ASSERT_TRUE(rw.SaveImageToFile(picture, path.c_str(), XCExtensionTool::eFileTypePhotoshop));
    const auto loaded = Own(rw.LoadImageFromFilePath(path.c_str(), false));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->width, 6u);
    EXPECT_EQ(loaded->height, 4u);
    // The pixel is opaque, so premultiplication cannot change it.
    EXPECT_EQ(loaded->at(3, 2), qrx_RGBAn8(200, 100, 50, 255));
}

TEST_F(ImageReaderWriterTest, OtherFilesGoToFreeImageWithPremultiplyHonoured) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    const std::string path = dir.file("half.png");
    // A 4 by 2 PNG at half alpha whose straight colour the checks below expect as 200, 100, 50.
    ASSERT_TRUE(
        mediatest::Run("ffmpeg -v error -y -f lavfi -i 'color=c=0xC86432@0.5:s=4x2,"
                       "format=rgba' -frames:v 1 '" +
                       path + "'"));
    const auto straight = Own(rw.LoadImageFromFilePath(path.c_str(), false));
    const auto premultiplied = Own(rw.LoadImageFromFilePath(path.c_str(), true));
    ASSERT_TRUE(straight && premultiplied);
    const qrx_RGBAn8 s = straight->at(1, 1);
    const qrx_RGBAn8 p = premultiplied->at(1, 1);
    // Without premultiplication, the colours come back as stored.
    EXPECT_EQ(s.r, 200);
    EXPECT_EQ(s.g, 100);
    EXPECT_EQ(s.b, 50);
    // The expectation copies a float computation truncated toward zero, 0.003921569 being 1/255;
    // if alpha were 128, red would be 200 × 0.50196 = 100.39, truncated to 100.
    EXPECT_EQ(p.r, static_cast<int>(200 * (s.a * 0.003921569f)));
    EXPECT_EQ(p.a, s.a);
}

TEST_F(ImageReaderWriterTest, FileFreeImageCannotReadLoadsThroughTheToolkit) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    // 16-bit grey: FreeImage has no 32-bit form of it, the toolkit reads it.
    const std::string path = dir.file("deep-grey.png");
    ASSERT_TRUE(
        mediatest::Run("ffmpeg -v error -y -f lavfi -i 'color=c=white:s=6x4,"
                       "format=gray16be' -frames:v 1 '" +
                       path + "'"));
    qrx_image_RGBAn8 check;
    // FreeImage fails on this file, so the success below must come from the toolkit fallback.
    ASSERT_NE(Korvel::ImageTool().load_nocache(path, check, false), 0u);
    const auto loaded = Own(rw.LoadImageFromFilePath(path.c_str(), false));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->width, 6u);
    EXPECT_EQ(loaded->height, 4u);
    // The white grey comes back bright and opaque.
    EXPECT_GT(loaded->at(2, 2).r, 200);
    EXPECT_EQ(loaded->at(2, 2).a, 255);
    EXPECT_TRUE(loaded->owns_pixels);

    // Text under a PNG name decodes in neither path, so the load returns null; a null path does
    // too.
    testsupport::writeFile(dir.file("nothing.png"), "neither can read this");
    EXPECT_FALSE(rw.LoadImageFromFilePath(dir.file("nothing.png").c_str(), false));
    EXPECT_FALSE(rw.LoadImageFromFilePath(nullptr, false));
}

TEST_F(ImageReaderWriterTest, HdrFilesLoadAsRgbeOrReportTheirCode) {
    const std::string path = dir.file("sky.hdr");
    WriteHdr(path, 8, 4);
    const auto loaded = Own(rw.LoadImageFromFilePath(path.c_str(), false));
    ASSERT_TRUE(loaded);
    // The four bytes come back unchanged, with no conversion to display colour.
    EXPECT_EQ(loaded->at(7, 3), qrx_RGBAn8(128, 96, 64, 129));

    const std::string broken = dir.file("broken.HDR");
    testsupport::writeFile(broken, "#?RADIANCE\nno size line");
    // The reporter is created just before the failing load so that it catches the message.
    RecordingReporter reporter;
    EXPECT_FALSE(rw.LoadImageFromFilePath(broken.c_str(), false));
    // The message must match exactly, including the doubled space and the trailing newline; the
    // code is checked as it stands.
    EXPECT_TRUE(reporter.Has(XIReporter::kMessage,
                             "MCProxyImageReaderWriter::LoadImageFromFilePath qrx_hdrtool::load "
                             "failed with error  32 for file: " +
                                 broken + "\n"))
        << (reporter.lines.empty() ? "" : reporter.lines[0].second);
    // The HDR file has no alpha channel, even though its fourth byte is not 255.
    EXPECT_FALSE(rw.HasAlphaChannel(path.c_str()));
}

TEST_F(ImageReaderWriterTest, LoadsFromMemoryAsPremultipliedRgba) {
    qrx_image_RGBAn8 picture(3, 2);
    // Saved with straight alpha; loading from memory premultiplies, so 200 × 128 / 255 ≈ 100 and
    // 100 × 128 / 255 ≈ 50, within one.
    mediatest::Fill(picture, qrx_RGBAn8(200, 100, 0, 128));  // saved as straight pixels
    const std::string path = dir.file("memory.png");
    ASSERT_TRUE(rw.SaveImageToFile(picture, path.c_str(), XCExtensionTool::eFileTypePNG));
    const std::string bytes = testsupport::readFile(path);
    const auto loaded = Own(rw.LoadImageFromBuffer(bytes.data(), bytes.size()));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->width, 3u);
    EXPECT_FALSE(loaded->y_inverted);
    EXPECT_TRUE(mediatest::Near(loaded->at(2, 1), qrx_RGBAn8(100, 50, 0, 128), 1));
    EXPECT_EQ(loaded->at(2, 1).a, 128);
    // The first 20 bytes alone cannot decode, and a null buffer of size zero gives null as well.
    EXPECT_FALSE(rw.LoadImageFromBuffer(bytes.data(), 20));
    EXPECT_FALSE(rw.LoadImageFromBuffer(nullptr, 0));
}

TEST_F(ImageReaderWriterTest, TgaAndPsdBytesReachOurOwnCodecs) {
    // Rows of different colours, alpha included, so that a flip or a
    // premultiplication shows.
    qrx_image_RGBAn8 picture(4, 3);
    // Red varies by row (10, 70, 130), green by column (0, 40, 80, 120), and row 1 has alpha 128.
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 4; ++x)
            picture.at(x, y) = qrx_RGBAn8(static_cast<unsigned char>(60 * y + 10),
                                          static_cast<unsigned char>(40 * x), 200,
                                          static_cast<unsigned char>(y == 1 ? 128 : 255));
    // A TGA stored bottom row first (its origin at the bottom left), and a PSD.
    qrx_image_RGBAn8 bottomUp(4, 3);
    // Row y goes to row 2 − y, so the file stores the bottom row first, as its flag says.
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 4; ++x)
            bottomUp.at(x, 2 - y) = picture.at(x, y);
    bottomUp.y_inverted = true;
    ASSERT_EQ(QRX::qrx_tgatool().save(dir.file("up.tga"), bottomUp), 0u);
    ASSERT_TRUE(rw.SaveImageToFile(picture, dir.file("doc.psd").c_str(),
                                   XCExtensionTool::eFileTypePhotoshop));
    // From bytes, both files must come back upright and unpremultiplied; the half-alpha row 1
    // compares exactly only if no premultiplication happened.
    for (const char* name : {"up.tga", "doc.psd"}) {
        const std::string bytes = testsupport::readFile(dir.file(name));
        const auto loaded = Own(rw.LoadImageFromBuffer(bytes.data(), bytes.size()));
        ASSERT_TRUE(loaded) << name;
        ASSERT_EQ(loaded->width, 4u) << name;
        ASSERT_EQ(loaded->height, 3u) << name;
        EXPECT_FALSE(loaded->y_inverted) << name;
        for (unsigned y = 0; y < 3; ++y)
            for (unsigned x = 0; x < 4; ++x)
                EXPECT_EQ(loaded->at(x, y), picture.at(x, y)) << name << " " << x << "," << y;
    }
}

TEST_F(ImageReaderWriterTest, SavesEveryFileTypeAsARealFileOfItsFormat) {
    if (!mediatest::HasProgram("identify")) GTEST_SKIP() << "ImageMagick is not installed";
    qrx_image_RGBAn8 picture(9, 4);
    mediatest::Fill(picture, qrx_RGBAn8(20, 140, 220, 255));
    // One translucent pixel, for the formats that carry alpha.
    picture.at(0, 0) = qrx_RGBAn8(60, 0, 0, 60);
    const std::pair<XCExtensionTool::EFileType, const char*> cases[] = {
        {XCExtensionTool::eFileTypeJPEG, "JPEG"},     {XCExtensionTool::eFileTypeBMP, "BMP"},
        {XCExtensionTool::eFileTypePNG, "PNG"},       {XCExtensionTool::eFileTypeTGA, "TGA"},
        {XCExtensionTool::eFileTypeTIFF, "TIFF"},     {XCExtensionTool::eFileTypeGIF, "GIF"},
        {XCExtensionTool::eFileTypePhotoshop, "PSD"},
    };
    RecordingReporter reporter;
    for (const auto& [type, format] : cases) {
        // The file name has no extension, so only the type argument chooses the format, and
        // identify checks the format actually written.
        const std::string path = dir.file("saved-" + std::to_string(type));
        ASSERT_TRUE(rw.SaveImageToFile(picture, path.c_str(), type)) << format;
        std::string seen = mediatest::Identify(path, format);
        // Any format name that starts with BMP is reduced to plain BMP, keeping the rest of the
        // line.
        if (seen.rfind("BMP", 0) == 0) seen = "BMP" + seen.substr(seen.find(' '));
        EXPECT_EQ(seen, std::string(format) + " 9 4");
    }
    // The path "saved-3" is the PNG case's path, since to_string of eFileTypePNG gives 3 there.
    EXPECT_TRUE(reporter.Has(XIReporter::kMessage,
                             "MCProxyImageReaderWriter::SaveImageToFile: filePathAsNSString = " +
                                 dir.file("saved-3") + " newUTType = public.png"));
}

TEST_F(ImageReaderWriterTest, UnknownFileTypeSavesJpegAndSaysSo) {
    qrx_image_RGBAn8 picture(4, 4);
    mediatest::Fill(picture, qrx_RGBAn8(1, 2, 3, 255));
    const std::string path = dir.file("old.pct");
    RecordingReporter reporter;
    // Captures the console so that the fallback notice can be checked.
    mediatest::CaptureStderr console;
    // PICT has no mapping here, so the image is saved as JPEG and a notice goes to the console and
    // the reporter.
    ASSERT_TRUE(rw.SaveImageToFile(picture, path.c_str(), XCExtensionTool::eFileTypePICT));
    EXPECT_NE(console.text().find("GetFileUTTypeFromFileType: unknown type: 6 using jpeg\n"),
              std::string::npos);
    EXPECT_TRUE(reporter.Has(XIReporter::kMessage,
                             "MCProxyImageReaderWriter::SaveImageToFile: filePathAsNSString = " +
                                 path + " newUTType = public.jpeg"));
    // The first three bytes must match the JPEG signature.
    EXPECT_EQ(testsupport::readFile(path).substr(0, 3), "\xff\xd8\xff");
}

TEST_F(ImageReaderWriterTest, SaveFailuresAreWarnings) {
    qrx_image_RGBAn8 picture(2, 2);
    // A folder that does not exist, so finalizing fails with a warning.
    const std::string unwritable = dir.file("missing/folder/x.png");
    RecordingReporter reporter;
    EXPECT_FALSE(rw.SaveImageToFile(picture, unwritable.c_str(), XCExtensionTool::eFileTypePNG));
    EXPECT_TRUE(reporter.Has(XIReporter::kWarning,
                             "MCProxyImageReaderWriter::SaveImageToFile CGImageDestinationFinalize "
                             "could not finalize " +
                                 unwritable));
    // A default-constructed image has no pixels; saving it fails and creates no file.
    const qrx_image_RGBAn8 empty;
    EXPECT_FALSE(
        rw.SaveImageToFile(empty, dir.file("e.png").c_str(), XCExtensionTool::eFileTypePNG));
    EXPECT_FALSE(testsupport::exists(dir.file("e.png")));
    // With an empty path, creating the destination fails; the warning ends after "create " because
    // the path is empty.
    EXPECT_FALSE(rw.SaveImageToFile(picture, "", XCExtensionTool::eFileTypePNG));
    EXPECT_TRUE(reporter.Has(XIReporter::kWarning,
                             "MCProxyImageReaderWriter::SaveImageToFile "
                             "CGImageDestinationCreateWithURL could not create "));
}

TEST_F(ImageReaderWriterTest, ConvertsFilesAndAnswersAlpha) {
    qrx_image_RGBAn8 picture(5, 5);
    // A fully transparent TGA still has an alpha channel.
    mediatest::Fill(picture, qrx_RGBAn8(0, 0, 0, 0));
    const std::string tga = dir.file("alpha.tga");
    ASSERT_EQ(QRX::qrx_tgatool().save(tga, picture), 0u);
    EXPECT_TRUE(rw.HasAlphaChannel(tga.c_str()));
    // HasAlphaChannel records LastPath as the loads do.
    EXPECT_EQ(MCProxyImageReaderWriter::LastPath(), tga);

    const std::string png = dir.file("converted.png");
    // Converting to PNG keeps the alpha channel; converting on to JPEG drops it.
    ASSERT_TRUE(rw.ConvertImageFileFormat(tga.c_str(), png.c_str(), XCExtensionTool::eFileTypePNG));
    EXPECT_TRUE(rw.HasAlphaChannel(png.c_str()));
    const std::string jpeg = dir.file("converted.jpg");
    ASSERT_TRUE(
        rw.ConvertImageFileFormat(png.c_str(), jpeg.c_str(), XCExtensionTool::eFileTypeJPEG));
    EXPECT_FALSE(rw.HasAlphaChannel(jpeg.c_str()));
    // The ImageMagick check runs only where identify is installed.
    if (mediatest::HasProgram("identify")) {
        EXPECT_EQ(mediatest::Identify(png), "PNG 5 5");
        EXPECT_EQ(mediatest::Identify(jpeg), "JPEG 5 5");
    }
    int width = 0;
    int height = 0;
    EXPECT_TRUE(rw.GetImageWidthAndHeightWithFilePath(jpeg.c_str(), width, height));
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 5);

    RecordingReporter reporter;
    const std::string missing = dir.file("missing.png");
    // A missing source fails at loading and an unwritable target fails at writing, each with its
    // own warning.
    EXPECT_FALSE(
        rw.ConvertImageFileFormat(missing.c_str(), png.c_str(), XCExtensionTool::eFileTypePNG));
    EXPECT_FALSE(rw.ConvertImageFileFormat(png.c_str(), dir.file("no/dir/x.tif").c_str(),
                                           XCExtensionTool::eFileTypeTIFF));
    EXPECT_TRUE(
        reporter.Has(XIReporter::kWarning,
                     "MCProxyImageReaderWriter::ConvertImageFileFormat LoadBitmap could not "
                     "load " +
                         missing));
    EXPECT_TRUE(reporter.Has(XIReporter::kWarning,
                             "MCProxyImageReaderWriter::ConvertImageFileFormat BitmapToFile could "
                             "not write " +
                                 dir.file("no/dir/x.tif")));
    // A missing file has no alpha and no dimensions.
    EXPECT_FALSE(rw.HasAlphaChannel(missing.c_str()));
    EXPECT_FALSE(rw.GetImageWidthAndHeightWithFilePath(missing.c_str(), width, height));
}

TEST_F(ImageReaderWriterTest, StretchFitsInsideKeepingTheAspect) {
    struct Case {
        unsigned sourceWidth, sourceHeight;
        int width, height;
        bool keepAspect;
        unsigned expectedWidth, expectedHeight;
    };
    // With the aspect kept, the scale is the smaller ratio: 400 by 100 into 300 by 200 takes
    // min(0.75, 2) = 0.75, giving 300 by 75, and 100 by 400 takes min(3, 0.5) = 0.5, giving 50 by
    // 200; without it, the size is taken as given.
    for (const Case& c :
         {Case{400, 100, 300, 200, true, 300, 75}, Case{400, 100, 100, 100, true, 100, 25},
          Case{100, 400, 300, 200, true, 50, 200}, Case{400, 100, 300, 200, false, 300, 200},
          Case{64, 64, 30, 30, true, 30, 30}}) {
        qrx_image_RGBAn8 source(c.sourceWidth, c.sourceHeight);
        mediatest::Fill(source, qrx_RGBAn8(0, 200, 0, 255));
        qrx_image_RGBAn8 target;
        // The bottom-up flag is set beforehand so that the check can show StretchImage clearing
        // it.
        target.y_inverted = true;
        rw.StretchImage(source, &target, c.width, c.height, c.keepAspect);
        EXPECT_EQ(target.width, c.expectedWidth) << c.sourceWidth << "x" << c.sourceHeight;
        EXPECT_EQ(target.height, c.expectedHeight) << c.sourceWidth << "x" << c.sourceHeight;
        EXPECT_FALSE(target.y_inverted);
        // A flat fill must survive the resampling exactly at the centre.
        EXPECT_EQ(target.at(target.width / 2, target.height / 2), qrx_RGBAn8(0, 200, 0, 255));
    }
    RecordingReporter reporter;
    qrx_image_RGBAn8 source(4, 4);
    // A null target gives a warning instead of a result.
    rw.StretchImage(source, nullptr, 10, 10, true);
    EXPECT_TRUE(reporter.Has(XIReporter::kWarning,
                             "MCProxyImageReaderWriter::StretchImage No source OR No destination"));
}

TEST_F(ImageReaderWriterTest, EngineImagesAreStoredBottomUp) {
    // An engine image of 2 by 2 whose buffer holds the bottom row first.
    struct Observer : XIObserverImage {
        int GetWidth() const override { return 2; }
        int GetHeight() const override { return 2; }
        const unsigned char* GetBuffer() const override { return pixels; }
        // Bottom row red, top row blue.
        unsigned char pixels[16] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    } observer;
    qrx_image_RGBAn8 target;
    rw.StretchEngineImage(observer, &target, 2, 2, false);
    ASSERT_EQ(target.width, 2u);
    // Rows are turned over, so the top-left pixel is blue and the bottom-right one is red.
    EXPECT_EQ(target.at(0, 0), qrx_RGBAn8(0, 0, 255, 255));
    EXPECT_EQ(target.at(1, 1), qrx_RGBAn8(255, 0, 0, 255));
}

TEST_F(ImageReaderWriterTest, SnapleafCardFramesThePictureAndSignsIt) {
    qrx_image_RGBAn8 source(40, 20);
    mediatest::Fill(source, qrx_RGBAn8(255, 0, 0, 255));
    qrx_image_RGBAn8 card;
    card.y_inverted = true;
    rw.MakeSnapleafImage(source, &card, 120, 80);
    ASSERT_EQ(card.width, 120u);
    ASSERT_EQ(card.height, 80u);
    EXPECT_FALSE(card.y_inverted);
    EXPECT_EQ(card.at(60, 40), qrx_RGBAn8(255, 0, 0, 255));       // the picture, centred
    EXPECT_EQ(card.at(100, 20), qrx_RGBAn8(255, 255, 255, 255));  // the card
    EXPECT_EQ(card.at(0, 0), qrx_RGBAn8(128, 128, 128, 255));     // the grey frame
    EXPECT_EQ(card.at(119, 79), qrx_RGBAn8(128, 128, 128, 255));
    // The column at x = 40 must not be the picture's pure red.
    EXPECT_LT(card.at(40, 40).r, 200);  // the black frame of the picture, left edge
    // Dark text in the bottom-left corner, nowhere in the top-right one.
    auto darkIn = [&card](unsigned x0, unsigned y0, unsigned x1, unsigned y1) {
        int dark = 0;
        for (unsigned y = y0; y < y1; ++y)
            for (unsigned x = x0; x < x1; ++x)
                dark += card.at(x, y).r < 100 && card.at(x, y).g < 100;
        return dark;
    };
    // The bottom-left band holds more than 20 dark pixels, the top-right band none.
    EXPECT_GT(darkIn(3, 66, 80, 78), 20);
    EXPECT_EQ(darkIn(80, 2, 118, 14), 0);
}

TEST_F(ImageReaderWriterTest, PreviewsOfHdrImagesAndMovies) {
    const std::string panorama = dir.file("panorama.hdr");
    WriteHdr(panorama, 4000, 2000);
    // 4000 by 2000 fitted into 200 by 200 scales by 0.05, giving 200 by 100.
    const auto hdr = Own(rw.LoadPreviewFromFile(panorama.c_str(), 200, 200));
    ASSERT_TRUE(hdr);
    EXPECT_EQ(hdr->width, 200u);
    EXPECT_EQ(hdr->height, 100u);

    qrx_image_RGBAn8 wide(400, 100);
    mediatest::Fill(wide, qrx_RGBAn8(9, 9, 9, 255));
    const std::string png = dir.file("wide.png");
    ASSERT_TRUE(rw.SaveImageToFile(wide, png.c_str(), XCExtensionTool::eFileTypePNG));
    // 400 by 100 into 100 by 100 scales by 0.25, giving 100 by 25.
    const auto image = Own(rw.LoadPreviewFromFile(png.c_str(), 100, 100));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 100u);
    EXPECT_EQ(image->height, 25u);

    if (HaveFfmpeg()) {
        const std::string movie = dir.file("clip.mov");
        ASSERT_TRUE(mediatest::MakeMovie(movie, "64x48", 2));
        const auto fitted = Own(rw.LoadPreviewFromFile(movie.c_str(), 32, 32));
        ASSERT_TRUE(fitted);
        // 64 by 48 into 32 by 32 scales by 0.5, giving 32 by 24.
        EXPECT_EQ(fitted->width, 32u);  // movies keep their aspect, as pictures do
        EXPECT_EQ(fitted->height, 24u);
        // The centre of the frame must be close to red, with a tolerance of 24 for the video
        // codec.
        EXPECT_TRUE(mediatest::Near(fitted->at(16, 12), qrx_RGBAn8(255, 0, 0, 255), 24));
        // A requested size of zero keeps the movie at its own 64 by 48.
        const auto own = Own(rw.LoadPreviewFromFile(movie.c_str(), 0, 0));
        ASSERT_TRUE(own);
        EXPECT_EQ(own->width, 64u);
        EXPECT_EQ(own->height, 48u);
    }

    RecordingReporter reporter;
    const std::string notes = dir.file("notes.txt");
    testsupport::writeFile(notes, "just words");
    // A text file has no preview: the result is null and the message ends with a space and a
    // newline.
    EXPECT_FALSE(rw.LoadPreviewFromFile(notes.c_str(), 10, 10));
    EXPECT_TRUE(reporter.Has(XIReporter::kMessage,
                             "MCProxyImageReaderWriter::LoadPreviewFromFile unknown file type \n"));
    // A missing file gives no preview either.
    EXPECT_FALSE(rw.LoadPreviewFromFile(dir.file("gone.png").c_str(), 10, 10));
}
