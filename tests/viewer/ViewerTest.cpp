// The viewer on the toolkit's real widgets (offscreen): pictures of each of
// our formats opened and seen at 1:1, zoom, panning, the folder walk,
// exposure, the pixel read-out, the info panel, hostile and vanishing files,
// the recent files, the Open dialog, French, and the accessible names.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <QAccessible>
#include <QImage>
#include <QWidget>

#include <dirent.h>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../base/AppFixture.h"
#include "../platform/MediaTestSupport.h"
#include "ViewerAppDelegate.h"
#include "image/ImageCodecs.h"
#include "image/hdr/qrx_image_hdr.h"
#include "image/qrx_pixel_limit.h"
#include "platform/services/FileChooser.h"
#include "platform/services/MainThread.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyEvent.h"
#include "platform/ui/ViewPeer.h"

namespace {

using platform::PixelImage;
using viewer::ViewerWindow;

void ensureToolkit() {
    static const bool started = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "test_viewer";
        static char* argv[] = {name, nullptr};
        platform::Application::initializeToolkit(argc, argv);
        return true;
    }();
    (void)started;
}

// A picture whose pixel (x, y) is easy to tell: red x*20, green y*20, blue 200.
std::unique_ptr<QRX::qrx_image_RGBAn8> Pattern(unsigned w, unsigned h, bool transparentCorner) {
    auto image = std::make_unique<QRX::qrx_image_RGBAn8>(w, h);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            image->at(x, y) = QRX::qrx_RGBAn8(static_cast<unsigned char>(x * 20 % 256),
                                              static_cast<unsigned char>(y * 20 % 256), 200, 255);
    if (transparentCorner) image->at(0, 0).a = 0;
    return image;
}

class ViewerTest : public ApplicationTest {
protected:
    void SetUp() override {
        ApplicationTest::SetUp();
        ensureToolkit();
        delegate = viewer::ViewerAppDelegate::create();
        ASSERT_NE(delegate, nullptr);
        delegate->applicationWillFinishLaunching();
        window = delegate->window();
        ASSERT_NE(window, nullptr);
        window->makeKeyAndOrderFront();
        mkdir(dir.file("pictures").c_str(), 0755);
    }
    void TearDown() override {
        if (delegate) delegate->applicationWillTerminate();
        delegate.reset();
        ApplicationTest::TearDown();
    }

    std::string picture(const std::string& name) const { return dir.file("pictures/" + name); }

    void save(const std::string& name, const QRX::qrx_image_RGBAn8& image) {
        ASSERT_EQ(Korvel::ImageCodecs::shared().save(picture(name), image), 0u) << name;
    }

    // An HDR picture whose pixel (x, y) has the linear colour (0.5, 0.25, x / 8).
    void saveHdr(const std::string& name, unsigned w, unsigned h) {
        QRX::qrx_image_hdr hdr(w, h);
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x)
                hdr.set(x, y, QRX::qrx_RGBf{0.5f, 0.25f, static_cast<float>(x) / 8});
        save(name, hdr);
    }

    // Opens `path` and waits for the worker's answer.
    void openAndWait(const std::string& path) {
        window->open(path);
        waitIdle();
    }
    void waitIdle() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (window->isLoading() && std::chrono::steady_clock::now() < until) {
            platform::processMainThreadEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        platform::processMainThreadEvents();
        ASSERT_FALSE(window->isLoading());
    }

    // The picture view's widget as painted.
    QImage grabView() {
        QWidget* widget = window->pictureView()->peer()->widget();
        auto* area = widget->findChild<QWidget*>("qt_scrollarea_viewport");
        return (area ? area : widget)->grab().toImage().convertToFormat(QImage::Format_RGBA8888);
    }
    // The picture's pixel (x, y) where the view shows it at 1:1 or more.
    QColor shownPixel(const QImage& grabbed, int x, int y) {
        const platform::Point origin = window->pictureView()->pictureOrigin();
        const double zoom = window->pictureView()->zoom();
        return grabbed.pixelColor(static_cast<int>(origin.x + (x + 0.5) * zoom),
                                  static_cast<int>(origin.y + (y + 0.5) * zoom));
    }

    std::unique_ptr<viewer::ViewerAppDelegate> delegate;
    ViewerWindow* window = nullptr;
};

