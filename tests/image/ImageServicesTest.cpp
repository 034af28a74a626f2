// The image-services facade without platform products: the errors raised for
// missing products and the operations it does itself (copies, conversions of
// other components' images, pasting).
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/services/XCImageTool.h"

using QRX::qrx_image_RGBAn8;
using QRX::qrx_RGBAn8;

namespace {

// Fake observer image reporting the width and height set on it and a null buffer while bytes is
// empty, so the no-buffer path of Convert can be driven.
struct Observer : XIObserverImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bytes;
    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    const unsigned char* GetBuffer() const override {
        return bytes.empty() ? nullptr : bytes.data();
    }
};

// Fake engine image handing out its size and pixels through the out-parameters, with a null
// pointer while pixels is empty.
struct EngineImage : KvVxl::IVxlImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    void GetImageData(int& w, int& h, const uint32_t*& p) const override {
        w = width;
        h = height;
        p = pixels.empty() ? nullptr : pixels.data();
    }
};

// Runs call and returns the message of the runtime_error it throws, or a marker string when it
// returns normally; other exception types are not caught and reach gtest.
std::string Raised(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(nothing raised)";
}

}  // namespace

// Create hands out one shared tool, as two calls give the same pointer; with the rendering product
// factory cleared, each product-backed call must throw a runtime_error whose text matches exactly,
// including where a call reports under another method's name.
TEST(XCImageTool, MissingProductsRaiseTheirMessages) {
    XCImageTool* tool = XCImageTool::Create();
    ASSERT_EQ(tool, XCImageTool::Create());
    tool->SetRenderingProductFactory(nullptr);
    qrx_image_RGBAn8 image(2, 2);
    qrx_image_RGBAn8 target;
    Observer observer;
    int w = 0, h = 0, d = 0;
    std::vector<std::string> names;
    std::vector<long> types;
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { tool->LoadImageFromFilePath("a.png", false); },
         "XCImageTool::LoadImageFromFilePath : no image reader writer"},
        {[&] { tool->LoadImageFromBuffer("x", 1); },
         "XCImageTool::LoadImageFromFilePath : no image reader writer"},
        {[&] { tool->SaveImageToFile(image, "a.png", Korvel::XCExtensionTool::eFileTypePNG); },
         "XCImageTool::SaveImageToFile : no image reader writer"},
        {[&] { tool->LoadPreviewFromFile("a.png", 10, 10); },
         "XCImageTool::LoadPreviewFromFile : no image reader writer"},
        {[&] { tool->StretchImage(image, &target, 1, 1, true); },
         "XCImageTool::StretchImage : no image reader writer"},
        {[&] { tool->StretchEngineImage(observer, &target, 1, 1, true); },
         "XCImageTool::StretchImage : no image reader writer"},
        {[&] { tool->MakeSnapleafImage(image, &target, 1, 1); },
         "XCImageTool::MakeSnapleafImage : no image reader writer"},
        {[&] { tool->GetImageWidthAndHeightWithFilePath("a.png", w, h); },
         "XCImageTool::GetImageWidthAndHeightWithFilePath : no image reader writer"},
        {[&] { tool->GetMovieSizeAndDuration("a.mov", w, h, d); },
         "XCImageTool::GetMovieSizeAndDuration : no movie reader"},
        {[&] {
             tool->ConvertImageFileFormat("a.png", "b.png", Korvel::XCExtensionTool::eFileTypePNG);
         },
         "XCImageTool::ConvertImageFileFormat : no image reader writer"},
        {[&] { tool->ImageFileHasAlphaChannel("a.png"); },
         "XCImageTool::ImageFileHasAlphaChannel : no image reader writer"},
        {[&] { tool->GetCodecListAndTypes(names, types); },
         "XCImageTool::GetCodecListAndTypes : no movie  writer"},
    };
    // Every expected message ends with the same suffix, appended here instead of repeated in the
    // table.
    for (const auto& [call, message] : cases)
        EXPECT_EQ(Raised(call), message + " (pointer is NULL)");
    // A file that does not exist needs no product.
    EXPECT_FALSE(tool->GetImageFileWidthAndHeight("/no/such/file.png", w, h));
}

