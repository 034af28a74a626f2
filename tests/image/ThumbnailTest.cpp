// Thumbnails: the area reducer, the thumbnailer over the codecs, and the
// desktop's shared thumbnail cache in a temporary folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "TestSupport.h"
#include "foundation/Md5.h"
#include "image/freeimage/ImageTool.h"
#include "image/hdr/qrx_hdrtool.h"
#include "image/psd/qrx_psd.h"
#include "image/psd/qrx_psdtool.h"
#include "image/qrx_area_reducer.h"
#include "image/qrx_pixel_limit.h"
#include "image/tga/qrx_tgatool.h"
#include "image/thumbnail/ThumbnailCache.h"
#include "image/thumbnail/Thumbnailer.h"

using Korvel::ThumbnailCache;
using QRX::qrx_area_reducer;
using QRX::qrx_image_RGBAn8;
using QRX::qrx_RGBAn8;

namespace {

std::vector<float> Reduce(const std::vector<float>& source, unsigned sw, unsigned sh, unsigned w,
                          unsigned h) {
    qrx_area_reducer reducer(sw, sh, w, h, 1);
    for (unsigned y = 0; y < sh; ++y)
        reducer.add_row(source.data() + size_t{y} * sw);
    return reducer.result();
}

std::string Tga(const testsupport::TempDir& dir, const std::string& name, unsigned width,
                unsigned height, qrx_RGBAn8 colour) {
    qrx_image_RGBAn8 image(width, height);
    for (uint64_t i = 0; i < image.pixel_count(); ++i)
        image.pixels[i] = colour;
    const std::string path = dir.file(name);
    EXPECT_EQ(QRX::qrx_tgatool().save(path, image), 0u);
    return path;
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// The file's change time in nanoseconds: a rewrite changes it.
long long ChangedAt(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
}

void SetModified(const std::string& path, time_t when) {
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

}  // namespace

TEST(AreaReducerTest, EachPixelIsTheMeanOfTheAreaItCovers) {
    const struct {
        std::vector<float> source;
        unsigned sw, sh, w, h;
        std::vector<float> expected;
    } cases[] = {
        {{0, 10, 20, 30}, 4, 1, 2, 1, {5, 25}},
        // A third of a pixel shared: (0 + 30 / 2) / 1.5 and (30 / 2 + 60) / 1.5.
        {{0, 30, 60}, 3, 1, 2, 1, {10, 50}},
        {{0, 10, 20, 30}, 2, 2, 1, 1, {15}},
        {{1, 2, 3, 4, 5, 6}, 1, 6, 1, 4, {4 / 3.0f, 8 / 3.0f, 13 / 3.0f, 17 / 3.0f}},
        {{8}, 1, 1, 1, 1, {8}},
    };
    for (const auto& c : cases) {
        const std::vector<float> got = Reduce(c.source, c.sw, c.sh, c.w, c.h);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-4) << c.sw << "x" << c.sh << " [" << i << "]";
    }
    // A flat picture stays flat at any ratio.
    const std::vector<float> flat(37 * 23, 3.0f);
    for (const float v : Reduce(flat, 37, 23, 5, 7))
        EXPECT_NEAR(v, 3.0f, 1e-4);
}

TEST(AreaReducerTest, FitKeepsTheShapeAndNeverEnlarges) {
    const struct {
        unsigned width, height, side, w, h;
    } cases[] = {
        {400, 200, 128, 128, 64},  {200, 400, 128, 64, 128}, {4000, 3000, 256, 256, 192},
        {100, 50, 256, 100, 50},   {3000, 1, 256, 256, 1},   {1, 3000, 256, 1, 256},
        {256, 256, 256, 256, 256},
    };
    for (const auto& c : cases) {
        unsigned w = 0, h = 0;
        qrx_area_reducer::fit(c.width, c.height, c.side, w, h);
        EXPECT_EQ(w, c.w) << c.width << "x" << c.height;
        EXPECT_EQ(h, c.h) << c.width << "x" << c.height;
    }
}

TEST(ThumbnailerTest, TransparentPixelsLendNoColourToTheirNeighbours) {
    qrx_image_RGBAn8 picture(2, 1);
    picture.pixels[0] = qrx_RGBAn8(255, 0, 0, 255);
    picture.pixels[1] = qrx_RGBAn8(0, 0, 0, 0);
    const auto reduced = Korvel::ReduceToFit(picture, 1);
    ASSERT_TRUE(reduced);
    ASSERT_EQ(reduced->width, 1u);
    EXPECT_EQ(reduced->pixels[0], qrx_RGBAn8(255, 0, 0, 128));
}

TEST(ThumbnailerTest, TgaKeepsShapeAndAlpha) {
    testsupport::TempDir dir;
    const std::string path = Tga(dir, "wide.tga", 300, 100, qrx_RGBAn8(10, 200, 30, 100));
    Korvel::Thumbnail thumbnail;
    ASSERT_EQ(Korvel::MakeThumbnail(path, 60, thumbnail), 0u);
    EXPECT_EQ(thumbnail.image->width, 60u);
    EXPECT_EQ(thumbnail.image->height, 20u);
    EXPECT_TRUE(thumbnail.alpha);
    EXPECT_EQ(thumbnail.image->at(30, 10), qrx_RGBAn8(10, 200, 30, 100));
}

TEST(ThumbnailerTest, HdrIsReducedWhileDecodingAndToneMappedNotClamped) {
    testsupport::TempDir dir;
    // Far brighter than 1: clamping would give white, the key 0.18 a mid grey.
    QRX::qrx_image_hdr sky(500, 250);
    for (unsigned y = 0; y < 250; ++y)
        for (unsigned x = 0; x < 500; ++x)
            sky.set(x, y, QRX::qrx_RGBf(40.0f, 40.0f, 40.0f));
    const std::string path = dir.file("sky.hdr");
    ASSERT_EQ(QRX::qrx_hdrtool().save(path, sky), 0u);

    QRX::qrx_image_hdr reduced;
    ASSERT_EQ(QRX::qrx_hdrtool().load_reduced(path, 100, reduced), 0u);
    EXPECT_EQ(reduced.width, 100u);
    EXPECT_EQ(reduced.height, 50u);
    EXPECT_EQ(reduced.file_width, 500u);
    QRX::qrx_RGBf c;
    ASSERT_TRUE(reduced.pixel(50, 25, c));
    EXPECT_NEAR(c.r, 40.0f, 0.5f);

    Korvel::Thumbnail thumbnail;
    ASSERT_EQ(Korvel::MakeThumbnail(path, 100, thumbnail), 0u);
    EXPECT_EQ(thumbnail.image->width, 100u);
    EXPECT_EQ(thumbnail.image->height, 50u);
    EXPECT_FALSE(thumbnail.alpha);
    const qrx_RGBAn8 p = thumbnail.image->at(50, 25);
    EXPECT_GT(p.r, 90);
    EXPECT_LT(p.r, 140);
    EXPECT_EQ(p.a, 255);
}

TEST(ThumbnailerTest, PsdReducedWhileDecodingEqualsTheWholePictureReduced) {
    testsupport::TempDir dir;
    for (const int compression : {0, 1}) {
        qrx_image_RGBAn8 layer(301, 157);
        imagetest::FillPattern(layer, 3);
        QRX::qrx_psd::writer writer;
        writer.compression = compression;
        ASSERT_TRUE(writer.add(layer, "Layer", QRX::qrx_psd::BLEND_NORMAL, 255));
        const std::string path = dir.file("doc" + std::to_string(compression) + ".psd");
        ASSERT_TRUE(writer.write(path));

        qrx_image_RGBAn8 whole, reduced;
        QRX::qrx_image_layout file;
        ASSERT_EQ(QRX::qrx_psdtool().load(path, whole), 0u);
        ASSERT_EQ(QRX::qrx_psdtool().load_reduced(path, 64, reduced, file), 0u);
        EXPECT_EQ(file.width, 301u);
        const auto expected = Korvel::ReduceToFit(whole, 64);
        ASSERT_TRUE(expected);
        EXPECT_EQ(reduced.width, 64u);
        EXPECT_EQ(reduced.height, 33u);
        EXPECT_EQ(imagetest::Pixels(reduced), imagetest::Pixels(*expected));
    }
}

TEST(ThumbnailerTest, JpegIsDecodedReducedButNeverBelowTheSide) {
    testsupport::TempDir dir;
    qrx_image_RGBAn8 big(1600, 800);
    imagetest::FillPattern(big);
    const std::string path = dir.file("big.jpg");
    ASSERT_EQ(Korvel::ImageTool().save(path, big), 0u);
    qrx_image_RGBAn8 reduced;
    QRX::qrx_image_layout decoded;
    ASSERT_EQ(Korvel::ImageTool().load_reduced(path, 300, reduced, nullptr, &decoded), 0u);
    EXPECT_EQ(decoded.width, 400u);  // 1/4: 1/8 would be 200, below 300
    EXPECT_EQ(decoded.height, 200u);
    EXPECT_EQ(reduced.width, 300u);
    EXPECT_EQ(reduced.height, 150u);
    Korvel::Thumbnail thumbnail;
    ASSERT_EQ(Korvel::MakeThumbnail(path, 300, thumbnail), 0u);
    EXPECT_EQ(thumbnail.image->width, 300u);
    EXPECT_EQ(thumbnail.image->height, 150u);
}

TEST(ThumbnailerTest, PicturesOverThePixelLimitAreRefused) {
    testsupport::TempDir dir;
    const std::string path = Tga(dir, "big.tga", 200, 200, qrx_RGBAn8(1, 2, 3, 255));
    QRX::set_max_pixels(1000);
    Korvel::Thumbnail thumbnail;
    EXPECT_EQ(Korvel::MakeThumbnail(path, 64, thumbnail), QRX::QRX_IMAGE_TOO_LARGE);
    QRX::set_max_pixels(0);
    EXPECT_FALSE(thumbnail.image);
}

TEST(ThumbnailCacheTest, FileUrisAreAbsoluteCleanAndEscapedAsTheDesktopDoes) {
    const struct {
        std::string path;
        std::string uri;
    } cases[] = {
        {"/home/jens/photos/me.png", "file:///home/jens/photos/me.png"},
        {"/tmp/a b#c%d?.hdr", "file:///tmp/a%20b%23c%25d%3F.hdr"},
        {"/tmp/\xC3\xA9t\xC3\xA9.tga", "file:///tmp/%C3%A9t%C3%A9.tga"},
        {"/tmp/./x/../y.psd", "file:///tmp/y.psd"},
        {"/tmp/!$&'()*+,-.:=@_~;[]", "file:///tmp/!$&'()*+,-.:=@_~%3B%5B%5D"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThumbnailCache::FileUri(c.path), c.uri);
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    EXPECT_EQ(ThumbnailCache::FileUri("rel.tga"),
              ThumbnailCache::FileUri(std::string(cwd) + "/rel.tga"));
}

TEST(ThumbnailCacheTest, MakesPrivateThumbnailsNamedByTheUriAndRemakesThemOnlyWhenTheFileChanges) {
    testsupport::TempDir dir;
    const std::string picture = Tga(dir, "tall.tga", 100, 600, qrx_RGBAn8(9, 8, 7, 255));
    SetModified(picture, 1500000000);
    const ThumbnailCache cache(dir.file("cache/thumbnails"));
    const auto normal = ThumbnailCache::FlavourOf("normal");
    const auto large = ThumbnailCache::FlavourOf("256");
    ASSERT_TRUE(normal && large);

    ASSERT_EQ(cache.update(picture, {normal, large}).outcome, ThumbnailCache::Outcome::kMade);
    const std::string uri = ThumbnailCache::FileUri(picture);
    const std::string small = dir.file("cache/thumbnails/normal/" + Korvel::Md5Hex(uri) + ".png");
    const std::string big = dir.file("cache/thumbnails/large/" + Korvel::Md5Hex(uri) + ".png");
    EXPECT_EQ(cache.thumbnailPath(uri, *normal), small);
    for (const char* folder : {"cache/thumbnails", "cache/thumbnails/normal"})
        EXPECT_EQ(ModeOf(dir.file(folder)), 0700u) << folder;
    for (const auto& [path, height] : {std::pair{small, 128u}, std::pair{big, 256u}}) {
        EXPECT_EQ(ModeOf(path), 0600u);
        qrx_image_RGBAn8 image;
        ASSERT_EQ(Korvel::ImageTool().load_nocache(path, image, false), 0u);
        EXPECT_EQ(image.height, height);
        const auto keys = ThumbnailCache::ReadTextKeys(path);
        EXPECT_EQ(keys.at("Thumb::URI"), uri);
        EXPECT_EQ(keys.at("Thumb::MTime"), "1500000000");
        EXPECT_EQ(keys.at("Thumb::Size"), std::to_string(testsupport::readFile(picture).size()));
        EXPECT_EQ(keys.at("Thumb::Mimetype"), "image/x-tga");
    }

    const long long before = ChangedAt(big);
    usleep(20000);
    EXPECT_EQ(cache.update(picture, {normal, large}).outcome, ThumbnailCache::Outcome::kUpToDate);
    EXPECT_EQ(ChangedAt(big), before);

    SetModified(picture, 1600000000);
    EXPECT_EQ(cache.update(picture, {large}).outcome, ThumbnailCache::Outcome::kMade);
    EXPECT_NE(ChangedAt(big), before);
    EXPECT_EQ(ThumbnailCache::ReadTextKeys(big).at("Thumb::MTime"), "1600000000");
}

TEST(ThumbnailCacheTest, AFileThatFailsIsRecordedAndNotTriedAgainUntilItChanges) {
    testsupport::TempDir dir;
    const std::string broken = dir.file("broken.psd");
    testsupport::writeFile(broken, "8BPS not really");
    SetModified(broken, 1500000000);
    const ThumbnailCache cache(dir.file("thumbnails"));
    const auto large = ThumbnailCache::FlavourOf("large");

    const ThumbnailCache::Result first = cache.update(broken, {large});
    EXPECT_EQ(first.outcome, ThumbnailCache::Outcome::kFailed);
    EXPECT_NE(first.code, 0u);
    const std::string uri = ThumbnailCache::FileUri(broken);
    const std::string record = cache.failurePath(uri);
    EXPECT_EQ(record, dir.file("thumbnails/fail/vexlor/" + Korvel::Md5Hex(uri) + ".png"));
    EXPECT_EQ(ModeOf(record), 0600u);
    EXPECT_EQ(ModeOf(dir.file("thumbnails/fail/vexlor")), 0700u);
    const auto keys = ThumbnailCache::ReadTextKeys(record);
    EXPECT_EQ(keys.at("Thumb::URI"), uri);
    EXPECT_EQ(keys.at("Thumb::MTime"), "1500000000");
    EXPECT_FALSE(testsupport::exists(cache.thumbnailPath(uri, *large)));

    EXPECT_EQ(cache.update(broken, {large}).outcome, ThumbnailCache::Outcome::kFailedBefore);

    // Mended and newer: tried again.
    qrx_image_RGBAn8 image(4, 4);
    imagetest::FillPattern(image);
    ASSERT_EQ(Korvel::ImageCodecs::shared().save(broken, image), 0u);
    SetModified(broken, 1600000000);
    EXPECT_EQ(cache.update(broken, {large}).outcome, ThumbnailCache::Outcome::kMade);
}

TEST(ThumbnailCacheTest, UnwritableCacheIsReportedNotRecordedAsAFailure) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    testsupport::TempDir dir;
    const std::string picture = Tga(dir, "p.tga", 8, 8, qrx_RGBAn8(1, 2, 3, 255));
    ASSERT_EQ(mkdir(dir.file("locked").c_str(), 0500), 0);
    const ThumbnailCache cache(dir.file("locked/thumbnails"));
    const ThumbnailCache::Result result = cache.update(picture, {ThumbnailCache::FlavourOf("128")});
    EXPECT_EQ(result.outcome, ThumbnailCache::Outcome::kCannotWrite);
    EXPECT_NE(result.error.find("Permission denied"), std::string::npos) << result.error;
    chmod(dir.file("locked").c_str(), 0700);
}