// Colours compared within a tolerance: JPEG is lossy.
::testing::AssertionResult Near(const QColor& seen, int r, int g, int b, int tolerance) {
    if (std::abs(seen.red() - r) <= tolerance && std::abs(seen.green() - g) <= tolerance &&
        std::abs(seen.blue() - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "seen " << seen.red() << " " << seen.green() << " "
                                         << seen.blue() << ", wanted " << r << " " << g << " " << b;
}

}  // namespace

TEST_F(ViewerTest, EachOfOurFormatsShowsItsPixelsAtActualSize) {
    const auto pattern = Pattern(12, 9, false);
    // JPEG is lossy: one flat colour, compared within a tolerance.
    auto flat = std::make_unique<QRX::qrx_image_RGBAn8>(16, 16);
    for (unsigned i = 0; i < 256; ++i)
        flat->pixels[i] = QRX::qrx_RGBAn8(120, 60, 200, 255);
    struct Case {
        const char* name;
        bool flat;
    } cases[] = {{"p.tga", false}, {"p.psd", false}, {"p.png", false}, {"p.jpg", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        save(c.name, c.flat ? *flat : *pattern);
        openAndWait(picture(c.name));
        ASSERT_TRUE(window->picture().has_value()) << window->messageLabel()->stringValue();
        EXPECT_TRUE(window->messageLabel()->isHidden());
        window->pictureView()->actualSize();
        EXPECT_DOUBLE_EQ(window->pictureView()->zoom(), 1);
        const QImage grabbed = grabView();
        for (const auto& [x, y] : {std::pair{0, 0}, {5, 3}, {11, 8}}) {
            if (c.flat)
                EXPECT_TRUE(Near(shownPixel(grabbed, x, y), 120, 60, 200, 6)) << x << "," << y;
            else
                EXPECT_TRUE(Near(shownPixel(grabbed, x, y), x * 20, y * 20, 200, 0))
                    << x << "," << y;
        }
    }
    saveHdr("p.hdr", 8, 4);
    openAndWait(picture("p.hdr"));
    ASSERT_TRUE(window->picture().has_value());
    // Linear 0.5 and 0.25 shown through the screen's encoding.
    EXPECT_TRUE(Near(shownPixel(grabView(), 4, 1), 188, 137, 188, 2));
}

TEST_F(ViewerTest, PicturesOfOtherProgramsShowAsTheyDecodeThem) {
    // Bottom-up TGA and run-length PSD as ImageMagick wrote them, with its
    // decoded RGBA beside them.
    for (const char* name : {"im_TrueColor_None.tga", "im_TrueColorAlpha_RLE.tga", "im_rle.psd"}) {
        SCOPED_TRACE(name);
        const std::string file = KORVEL_TEST_DATA "/image/third_party/" + std::string(name);
        openAndWait(file);
        ASSERT_TRUE(window->picture().has_value()) << window->messageLabel()->stringValue();
        const PixelImage& shown = *window->picture()->shown;
        const std::string expected = readFile(file + ".rgba");
        ASSERT_EQ(expected.size(), shown.pixels.size() * 4);
        size_t differing = 0;
        for (size_t i = 0; i < shown.pixels.size(); ++i) {
            const PixelImage::Pixel& p = shown.pixels[i];
            const auto* e = reinterpret_cast<const unsigned char*>(expected.data() + 4 * i);
            if (p.r != e[0] || p.g != e[1] || p.b != e[2] || p.a != e[3]) ++differing;
        }
        EXPECT_EQ(differing, 0u);
    }
}

TEST_F(ViewerTest, AMovieShowsItsFirstFrame) {
    if (!mediatest::HasProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    ASSERT_TRUE(mediatest::MakeMovie(picture("m.mp4"), "64x48", 2));
    openAndWait(picture("m.mp4"));
    ASSERT_TRUE(window->picture().has_value()) << window->messageLabel()->stringValue();
    EXPECT_EQ(window->picture()->shown->width, 64);
    // The first frame is red (the movie turns blue after a second).
    const PixelImage::Pixel p = window->picture()->shown->pixelAt(32, 24);
    EXPECT_GT(p.r, 200);
    EXPECT_LT(p.b, 60);
}

TEST_F(ViewerTest, FitsLargePicturesAndZoomsAboutAPoint) {
    save("wide.png", *Pattern(3000, 200, false));
    openAndWait(picture("wide.png"));
    platform::PictureView* view = window->pictureView();
    ASSERT_TRUE(view->fitsView());
    const platform::Size visible = view->visibleSize();
    EXPECT_LE(view->zoomedSize().width, visible.width);
    EXPECT_LT(view->zoom(), 1);
    EXPECT_FALSE(window->zoomLabel()->stringValue().empty());

    // The picture point under the anchor stays under it.
    view->actualSize();
    const platform::Point anchor{100, view->visibleSize().height / 2};
    const auto before = view->pixelAt(anchor);
    ASSERT_TRUE(before.has_value());
    view->setZoom(4, anchor);
    const auto after = view->pixelAt(anchor);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->x, before->x);
    EXPECT_EQ(after->y, before->y);
    // Each picture pixel a 4 x 4 square on screen.
    const QImage grabbed = grabView();
    const platform::Point origin = view->pictureOrigin();
    const int x = after->x, y = after->y;
    EXPECT_TRUE(Near(grabbed.pixelColor(static_cast<int>(origin.x + 4 * x + 1),
                                        static_cast<int>(origin.y + 4 * y + 1)),
                     x * 20 % 256, y * 20 % 256, 200, 0));
    view->zoomOut();
    EXPECT_NEAR(view->zoom(), 4 / platform::PictureView::kZoomStep, 1e-9);
    view->setZoom(1e6);
    EXPECT_EQ(view->zoom(), platform::PictureView::kMaxZoom);
}

TEST_F(ViewerTest, BelowActualSizeEachScreenPixelIsTheMeanOfItsBlock) {
    // Busy opaque pixels: a wrong block, a skipped row or a bad rounding shows.
    const int size = 256;
    auto busy = std::make_unique<QRX::qrx_image_RGBAn8>(size, size / 2);
    for (int y = 0; y < size / 2; ++y)
        for (int x = 0; x < size; ++x)
            busy->at(x, y) = QRX::qrx_RGBAn8(static_cast<unsigned char>(x * 73 ^ y * 151),
                                             static_cast<unsigned char>(x * y + 7 * y),
                                             static_cast<unsigned char>((x + 3 * y) * 5), 255);
    save("busy.tga", *busy);
    openAndWait(picture("busy.tga"));
    platform::PictureView* view = window->pictureView();
    for (const int block : {2, 4, 8, 2}) {
        view->setZoom(1.0 / block);
        const QImage grabbed = grabView();
        const int left = static_cast<int>(view->pictureOrigin().x);
        const int top = static_cast<int>(view->pictureOrigin().y);
        for (const auto& [bx, by] : {std::pair{0, 0}, {5, 3}, {size / block - 1, 7}}) {
            int sum[3] = {0, 0, 0};
            for (int y = by * block; y < (by + 1) * block; ++y)
                for (int x = bx * block; x < (bx + 1) * block; ++x) {
                    const QRX::qrx_RGBAn8& p = busy->at(x, y);
                    sum[0] += p.r, sum[1] += p.g, sum[2] += p.b;
                }
            const int n = block * block;
            EXPECT_TRUE(Near(grabbed.pixelColor(left + bx, top + by), (sum[0] + n / 2) / n,
                             (sum[1] + n / 2) / n, (sum[2] + n / 2) / n, 1))
                << "block " << block << " at " << bx << ", " << by;
        }
    }

    // One opaque red pixel in each 2 x 2 block of a transparent picture: a
    // quarter of red over the checkerboard, not a red square or a grey one.
    auto sparse = std::make_unique<QRX::qrx_image_RGBAn8>(64, 64);
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 0; x < 64; ++x)
            sparse->at(x, y) = x % 2 == 0 && y % 2 == 0 ? QRX::qrx_RGBAn8(255, 0, 0, 255)
                                                        : QRX::qrx_RGBAn8(0, 0, 255, 0);
    save("sparse.tga", *sparse);
    openAndWait(picture("sparse.tga"));
    view->setZoom(0.5);
    const QColor seen = grabView().pixelColor(static_cast<int>(view->pictureOrigin().x) + 5,
                                              static_cast<int>(view->pictureOrigin().y) + 5);
    EXPECT_EQ(seen.green(), seen.blue());
    EXPECT_NEAR(seen.red() - seen.green(), 64, 2);
    EXPECT_TRUE(seen.green() == 115 || seen.green() == 153) << seen.green();
}

TEST_F(ViewerTest, PanningMovesWhatIsShownAndStaysInsideThePicture) {
    save("wide.png", *Pattern(3000, 200, false));
    openAndWait(picture("wide.png"));
    platform::PictureView* view = window->pictureView();
    view->actualSize();
    view->scrollTo({0, 0});
    view->scrollBy(100, 0);
    EXPECT_EQ(view->scrollOffset().x, 100);
    const QImage grabbed = grabView();
    // The view's left edge shows picture column 100.
    EXPECT_TRUE(Near(grabbed.pixelColor(0, static_cast<int>(view->pictureOrigin().y + 10)),
                     100 * 20 % 256, 10 * 20, 200, 0));
    // Arrow keys pan too, and the offset never leaves the picture.
    window->makeFirstResponder(view);
    view->keyDown(platform::makeKeyEvent(true, {platform::kRightArrowFunctionKey},
                                         {platform::kRightArrowFunctionKey}));
    EXPECT_EQ(view->scrollOffset().x, 100 + platform::PictureView::kArrowPan);
    view->scrollBy(-1e6, -1e6);
    EXPECT_EQ(view->scrollOffset(), (platform::Point{0, 0}));
    view->scrollBy(1e6, 0);
    EXPECT_EQ(view->scrollOffset().x, view->maxScrollOffset().x);
}

TEST_F(ViewerTest, NextAndPreviousWalkTheReadablePicturesOfTheFolderByName) {
    const auto small = Pattern(4, 4, false);
    save("b.png", *small);
    save("a.tga", *small);
    saveHdr("d.hdr", 4, 4);
    writeFile(picture("c.txt"), "not a picture");
    openAndWait(picture("a.tga"));
    EXPECT_EQ(window->folderPictures().size(), 3u);
    const auto key = [&](char16_t c) {
        window->keyDown(platform::makeKeyEvent(true, {c}, {c}));
        waitIdle();
        return std::filesystem::path(window->currentPath()).filename().string();
    };
    EXPECT_EQ(key(platform::kPageDownFunctionKey), "b.png");
    EXPECT_EQ(key(u' '), "d.hdr");
    EXPECT_EQ(key(u' '), "d.hdr");  // the last stays
    EXPECT_EQ(key(platform::kPageUpFunctionKey), "b.png");
    EXPECT_EQ(key(platform::kDeleteCharacter), "a.tga");
    EXPECT_TRUE(window->picture().has_value());
}

TEST_F(ViewerTest, ExposureChangesTheShownHdrPixelsAndTheReadout) {
    saveHdr("e.hdr", 8, 4);
    openAndWait(picture("e.hdr"));
    ASSERT_TRUE(window->picture() && window->picture()->hdr);
    EXPECT_TRUE(window->exposureSlider()->isEnabled());
    struct Case {
        double stops;
        int red;  // linear 0.5 x 2^stops, encoded
    } cases[] = {{0, 188}, {1, 255}, {-1, 137}};
    for (const Case& c : cases) {
        window->setExposure(c.stops);
        EXPECT_DOUBLE_EQ(window->exposureSlider()->value(), c.stops);
        EXPECT_NEAR(shownPixel(grabView(), 2, 2).red(), c.red, 2) << c.stops;
    }
    // The keys move it by half stops; the slider moves it as the user drags.
    window->setExposure(0);
    window->keyDown(platform::makeKeyEvent(true, u"]", u"]"));
    EXPECT_DOUBLE_EQ(window->exposure(), 0.5);
    window->exposureSlider()->moveTo(-2);
    EXPECT_DOUBLE_EQ(window->exposure(), -2);
    EXPECT_EQ(window->exposureLabel()->stringValue(), "-2.0 EV");

    // The read-out: position, shown bytes and the linear colour.
    window->setExposure(0);
    window->pictureView()->actualSize();
    const platform::Point origin = window->pictureView()->pictureOrigin();
    window->pictureView()->pointerMoved(platform::Point{origin.x + 4.5, origin.y + 1.5});
    const std::string status = window->statusLabel()->stringValue();
    EXPECT_NE(status.find("x 4, y 1"), std::string::npos) << status;
    EXPECT_NE(status.find("RGBA 188 137 "), std::string::npos) << status;
    EXPECT_NE(status.find("linear 0.5 0.25 0.5"), std::string::npos) << status;
    window->pictureView()->pointerMoved(std::nullopt);
    EXPECT_EQ(window->statusLabel()->stringValue(), "");
}

TEST_F(ViewerTest, ALargeHdrPictureShowsANewExposureAtOnceAndWhollySoonAfter) {
    // Above the size exposed at once: the visible part first, then the rest.
    QRX::qrx_image_hdr large(2304, 2048);
    for (unsigned y = 0; y < large.height; ++y)
        for (unsigned x = 0; x < large.width; ++x)
            large.set(x, y, QRX::qrx_RGBf{0.5f, 0.25f, static_cast<float>(x % 8) / 8});
    save("large.hdr", large);
    openAndWait(picture("large.hdr"));
    ASSERT_TRUE(window->picture() && window->picture()->hdr);
    platform::PictureView* view = window->pictureView();
    const auto waitExposed = [&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (window->isExposing() && std::chrono::steady_clock::now() < until) {
            platform::processMainThreadEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_FALSE(window->isExposing());
    };
    struct Case {
        double zoom;                // 0: fitted
        std::vector<double> stops;  // asked in a row; the last counts
        int red;                    // linear 0.5 x 2^stops, encoded
    } cases[] = {{0, {-1}, 137}, {2, {1}, 255}, {0, {1, 0.5}, 219}, {0.5, {0}, 188}};
    for (const Case& c : cases) {
        if (c.zoom == 0)
            view->fitToView();
        else
            view->setZoom(c.zoom);
        for (const double stops : c.stops)
            window->setExposure(stops);
        EXPECT_NE(view->standIn(), nullptr);
        const platform::Point middle{view->visibleSize().width / 2, view->visibleSize().height / 2};
        EXPECT_NEAR(
            grabView().pixelColor(static_cast<int>(middle.x), static_cast<int>(middle.y)).red(),
            c.red, 2)
            << "at once, zoom " << c.zoom;
        // The read-out tells the new exposure before the whole picture has it.
        view->pointerMoved(middle);
        EXPECT_NE(window->statusLabel()->stringValue().find("RGBA " + std::to_string(c.red) + " "),
                  std::string::npos)
            << window->statusLabel()->stringValue();
        waitExposed();
        EXPECT_EQ(view->standIn(), nullptr);
        EXPECT_NEAR(window->picture()->shown->pixelAt(2000, 1500).r, c.red, 1) << c.zoom;
        EXPECT_NEAR(
            grabView().pixelColor(static_cast<int>(middle.x), static_cast<int>(middle.y)).red(),
            c.red, 2)
            << "whole, zoom " << c.zoom;
    }
}

TEST_F(ViewerTest, ReadoutOfAnEightBitPictureAndTheCheckerboardUnderTransparency) {
    save("t.tga", *Pattern(12, 9, true));
    openAndWait(picture("t.tga"));
    window->pictureView()->actualSize();
    const platform::Point origin = window->pictureView()->pictureOrigin();
    window->pictureView()->pointerMoved(platform::Point{origin.x + 3.2, origin.y + 7.9});
    EXPECT_EQ(window->statusLabel()->stringValue(), "x 3, y 7   RGBA 60 140 200 255");
    EXPECT_FALSE(window->exposureSlider()->isEnabled());
    // The transparent pixel shows the checkerboard's grey, not the picture's blue.
    const QColor corner = shownPixel(grabView(), 0, 0);
    EXPECT_EQ(corner.red(), corner.blue());
    EXPECT_TRUE(corner.red() == 204 || corner.red() == 153) << corner.red();
}

TEST_F(ViewerTest, InfoPanelTellsWhatTheHeaderSays) {
    save("i.psd", *Pattern(12, 9, false));
    openAndWait(picture("i.psd"));
    window->toggleInfoPanel();
    EXPECT_FALSE(window->infoPanel()->isHidden());
    const std::vector<std::string> lines = window->infoLines();
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("File: i.psd"));
    EXPECT_TRUE(has("Format: PSD"));
    EXPECT_TRUE(has("Size: 12 × 9"));
    EXPECT_TRUE(has("Layers: 1"));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("File size: ", 0) == 0 && l.find(" bytes") != std::string::npos;
    }));
    // The picture view makes room for the panel.
    EXPECT_LE(window->pictureView()->frame().maxX(), window->infoPanel()->frame().x());
}

