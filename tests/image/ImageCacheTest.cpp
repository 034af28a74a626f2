#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "image/freeimage/ImageCache.h"

using Korvel::ImageCache;
using QRX::qrx_image_RGBAn8;
using QRX::qrx_RGBAn8;

namespace {

// A picture of w x h pixels, all of one colour, owning its array.
qrx_image_RGBAn8* Filled(qrx_image_RGBAn8& image, unsigned w, unsigned h, unsigned char v) {
    image.resize(w, h, new qrx_RGBAn8[uint64_t{w} * h], true);
    for (unsigned i = 0; i < w * h; ++i)
        image.pixels[i] = qrx_RGBAn8(v, v, v, 255);
    return &image;
}

TEST(ImageCacheTest, HashIsTheSignedByteSumAndPicksTheBucketUnsigned) {
    EXPECT_EQ(ImageCache::_hashfunc(""), 0);
    EXPECT_EQ(ImageCache::_hashfunc("ab"), 97 + 98);
    // UTF-8 bytes count as negative values: 0xC3 + 0xA9 as signed is -61 - 87.
    EXPECT_EQ(ImageCache::_hashfunc("\xC3\xA9"), -148);
    ImageCache cache;
    EXPECT_EQ(cache.bucket_count(), 256u);
    EXPECT_EQ(cache.bucket_of("\xC3\xA9"), (4294967296u - 148u) % 256u);
    EXPECT_TRUE(ImageCache::_equalfunc("/a/b.png", "/a/b.png"));
    // No normalisation: case and relative parts make different keys.
    EXPECT_FALSE(ImageCache::_equalfunc("/a/b.png", "/a/B.png"));
    EXPECT_FALSE(ImageCache::_equalfunc("/a/b.png", "/a/./b.png"));
}

TEST(ImageCacheTest, KeysSharingABucketAreAllRetrievableAndRemovable) {
    ImageCache cache;
    // Anagrams sum to the same value: one bucket, one chain of three cells.
    const std::vector<std::string> keys = {"/p/abc.png", "/p/bca.png", "/p/cab.png"};
    ASSERT_EQ(cache.bucket_of(keys[0]), cache.bucket_of(keys[1]));
    ASSERT_EQ(cache.bucket_of(keys[0]), cache.bucket_of(keys[2]));
    for (size_t i = 0; i < keys.size(); ++i) {
        qrx_image_RGBAn8 image;
        ASSERT_TRUE(cache.add(keys[i], *Filled(image, 2, 1, static_cast<unsigned char>(i + 1))));
    }
    EXPECT_EQ(cache.count(), 3u);
    // The newest cell heads its bucket.
    EXPECT_EQ(cache.bucket_head(cache.bucket_of(keys[0])), 2u);

    // Taking out the middle of the chain keeps both ends reachable.
    EXPECT_TRUE(cache.remove(keys[1]));
    EXPECT_FALSE(cache.remove(keys[1]));
    EXPECT_EQ(cache.count(), 2u);
    EXPECT_EQ(cache.cell_count(), 3u);  // removed cells stay, marked
    EXPECT_FALSE(cache.is_live(1));
    for (size_t i : {0u, 2u}) {
        qrx_image_RGBAn8 image;
        ASSERT_TRUE(cache.get(keys[i], image)) << keys[i];
        EXPECT_EQ(image.at(0, 0).r, i + 1);
    }
    qrx_image_RGBAn8 missing;
    EXPECT_FALSE(cache.get(keys[1], missing));
    EXPECT_EQ(missing.pixels, nullptr);

    EXPECT_TRUE(cache.clear());
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(cache.cell_count(), 0u);
    EXPECT_EQ(cache.bucket_head(cache.bucket_of(keys[0])), ImageCache::npos);
    EXPECT_FALSE(cache.get(keys[0], missing));
}

TEST(ImageCacheTest, AddMovesThePixelsAndGetSharesThemWithoutOwning) {
    ImageCache cache;
    qrx_image_RGBAn8 loaded;
    Filled(loaded, 3, 2, 7);
    qrx_RGBAn8* const array = loaded.pixels;
    ASSERT_TRUE(cache.add("/a.png", loaded));
    EXPECT_EQ(loaded.pixels, array);
    EXPECT_FALSE(loaded.owns_pixels);

    // get() frees an array the image owned and points it at the cached one.
    qrx_image_RGBAn8 other;
    Filled(other, 1, 1, 0);
    ASSERT_TRUE(cache.get("/a.png", other));
    EXPECT_EQ(other.pixels, array);
    EXPECT_FALSE(other.owns_pixels);
    EXPECT_EQ(other.width, 3u);
    EXPECT_EQ(other.height, 2u);

    // Adding again under the same key replaces the cached picture.
    qrx_image_RGBAn8 newer;
    Filled(newer, 1, 2, 9);
    ASSERT_TRUE(cache.add("/a.png", newer));
    qrx_image_RGBAn8 seen;
    ASSERT_TRUE(cache.get("/a.png", seen));
    EXPECT_EQ(seen.pixels, newer.pixels);
    EXPECT_EQ(seen.width, 1u);
    EXPECT_EQ(cache.count(), 1u);
}

TEST(ImageCacheTest, BorrowedPixelsAreCopiedSoEachEntryOwnsItsOwn) {
    ImageCache cache;
    qrx_image_RGBAn8 first;
    ASSERT_TRUE(cache.add("/one.png", *Filled(first, 2, 2, 5)));
    // `first` now borrows the pixels of "/one.png"; caching it again under
    // another key must not hand the same array to two owners.
    ASSERT_TRUE(cache.add("/two.png", first));
    qrx_image_RGBAn8 one, two;
    ASSERT_TRUE(cache.get("/one.png", one));
    ASSERT_TRUE(cache.get("/two.png", two));
    EXPECT_NE(one.pixels, two.pixels);
    EXPECT_EQ(first.pixels, two.pixels);
    EXPECT_TRUE(cache.remove("/one.png"));
    EXPECT_EQ(two.at(1, 1), qrx_RGBAn8(5, 5, 5, 255));

    // A picture over someone else's buffer is copied as well.
    qrx_RGBAn8 stack[2] = {qrx_RGBAn8(1, 2, 3, 4), qrx_RGBAn8(5, 6, 7, 8)};
    qrx_image_RGBAn8 borrowed(2, 1, stack, false);
    ASSERT_TRUE(cache.add("/stack.png", borrowed));
    EXPECT_NE(borrowed.pixels, stack);
    EXPECT_EQ(imagetest::Pixels(borrowed), (std::vector<qrx_RGBAn8>{stack[0], stack[1]}));
}

TEST(ImageCacheTest, TheSharedCacheIsOneInstanceOf256Buckets) {
    EXPECT_EQ(&ImageCache::shared(), &ImageCache::shared());
    EXPECT_EQ(ImageCache::shared().bucket_count(), 256u);
}

}  // namespace
