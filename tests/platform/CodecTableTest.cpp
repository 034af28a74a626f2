// One codec table under the image services and vexlor-image: third-party
// pictures decode alike through both, translucent colours survive every path
// (facade load and save, previews, the Snapleaf card, conversions), and movies
// are found by content.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../image/ImageTestSupport.h"
#include "MediaTestSupport.h"
#include "UiToolkit.h"
#include "foundation/XCReporter.h"
#include "image/hdr/qrx_hdr.h"
#include "image/hdr/qrx_image_hdr.h"
#include "image/services/XCImageTool.h"
#include "platform/media/MCProxyRenderingProductFactory.h"

using Korvel::XCExtensionTool;
using QRX::qrx_image_RGBAn8;
using QRX::qrx_RGBAn8;
using testsupport::TempDir;

namespace {

// Null when vexlor-image is not built; the tests then skip the command checks.
constexpr const char* kCommand = imagetest::kVexlorImageCommand;

std::string ThirdPartyFolder() {
    return imagetest::DataPath("third_party");
}

// The pictures of the folder: everything but the reference decodes and scripts.
std::vector<std::string> ThirdPartyPictures() {
    std::vector<std::string> names;
    // Skips hidden entries (including . and ..), raw reference dumps (.rgba, .rgb16) and scripts.
    // A folder that cannot be opened gives an empty list, and sorting makes the order independent
    // of readdir.
    if (DIR* d = opendir(ThirdPartyFolder().c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            const auto endsWith = [&](const std::string& tail) {
                return name.size() > tail.size() &&
                       name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
            };
            if (name[0] == '.' || endsWith(".rgba") || endsWith(".rgb16") || endsWith(".sh"))
                continue;
            names.push_back(name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// 8-bit RGBA bytes of an image as vexlor-image decode writes them: RGBE
// colours clamped to 0..1 and scaled, top row first.
std::string Bytes(const qrx_image_RGBAn8& image) {
    // HDR images hold RGBE pixels in their RGBA bytes, so these are turned into floats and then
    // bytes. NaN and negatives become 0, values of 1 and above become 255, and the rest round, so
    // 0.5 gives 128; alpha becomes 255. Rows are taken from the bottom when y_inverted is set, so
    // output starts at the top row.
    const bool hdr = dynamic_cast<const QRX::qrx_image_hdr*>(&image) != nullptr;
    std::string bytes;
    for (unsigned y = 0; y < image.height; ++y) {
        for (unsigned x = 0; x < image.width; ++x) {
            qrx_RGBAn8 p = image.at(x, image.y_inverted ? image.height - 1 - y : y);
            if (hdr) {
                QRX::qrx_RGBf c;
                QRX::qrx_hdr::rgbe2float(p, c);
                const auto byte = [](float v) {
                    if (!(v > 0.0f)) return static_cast<unsigned char>(0);
                    if (v >= 1.0f) return static_cast<unsigned char>(255);
                    return static_cast<unsigned char>(v * 255.0f + 0.5f);
                };
                p = qrx_RGBAn8(byte(c.r), byte(c.g), byte(c.b), 255);
            }
            bytes += {static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b),
                      static_cast<char>(p.a)};
        }
    }
    return bytes;
}

// A 16 x 8 gradient: every alpha from 1 up, colours that premultiplying at
// 8 bits would lose.
std::unique_ptr<qrx_image_RGBAn8> Gradient() {
    // Alpha is 1 + (y * 16 + x) * 2, which gives the odd values 1 to 255 in pixel order. At alpha
    // 1, red 200 premultiplied in 8 bits becomes 1 and comes back as 255, so any path that
    // premultiplies in 8 bits shows up in Difference.
    auto image = std::make_unique<qrx_image_RGBAn8>(16, 8);
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 16; ++x)
            image->at(x, y) = qrx_RGBAn8(static_cast<unsigned char>(200 - x * 7),
                                         static_cast<unsigned char>(30 + y * 25),
                                         static_cast<unsigned char>(x * 16 + y),
                                         static_cast<unsigned char>(1 + (y * 16 + x) * 2));
    return image;
}

// The first difference beyond one per channel where alpha is not 0, as text.
std::string Difference(const qrx_image_RGBAn8& expected, const qrx_image_RGBAn8& actual) {
    // Returns an empty string on a match, so EXPECT_EQ against "" prints the first mismatch.
    // Pixels transparent in both images are skipped; elsewhere alpha and each colour may differ by
    // 1.
    if (expected.width != actual.width || expected.height != actual.height)
        return "size " + std::to_string(actual.width) + "x" + std::to_string(actual.height);
    for (unsigned y = 0; y < expected.height; ++y)
        for (unsigned x = 0; x < expected.width; ++x) {
            const qrx_RGBAn8 e = expected.at(x, y);
            const qrx_RGBAn8 a = actual.at(x, y);
            if (e.a == 0 && a.a == 0) continue;
            if (abs(e.a - a.a) > 1 || !mediatest::Near(e, a, 1))
                return "at " + std::to_string(x) + "," + std::to_string(y) + ": expected " +
                       std::to_string(e.r) + "," + std::to_string(e.g) + "," + std::to_string(e.b) +
                       "," + std::to_string(e.a) + " got " + std::to_string(a.r) + "," +
                       std::to_string(a.g) + "," + std::to_string(a.b) + "," + std::to_string(a.a);
        }
    return {};
}

class CodecTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The toolkit is set up first, then the tool is pointed at the fixture's rendering product
        // factory.
        ensureOffscreenToolkit();
        tool->SetRenderingProductFactory(&factory);
    }
    std::unique_ptr<qrx_image_RGBAn8> Load(const std::string& path) {
        return std::unique_ptr<qrx_image_RGBAn8>(tool->LoadImageFromFilePath(path.c_str(), false));
    }
    testsupport::ProgramResult Run(const std::vector<std::string>& args) {
        // Runs vexlor-image with the scratch folder as its working directory.
        return testsupport::runProgram(kCommand, args, scratch.path());
    }
    MCProxyRenderingProductFactory factory;
    XCImageTool* tool = XCImageTool::Create();
    TempDir dir;
    TempDir scratch;
};

// Formats whose writers keep alpha, with an extension for their files.
struct AlphaFormat {
    XCExtensionTool::EFileType type;
    const char* extension;
};
// The four formats whose writers keep alpha; the conversion checks cross each of them with every
// other.
constexpr AlphaFormat kAlphaFormats[] = {
    {XCExtensionTool::eFileTypePNG, ".png"},
    {XCExtensionTool::eFileTypeTGA, ".tga"},
    {XCExtensionTool::eFileTypeTIFF, ".tif"},
    {XCExtensionTool::eFileTypePhotoshop, ".psd"},
};

}  // namespace