TEST_F(ViewerTest, EveryHostileFileGivesAMessageAndTheViewerStaysUsable) {
    const std::string good = picture("good.png");
    save("good.png", *Pattern(4, 4, false));
    const std::string hostile = KORVEL_TEST_DATA "/image/hostile";
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(hostile))
        if (entry.path().extension() != ".py") files.push_back(entry.path().string());
    ASSERT_FALSE(files.empty());
    // A missing file, a folder, an unknown type and a truncated PNG too.
    files.push_back(picture("missing.png"));
    files.push_back(dir.path());
    writeFile(picture("unknown.xyz"), "nothing a codec reads");
    files.push_back(picture("unknown.xyz"));
    std::string png = readFile(good);
    writeFile(picture("cut.png"), png.substr(0, png.size() / 2));
    files.push_back(picture("cut.png"));
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        openAndWait(file);
        if (window->picture()) continue;  // a file a fallback reader takes (16-bit PSD)
        EXPECT_FALSE(window->messageLabel()->isHidden());
        EXPECT_NE(window->messageLabel()->stringValue().find("Cannot show"), std::string::npos);
        EXPECT_EQ(window->pictureView()->picture(), nullptr);
        openAndWait(good);
        EXPECT_TRUE(window->picture().has_value());
        EXPECT_TRUE(window->messageLabel()->isHidden());
    }
}