// The clone must have an array of its own (a different pointer, owns_pixels set) with the same
// size, pixels and y_inverted flag; pixel (2, 1) is index 1 * 3 + 2 = 5, so its red is 5.
TEST(XCImageTool, CloneCopiesSizePixelsAndFlag) {
    qrx_image_RGBAn8 source(3, 2);
    for (unsigned i = 0; i < 6; ++i)
        source.pixels[i] = qrx_RGBAn8(static_cast<unsigned char>(i), 2, 3, 4);
    source.y_inverted = true;
    const std::unique_ptr<qrx_image_RGBAn8> clone(XCImageTool::CloneImage(source));
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->width, 3u);
    EXPECT_EQ(clone->height, 2u);
    EXPECT_TRUE(clone->y_inverted);
    EXPECT_TRUE(clone->owns_pixels);
    EXPECT_NE(clone->pixels, source.pixels);
    EXPECT_EQ(clone->at(2, 1), qrx_RGBAn8(5, 2, 3, 4));
    // Cloning an empty picture still returns an object, of width 0, not null.
    const std::unique_ptr<qrx_image_RGBAn8> empty(XCImageTool::CloneImage(qrx_image_RGBAn8()));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->width, 0u);
}

TEST(XCImageTool, ConvertsOtherComponentsImages) {
    Observer observer;
    observer.width = 2;
    observer.height = 1;
    observer.bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    // Observer bytes are taken four at a time as r, g, b, a, so pixel (1, 0) comes from bytes 5 to
    // 8.
    const std::unique_ptr<qrx_image_RGBAn8> fromObserver(XCImageTool::Convert(observer));
    ASSERT_TRUE(fromObserver);
    EXPECT_EQ(fromObserver->at(1, 0), qrx_RGBAn8(5, 6, 7, 8));

    EngineImage engine;
    engine.width = 1;
    engine.height = 2;
    engine.pixels = {0x11223344, 0x00AABBCC};
    const std::unique_ptr<qrx_image_RGBAn8> fromEngine(XCImageTool::Convert(engine));
    ASSERT_TRUE(fromEngine);
    // Each pixel as it lies in memory, made opaque.
    EXPECT_EQ(fromEngine->at(0, 0), qrx_RGBAn8(0x44, 0x33, 0x22, 255));
    EXPECT_EQ(fromEngine->at(0, 1), qrx_RGBAn8(0xCC, 0xBB, 0xAA, 255));

    Observer noBuffer;
    noBuffer.width = noBuffer.height = 4;
    // A null buffer, a zero width or null pixels each make Convert return null rather than an
    // empty image.
    EXPECT_FALSE(XCImageTool::Convert(noBuffer));
    observer.width = 0;
    EXPECT_FALSE(XCImageTool::Convert(observer));
    EngineImage noPixels;
    noPixels.width = noPixels.height = 3;
    EXPECT_FALSE(XCImageTool::Convert(noPixels));
}

// Pasting scales the source to the target size by nearest sampling: with a 100-pixel source on a
// 200-pixel target, target x maps to source x / 2, so x 37 takes source column 18; only source
// pixels with alpha 255 are copied, and the target keeps its own value elsewhere.
TEST(XCImageTool, PastingSamplesTheSourceAndKeepsOnlyOpaquePixels) {
    qrx_image_RGBAn8 source(100, 100);
    for (unsigned y = 0; y < 100; ++y)
        for (unsigned x = 0; x < 100; ++x)
            source.at(x, y) = qrx_RGBAn8(static_cast<unsigned char>(x),
                                         static_cast<unsigned char>(y), 7, (x + y) % 3 ? 255 : 128);
    qrx_image_RGBAn8 target(200, 200);
    // Alpha 9 marks untouched background, so target pixels left alone can be told from pasted
    // ones.
    for (unsigned i = 0; i < 200 * 200; ++i)
        target.pixels[i] = qrx_RGBAn8(0, 0, 0, 9);
    XCImageTool::PasteImageOnAnother(source, &target);
    for (unsigned y = 0; y < 200; ++y)
        for (unsigned x = 0; x < 200; ++x) {
            const qrx_RGBAn8& s = source.at(x / 2, y / 2);
            const qrx_RGBAn8 expected = s.a == 255 ? s : qrx_RGBAn8(0, 0, 0, 9);
            // ASSERT stops at the first mismatch rather than reporting thousands of failures.
            ASSERT_EQ(target.at(x, y), expected) << x << "," << y;
        }
    // Shrinking takes every other pixel.
    qrx_image_RGBAn8 small(50, 50);
    XCImageTool::PasteImageOnAnother(source, &small);
    // On a 50-pixel target x maps to 2x, so (10, 4) samples (20, 8); (20 + 8) % 3 is 1, so that
    // source pixel has alpha 255 and is pasted.
    EXPECT_EQ(small.at(10, 4), source.at(20, 8));
    // A null target must be accepted without effect the test can see.
    XCImageTool::PasteImageOnAnother(source, nullptr);
}