TEST_F(CodecTableTest, EveryThirdPartyPictureDecodesAsTheFacadeLoadsIt) {
    if (!kCommand) GTEST_SKIP() << "vexlor-image is not built";
    const std::vector<std::string> names = ThirdPartyPictures();
    // Among them the files FreeImage alone refuses or cannot make 8-bit.
    for (const char* needed : {"ffmpeg_gray16.png", "ffmpeg_gray16.tif", "bmp_v5_alpha.bmp",
                               "bmp_rle8.bmp", "im_rle.hdr", "im_rle.psd"})
        EXPECT_NE(std::find(names.begin(), names.end(), needed), names.end()) << needed;
    // Each picture must load through the facade and decode through vexlor-image with no error
    // output. The command's raw RGBA bytes must equal the facade's pixels as turned into bytes by
    // Bytes.
    for (const std::string& name : names) {
        const std::string path = ThirdPartyFolder() + "/" + name;
        const auto loaded = Load(path);
        ASSERT_TRUE(loaded) << name;
        const std::string out = dir.file(name + ".raw");
        const auto r = Run({"decode", path, "-o", out});
        ASSERT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_EQ(r.err, "") << name;
        EXPECT_TRUE(testsupport::readFile(out) == Bytes(*loaded)) << name;
    }
    // The version-5 BMP keeps its alpha, straight.
    const auto v5 = Load(ThirdPartyFolder() + "/bmp_v5_alpha.bmp");
    ASSERT_TRUE(v5);
    EXPECT_EQ(v5->at(1, 0), qrx_RGBAn8(40, 0, 120, 60));
}

