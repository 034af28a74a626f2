// The image-services facade with this platform's products: movie sizes, file
// sizes, previews through a mip-map loader or the HDR codec, and the codecs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MediaTestSupport.h"
#include "UiToolkit.h"
#include "image/hdr/qrx_hdrtool.h"
#include "image/services/XCImageTool.h"
#include "platform/media/MCProxyRenderingProductFactory.h"

using QRX::qrx_image_RGBAn8;
using QRX::qrx_RGBAn8;
using testsupport::TempDir;

namespace {

// A loader that knows one picture, by path and by address, and counts its calls.
class OnePictureLoader : public XIMipMapLoader, public XIObserverImage {
public:
    // Every byte of the buffer is 77, so each RGBA channel of every pixel reads 77; the buffer
    // holds width × height × 4 bytes (50 × 40 gives 8000), and the product is computed in int
    // before the cast.
    OnePictureLoader(std::string path, int width, int height)
        : mPath(std::move(path)),
          mWidth(width),
          mHeight(height),
          mBytes(static_cast<size_t>(width * height) * 4, 77) {}
    const XIObserverImage* GetObserverImageFromURL(const std::string& url) override {
        ++calls;
        return url == "file://" + mPath ? this : nullptr;
    }
    // Compares the path exactly, with no normalisation, and counts the call.
    const XIObserverImage* GetObserverImageFromPath(const std::string& path) override {
        ++calls;
        return path == mPath ? this : nullptr;
    }
    int GetWidth() const override { return mWidth; }
    int GetHeight() const override { return mHeight; }
    const unsigned char* GetBuffer() const override { return mBytes.data(); }
    // Public so a test can snapshot it and later check whether a code path consulted the loader at
    // all.
    int calls = 0;

private:
    std::string mPath;
    int mWidth;
    int mHeight;
    std::vector<unsigned char> mBytes;
};

class ImageServicesTest : public ::testing::Test {
protected:
    // The tool is created during member initialisation, before SetUp runs; SetUp only hands it the
    // address of the factory member, which stays valid for the fixture's lifetime.
    void SetUp() override {
        ensureOffscreenToolkit();
        tool->SetRenderingProductFactory(&factory);
    }
    MCProxyRenderingProductFactory factory;
    XCImageTool* tool = XCImageTool::Create();
    TempDir dir;
};

}  // namespace

