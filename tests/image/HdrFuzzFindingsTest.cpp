// Inputs that the fuzz target of the HDR codec found faults with.
#include <gtest/gtest.h>

#include <string>

#include "ImageTestSupport.h"
#include "TestSupport.h"
#include "image/hdr/qrx_hdrtool.h"
#include "image/hdr/qrx_image_hdr.h"

using namespace QRX;
using imagetest::DataPath;
using imagetest::Pixels;

namespace {

// A picture 8 to 32767 pixels wide whose first pixel holds the bytes 2, 2 and
// a byte below 128 was saved flat, and the reader took that pixel for the
// header of a run-length scanline: the saved file loaded different or not at all.
TEST(HdrFuzzFindings, SavesAPictureWhoseFirstPixelLooksLikeAScanlineHeader) {
    testsupport::TempDir dir;
    const qrx_hdrtool tool;

    qrx_image_hdr found;
    ASSERT_EQ(0u, tool.load(DataPath("fuzz/hdr_save_first_pixel_like_scanline_header.hdr"), found));
    ASSERT_EQ(0u, tool.save(dir.file("found.hdr"), found));
    qrx_image_hdr back;
    ASSERT_EQ(0u, tool.load(dir.file("found.hdr"), back));
    EXPECT_EQ(Pixels(found), Pixels(back));

    // Several leading scanlines start so; the third does not and the rest is flat.
    qrx_image_hdr picture;
    ASSERT_TRUE(picture.resize(9, 4, true));
    for (unsigned i = 0; i < 36; ++i)
        picture.pixels[i] = qrx_RGBAn8(static_cast<unsigned char>(i), 7, 9, 130);
    picture.at(0, 0) = qrx_RGBAn8(2, 2, 0, 9);
    picture.at(0, 1) = qrx_RGBAn8(2, 2, 127, 128);
    picture.at(0, 3) = qrx_RGBAn8(2, 2, 1, 1);
    ASSERT_EQ(0u, tool.save(dir.file("picture.hdr"), picture));
    qrx_image_hdr read;
    ASSERT_EQ(0u, tool.load(dir.file("picture.hdr"), read));
    EXPECT_EQ(Pixels(picture), Pixels(read));

    // Pictures that do not start so are still written flat, byte for byte.
    picture.at(0, 0) = qrx_RGBAn8(2, 2, 128, 9);
    ASSERT_EQ(0u, tool.save(dir.file("flat.hdr"), picture));
    const std::string flat = testsupport::readFile(dir.file("flat.hdr"));
    ASSERT_GE(flat.size(), 36u * 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(picture.pixels), 36 * 4),
              flat.substr(flat.size() - 36 * 4));
}

}  // namespace