TEST_F(CodecTableTest, TranslucentColoursSurviveEveryPath) {
    const auto gradient = Gradient();
    for (const AlphaFormat& format : kAlphaFormats) {
        SCOPED_TRACE(format.extension);
        // Saved and loaded through the facade.
        const std::string file = dir.file(std::string("gradient") + format.extension);
        ASSERT_TRUE(tool->SaveImageToFile(*gradient, file.c_str(), format.type));
        const auto loaded = Load(file);
        ASSERT_TRUE(loaded);
        // Every stage compares against the original gradient, not the previous stage, so losses
        // cannot add up unnoticed.
        EXPECT_EQ(Difference(*gradient, *loaded), "");

        // A preview at its own size.
        const std::unique_ptr<qrx_image_RGBAn8> preview(tool->LoadPreviewFromFile(
            file.c_str(), static_cast<int>(gradient->width), static_cast<int>(gradient->height)));
        ASSERT_TRUE(preview);
        EXPECT_EQ(Difference(*gradient, *preview), "") << "preview";

        // Converted to each format, by the facade and by the command.
        for (const AlphaFormat& to : kAlphaFormats) {
            const std::string converted =
                dir.file(std::string("converted") + format.extension + to.extension);
            ASSERT_TRUE(tool->ConvertImageFileFormat(file.c_str(), converted.c_str(), to.type));
            const auto back = Load(converted);
            ASSERT_TRUE(back) << to.extension;
            EXPECT_EQ(Difference(*gradient, *back), "") << "facade to " << to.extension;
            // The command half runs only when vexlor-image is built.
            if (!kCommand) continue;
            const std::string byCommand =
                dir.file(std::string("command") + format.extension + to.extension);
            const auto r = Run({"convert", file, byCommand});
            ASSERT_EQ(r.status, 0) << r.err;
            const auto commandBack = Load(byCommand);
            ASSERT_TRUE(commandBack) << to.extension;
            EXPECT_EQ(Difference(*gradient, *commandBack), "") << "command to " << to.extension;
        }

        // The Snapleaf card: the picture laid over white, centred, clear of
        // the signature. Its outer ring carries the frame's stroke.
        qrx_image_RGBAn8 card;
        // The 16 x 8 picture sits at (42, 46), centred in 100 x 100 because (100 - 16) / 2 = 42
        // and (100 - 8) / 2 = 46. The outer ring of pixels is skipped because of the stroke, and
        // each inner pixel must equal the gradient laid over white.
        tool->MakeSnapleafImage(*loaded, &card, 100, 100);
        ASSERT_EQ(card.width, 100u);
        for (unsigned y = 1; y + 1 < gradient->height; ++y)
            for (unsigned x = 1; x + 1 < gradient->width; ++x) {
                const qrx_RGBAn8 p = gradient->at(x, y);
                const auto over = [&](int c) {
                    // Compositing over white gives c * a / 255 + 255 - a. For alpha 1 and red 200
                    // this is 0.78 + 254 = 254.78, drawn as 255 within 1.
                    return static_cast<int>(std::lround(c * p.a / 255.0 + 255.0 - p.a));
                };
                const qrx_RGBAn8 expected(static_cast<unsigned char>(over(p.r)),
                                          static_cast<unsigned char>(over(p.g)),
                                          static_cast<unsigned char>(over(p.b)), 255);
                const qrx_RGBAn8 drawn = card.at(x + 42, y + 46);
                EXPECT_TRUE(mediatest::Near(drawn, expected, 1) && drawn.a == 255)
                    << x << "," << y << ": " << int(drawn.r) << "," << int(drawn.g) << ","
                    << int(drawn.b) << "," << int(drawn.a);
            }
    }
}

TEST_F(CodecTableTest, SnapleafDrawsAnHdrPictureToneMapped) {
    QRX::qrx_image_hdr sky;
    ASSERT_TRUE(sky.resize(8, 4, true));
    // All 8 x 4 = 32 pixels get the same RGBE value. Red's mantissa exceeds blue's under the
    // shared exponent, so the tone-mapped centre should have more red than blue.
    for (unsigned i = 0; i < 32; ++i)
        sky.pixels[i] = qrx_RGBAn8(128, 96, 64, 129);
    qrx_image_RGBAn8 card;
    tool->MakeSnapleafImage(sky, &card, 20, 14);
    ASSERT_EQ(card.width, 20u);
    // An opaque, coloured centre instead of a blank, see-through area.
    const qrx_RGBAn8 centre = card.at(10, 7);
    EXPECT_EQ(centre.a, 255);
    EXPECT_GT(centre.r, centre.b);
}

TEST_F(CodecTableTest, MoviesAreFoundByContentAndTheirPreviewsKeepTheirShape) {
    if (!mediatest::HasProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    // All three files are written as Matroska whatever their names, one of them without an
    // extension, so size, duration and preview must come from the content, not the file name.
    for (const char* name : {"clip.mkv", "clip.webm", "clip"}) {
        const std::string movie = dir.file(name);
        ASSERT_TRUE(mediatest::MakeMovie(movie, "320x240", 1, "-c:v mpeg4 -f matroska"));
        int width = 0, height = 0, duration = 0;
        EXPECT_TRUE(tool->GetMovieSizeAndDuration(movie.c_str(), width, height, duration)) << name;
        EXPECT_EQ(width, 320);
        EXPECT_EQ(height, 240);
        const std::unique_ptr<qrx_image_RGBAn8> preview(
            tool->LoadPreviewFromFile(movie.c_str(), 160, 160));
        ASSERT_TRUE(preview) << name;
        // The 160 x 160 box scales 320 x 240 down to 160 x 120, keeping the 4:3 shape.
        EXPECT_EQ(preview->width, 160u);
        EXPECT_EQ(preview->height, 120u);
    }
    // A movie file the reader cannot open has no preview and says so.
    const std::string broken = dir.file("broken.mov");
    testsupport::writeFile(broken, "not a movie at all");
    // The complaint is expected on the reporter; stderr is captured to keep the run quiet.
    testsupport::CaptureStderr quiet;
    class Recorder : public Korvel::XIReporter {
    public:
        void Message(EMsgType, const char* text) override { lines.emplace_back(text); }
        std::vector<std::string> lines;
    } recorder;
    // Installs the recorder as the reporter for this scope, so the tool's message can be checked.
    const Korvel::XStPushReporter scope(&recorder, false);
    EXPECT_FALSE(tool->LoadPreviewFromFile(broken.c_str(), 10, 10));
    EXPECT_NE(std::find(recorder.lines.begin(), recorder.lines.end(),
                        "MCProxyImageReaderWriter::LoadPreviewFromFile unknown file type \n"),
              recorder.lines.end());
}