// A 2.9-second clip must report 2000, so the duration is expected in milliseconds with the
// fraction of a second dropped.
TEST_F(ImageServicesTest, MovieSizeAndDurationOfAMovieAndOfAStillImage) {
    if (!mediatest::HasProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    const std::string movie = dir.file("clip.mov");
    ASSERT_TRUE(mediatest::MakeMovie(movie, "64x48", 2.9));
    int width = 0, height = 0, duration = 0;
    EXPECT_TRUE(tool->GetMovieSizeAndDuration(movie.c_str(), width, height, duration));
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    EXPECT_EQ(duration, 2000);
    width = height = 0;
    EXPECT_TRUE(tool->GetImageFileWidthAndHeight(movie.c_str(), width, height));
    EXPECT_EQ(width, 64);

    qrx_image_RGBAn8 still(30, 20);
    const std::string png = dir.file("still.png");
    ASSERT_TRUE(tool->SaveImageToFile(still, png.c_str(), Korvel::XCExtensionTool::eFileTypePNG));
    // The outputs are preset to 7 so the failing call is seen to reset all three to zero rather
    // than leave them untouched.
    width = height = duration = 7;
    EXPECT_FALSE(tool->GetMovieSizeAndDuration(png.c_str(), width, height, duration));
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(duration, 0);
    EXPECT_TRUE(tool->GetImageFileWidthAndHeight(png.c_str(), width, height));
    EXPECT_EQ(width, 30);
    EXPECT_EQ(height, 20);
    // A missing file makes the size query return false.
    EXPECT_FALSE(tool->GetImageFileWidthAndHeight(dir.file("gone.png").c_str(), width, height));
}

TEST_F(ImageServicesTest, LoaderPicturesComeFirstExceptForHdrFiles) {
    const std::string path = dir.file("cached.png");  // never written: the loader knows it
    OnePictureLoader loader(path, 50, 40);
    int width = 0, height = 0;
    // The file does not exist on disk, so this success can only come from the loader's answer.
    EXPECT_TRUE(tool->GetImageWidthAndHeightWithFilePath(path.c_str(), width, height, &loader));
    EXPECT_EQ(width, 50);
    EXPECT_EQ(height, 40);

    const std::unique_ptr<qrx_image_RGBAn8> same(
        tool->LoadPreviewFromFile(path.c_str(), 50, 40, &loader));
    ASSERT_TRUE(same);
    EXPECT_EQ(same->width, 50u);
    // (49, 39) is the last pixel of the 50 × 40 picture, so the whole loader buffer was copied
    // through with its 77 bytes.
    EXPECT_EQ(same->at(49, 39), qrx_RGBAn8(77, 77, 77, 77));
    // A 100 × 100 request for a 50 × 40 picture keeps the 5:4 aspect: the width fills 100, so the
    // height is 100 × 40 / 50 = 80.
    const std::unique_ptr<qrx_image_RGBAn8> fitted(
        tool->LoadPreviewFromFile(path.c_str(), 100, 100, &loader));
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->width, 100u);
    EXPECT_EQ(fitted->height, 80u);

    // Unknown to the loader: the reader-writer answers.
    EXPECT_FALSE(tool->GetImageWidthAndHeightWithFilePath(dir.file("other.png").c_str(), width,
                                                          height, &loader));
    // Snapshot taken here, so the HDR preview below must succeed without a single call to the
    // loader, even though one is passed.
    const int before = loader.calls;
    const std::string hdr = dir.file("sky.hdr");
    QRX::qrx_image_hdr sky;
    ASSERT_TRUE(sky.resize(40, 20, true));
    // The codec's save returns 0 on success.
    ASSERT_EQ(QRX::qrx_hdrtool().save(hdr, sky), 0u);
    const std::unique_ptr<qrx_image_RGBAn8> preview(
        tool->LoadPreviewFromFile(hdr.c_str(), 20, 20, &loader));
    ASSERT_TRUE(preview);
    EXPECT_EQ(loader.calls, before);
}

TEST_F(ImageServicesTest, HdrPanoramaPreviewIsTwiceAsWideAsHigh) {
    const std::string path = dir.file("panorama.hdr");
    QRX::qrx_image_hdr panorama;
    // A 2:1 panorama of 4000 × 2000 fitted into a 200 × 200 box gives 200 × 100.
    ASSERT_TRUE(panorama.resize(4000, 2000, true));
    for (unsigned i = 0; i < 4000 * 2000; ++i)
        panorama.pixels[i] = qrx_RGBAn8(128, 128, 128, 128);
    ASSERT_EQ(QRX::qrx_hdrtool().save(path, panorama), 0u);
    const std::unique_ptr<qrx_image_RGBAn8> preview(
        tool->LoadPreviewFromFile(path.c_str(), 200, 200));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->width, 200u);
    EXPECT_EQ(preview->height, 100u);
    // A .hdr file without a Radiance header yields a null preview instead of falling back to
    // another reader.
    testsupport::writeFile(dir.file("bad.hdr"), "not radiance");
    EXPECT_FALSE(tool->LoadPreviewFromFile(dir.file("bad.hdr").c_str(), 200, 200));
}

TEST_F(ImageServicesTest, CodecListThroughTheFacade) {
    std::vector<std::string> names;
    std::vector<long> types;
    // The second call must produce the same single entry, so the call replaces the vectors'
    // earlier contents instead of appending to them.
    for (int call = 0; call < 2; ++call) {
        EXPECT_TRUE(tool->GetCodecListAndTypes(names, types));
        EXPECT_EQ(names, std::vector<std::string>{"MP4v"});
        EXPECT_EQ(types, std::vector<long>{0});
    }
}