TEST_F(ViewerTest, TooLargeForThePixelLimitIsSaidSo) {
    save("big.png", *Pattern(100, 100, false));
    QRX::set_max_pixels(5000);
    openAndWait(picture("big.png"));
    QRX::set_max_pixels(0);
    ASSERT_FALSE(window->picture().has_value());
    EXPECT_NE(window->messageLabel()->stringValue().find("VXR_MAX_PIXELS"), std::string::npos)
        << window->messageLabel()->stringValue();
}

TEST_F(ViewerTest, FileChangedOnDiskIsReadAgainAndAVanishedOneIsSaidSo) {
    save("w.png", *Pattern(4, 4, false));
    openAndWait(picture("w.png"));
    ASSERT_TRUE(window->picture().has_value());
    auto red = std::make_unique<QRX::qrx_image_RGBAn8>(4, 4);
    for (unsigned i = 0; i < 16; ++i)
        red->pixels[i] = QRX::qrx_RGBAn8(255, 0, 0, 255);
    save("w2.png", *red);
    std::filesystem::rename(picture("w2.png"), picture("w.png"));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const auto shownRed = [&] {
        return window->picture() && window->picture()->shown->pixelAt(1, 1).g == 0;
    };
    while (!shownRed() && std::chrono::steady_clock::now() < until) {
        platform::processMainThreadEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(shownRed());
    unlink(picture("w.png").c_str());
    const auto gone = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (window->picture() && std::chrono::steady_clock::now() < gone) {
        platform::processMainThreadEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    waitIdle();
    EXPECT_FALSE(window->picture().has_value());
    EXPECT_NE(window->messageLabel()->stringValue().find("does not exist"), std::string::npos);
}

TEST_F(ViewerTest, OpenDialogOffersTheReadTypesAndRecentFilesAreKept) {
    save("r1.png", *Pattern(4, 4, false));
    save("r2.tga", *Pattern(4, 4, false));
    std::vector<std::string> offered;
    platform::setFileChooser(
        [&](const std::string&, const std::string&, const std::vector<std::string>& extensions) {
            offered = extensions;
            return std::optional<std::string>(picture("r1.png"));
        });
    window->performAction("openDocument:", nullptr);
    platform::setFileChooser(nullptr);
    waitIdle();
    for (const char* type : {"tga", "hdr", "psd", "png", "jpg", "mp4"})
        EXPECT_NE(std::find(offered.begin(), offered.end(), type), offered.end()) << type;
    openAndWait(picture("r2.tga"));
    ASSERT_EQ(window->recentFiles().size(), 2u);
    EXPECT_EQ(window->recentFiles()[0], picture("r2.tga"));
    EXPECT_EQ(window->recentMenu()->itemAtIndex(1)->title(), "r1.png");
    // Kept in the preferences: a new window lists them.
    ViewerWindow again(delegate->application(), nullptr);
    EXPECT_EQ(again.recentFiles(), window->recentFiles());
    window->recentMenu()->performActionForItemAtIndex(1);
    waitIdle();
    EXPECT_EQ(window->currentPath(), picture("r1.png"));
}

TEST_F(ViewerTest, FilesHandedOverShowTheFirst) {
    save("h1.png", *Pattern(4, 4, false));
    save("h2.png", *Pattern(4, 4, false));
    delegate->openArguments({picture("h2.png"), picture("h1.png")});
    waitIdle();
    EXPECT_EQ(window->currentPath(), picture("h2.png"));
    EXPECT_TRUE(window->picture().has_value());
    EXPECT_NE(window->title().find("h2.png"), std::string::npos);
    delegate->openArguments({});
    EXPECT_EQ(window->currentPath(), picture("h2.png"));
}

TEST_F(ViewerTest, DroppedFilesAreOpened) {
    save("dropped.png", *Pattern(4, 4, false));
    window->pictureView()->dropFiles({picture("dropped.png")});
    waitIdle();
    EXPECT_EQ(window->currentPath(), picture("dropped.png"));
    EXPECT_TRUE(window->picture().has_value());
}

TEST_F(ViewerTest, EveryControlHasAnAccessibleNameAndEveryMenuItemAnAction) {
    saveHdr("a.hdr", 8, 4);
    openAndWait(picture("a.hdr"));
    window->toggleInfoPanel();
    window->pictureView()->pointerMoved(window->pictureView()->pictureOrigin());
    for (platform::View* control : window->controls()) {
        EXPECT_FALSE(control->accessibilityLabel().empty());
        ASSERT_NE(control->peer(), nullptr);
        QWidget* widget = control->peer()->widget();
        // Empty labels stay off the screen and out of the accessibility tree.
        if (!widget->isVisible()) continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Name).toStdString(), control->accessibilityLabel());
    }
    for (const auto& entry : window->mainMenu()->items()) {
        for (const auto& item : entry->submenu()->items()) {
            if (!item->isSeparatorItem() && !item->submenu()) {
                EXPECT_FALSE(item->action().empty()) << item->title();
            }
        }
    }
}

TEST_F(ViewerTest, SpeaksFrench) {
    delegate->applicationWillTerminate();
    delegate.reset();
    platform::Bundle::setMain(std::make_unique<platform::Bundle>(KORVEL_VIEWER_BUNDLE));
    setenv("LANG", "fr_FR.UTF-8", 1);
    delegate = viewer::ViewerAppDelegate::create();
    ASSERT_NE(delegate, nullptr);
    delegate->applicationWillFinishLaunching();
    window = delegate->window();
    EXPECT_EQ(window->mainMenu()->itemAtIndex(1)->title(), "Affichage");
    EXPECT_EQ(window->exposureSlider()->accessibilityLabel(), "Exposition");
    openAndWait(picture("missing.png"));
    EXPECT_NE(window->messageLabel()->stringValue().find("Impossible d’afficher « missing.png »"),
              std::string::npos)
        << window->messageLabel()->stringValue();
    EXPECT_NE(window->messageLabel()->stringValue().find("n’existe pas"), std::string::npos);
}
