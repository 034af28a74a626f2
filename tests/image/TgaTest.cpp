/*
 * Checks TGA reading and writing at two levels: qrx_tgatool, which loads whole pictures into
 * qrx_image_RGBAn8 and saves them, and the qrx_tga reader, writer and tool classes it sits on.
 * TgaHeader builds the 18-byte header and id, and TgaFixture writes the bytes to a temporary
 * directory and loads them with a logging qrx_tgatool. Results are 0 for success, 32 or 33 for
 * refused or corrupt input, and 48 for saves that fail. The tool tests rewrite a saved file in
 * place through convert, resize, random and merge. Round trips through ImageMagick and Pillow
 * close the file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "TestSupport.h"
#include "image/qrx_colors.h"
#include "image/tga/qrx_tga.h"
#include "image/tga/qrx_tgatool.h"

using namespace QRX;
using imagetest::Bytes;
using imagetest::DataPath;
using imagetest::Pixels;

namespace {

// The 18-byte header followed by the id.
Bytes TgaHeader(unsigned type, unsigned width, unsigned height, unsigned depth,
                unsigned descriptor = 0, unsigned mapLength = 0, unsigned entryBits = 0,
                const std::string& id = "") {
    // Fields in order: id length, colour-map type (1 only when a map length is given), image type,
    // first map entry 0, map length, entry bits, x and y origin 0. Then come width, height, depth
    // and descriptor, all 16-bit fields little-endian.
    Bytes b;
    b.u8(id.size()).u8(mapLength ? 1 : 0).u8(type).le16(0).le16(mapLength).u8(entryBits);
    b.le16(0).le16(0).le16(width).le16(height).u8(depth).u8(descriptor).text(id);
    return b;
}

struct TgaFixture : ::testing::Test {
    testsupport::TempDir dir;
    imagetest::RecordingLog log;
    qrx_tgatool tool{&log};

    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = dir.file(name);
        testsupport::writeFile(path, bytes.data);
        return path;
    }
};

// Four opaque colours with distinct channels, so any swap of pixels or channels shows.
const qrx_RGBAn8 A(10, 20, 30, 255), B(40, 50, 60, 255), C(70, 80, 90, 255), D(1, 2, 3, 255);

TEST_F(TgaFixture, LoadsBottomUpTgaTopDown) {
    // File rows bottom first: C D, then A B on top; stored blue, green, red.
    Bytes bottomUp = TgaHeader(2, 2, 2, 24);
    bottomUp.u8(90).u8(80).u8(70).u8(3).u8(2).u8(1).u8(30).u8(20).u8(10).u8(60).u8(50).u8(40);
    // Descriptor 0x20 marks the origin as top-left, so the same pixels are stored top row first.
    Bytes topDown = TgaHeader(2, 2, 2, 24, 0x20);
    topDown.u8(30).u8(20).u8(10).u8(60).u8(50).u8(40).u8(90).u8(80).u8(70).u8(3).u8(2).u8(1);
    for (const auto& path : {Write("up.tga", bottomUp), Write("down.tga", topDown)}) {
        qrx_image_RGBAn8 image;
        ASSERT_EQ(tool.load(path, image), 0u) << path;
        // A full load hands back rows top-down whichever origin the file declares.
        EXPECT_FALSE(image.y_inverted);
        EXPECT_EQ(Pixels(image), (std::vector<qrx_RGBAn8>{A, B, C, D})) << path;
    }
    int w = 0, h = 0;
    EXPECT_EQ(tool.getSize(dir.file("up.tga"), w, h), 0u);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    // A 24-bit file reports no alpha channel.
    EXPECT_FALSE(tool.has_alpha_channel(dir.file("up.tga")));
}

TEST_F(TgaFixture, SixteenBitPixelsExpandFiveBitsAndTreatTheAttributeBitAsTransparent) {
    Bytes file = TgaHeader(2, 3, 1, 16, 0x20);
    // Pixels are bit 15 attribute, then five bits each of red, green and blue from high to low.
    file.le16(0x8000 | (31 << 10)).le16(31).le16(1 << 5);
    qrx_image_RGBAn8 image;
    ASSERT_EQ(tool.load(Write("a.tga", file), image), 0u);
    // Full red with the attribute bit set loads as alpha 0.
    EXPECT_EQ(image.at(0, 0), qrx_RGBAn8(255, 0, 0, 0));
    EXPECT_EQ(image.at(1, 0), qrx_RGBAn8(0, 0, 255, 255));
    // Five-bit values scale so that 31 gives 255 and 1 gives 8.
    EXPECT_EQ(image.at(2, 0), qrx_RGBAn8(0, 8, 0, 255));
}

TEST_F(TgaFixture, RunLengthPacketsCrossingRowEndsDecodeLikeTheRawTwin) {
    // 3 x 2, top-left: a run of four A, then a literal B C.
    Bytes rle = TgaHeader(10, 3, 2, 24, 0x20);
    // 0x83 is a run packet of 3 + 1 = 4 pixels, which fills row 0 and spills into row 1. 0x01 is a
    // raw packet of two pixels.
    rle.u8(0x83).u8(30).u8(20).u8(10).u8(0x01).u8(60).u8(50).u8(40).u8(90).u8(80).u8(70);
    Bytes raw = TgaHeader(2, 3, 2, 24, 0x20);
    for (const auto& p : {A, A, A, A, B, C})
        raw.u8(p.b).u8(p.g).u8(p.r);
    qrx_image_RGBAn8 fromRle, fromRaw;
    ASSERT_EQ(tool.load(Write("rle.tga", rle), fromRle), 0u);
    ASSERT_EQ(tool.load(Write("raw.tga", raw), fromRaw), 0u);
    EXPECT_EQ(Pixels(fromRle), Pixels(fromRaw));
    // The fourth A lands at the start of the second row, so runs continue across row ends.
    EXPECT_EQ(fromRle.at(0, 1), A);
    EXPECT_EQ(fromRle.at(2, 1), C);
}

TEST_F(TgaFixture, ColourIndicesOutsideTheMapGiveTransparentBlack) {
    // Raw, 16-bit indices 0, 1 (bottom row) and 2, 65535 (top row) into 2 entries.
    qrx_image_RGBAn8 image;
    const std::string raw = DataPath("hostile/tga_index_outside_map.tga");
    ASSERT_EQ(tool.load(raw, image), 0u);
    // The loaded top row is the file's last row, whose indices 2 and 65535 miss the two-entry map
    // and become transparent black.
    EXPECT_EQ(Pixels(image),
              (std::vector<qrx_RGBAn8>{QRX_RGBAn8_EMPTY, QRX_RGBAn8_EMPTY,
                                       qrx_RGBAn8(30, 20, 10, 255), qrx_RGBAn8(60, 50, 40, 255)}));
    // Alpha is judged from the file's format, not from the transparent pixels that misses
    // produced.
    EXPECT_FALSE(tool.has_alpha_channel(raw));

    // Run-length, 8-bit indices, 32-bit entries: index 200 lies outside.
    Bytes rle = TgaHeader(9, 3, 1, 8, 0x20, 1, 32);
    // The map entry is stored blue, green, red, alpha. Then 0x81 repeats index 0 twice and 0x00 is
    // one raw pixel with index 200.
    rle.u8(1).u8(2).u8(3).u8(4).u8(0x81).u8(0).u8(0x00).u8(200);
    const std::string rlePath = Write("rle.tga", rle);
    ASSERT_EQ(tool.load(rlePath, image), 0u);
    EXPECT_EQ(Pixels(image), (std::vector<qrx_RGBAn8>{qrx_RGBAn8(3, 2, 1, 4),
                                                      qrx_RGBAn8(3, 2, 1, 4), QRX_RGBAn8_EMPTY}));
    // A 32-bit map entry counts as an alpha channel.
    EXPECT_TRUE(tool.has_alpha_channel(rlePath));
}

TEST_F(TgaFixture, UnsupportedDepthsAndTypesGiveTheirCodes) {
    struct Case {
        const char* name;
        Bytes file;
        unsigned code;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {"fifteen.tga",
         TgaHeader(2, 1, 1, 15).le16(0),
         33,
         {"ERROR: 'qrx_tgatool::load' : Corrupted TGA file"}},
        {"type32.tga", TgaHeader(32, 1, 1, 24).fill(3, 0), 32, {}},
        {"short.tga", Bytes().fill(17, 0), 32, {}},
        {"cut.tga",
         TgaHeader(2, 1, 1, 24).u8(0),
         33,
         {"ERROR: 'qrx_tgatool::load' : Corrupted TGA file"}},
    };
    for (const auto& c : cases) {
        log.lines.clear();
        qrx_image_RGBAn8 image;
        const std::string path = Write(c.name, c.file);
        EXPECT_EQ(tool.load(path, image), c.code) << c.name;
        EXPECT_EQ(log.lines, c.messages) << c.name;
    }
    int w = -1, h = -1;
    // A failed getSize leaves the outputs as they were.
    EXPECT_EQ(tool.getSize(dir.file("type32.tga"), w, h), 32u);
    EXPECT_EQ(w, -1);
    EXPECT_FALSE(tool.has_alpha_channel(dir.file("missing.tga")));
}

TEST_F(TgaFixture, HostileFilesAreRefusedWithTheirCodesBeforeAllocating) {
    struct Case {
        const char* file;
        unsigned code;
        bool imageUnchanged;  // refused before the image was touched
        const char* fault;
    };
    const Case cases[] = {
        {"tga_truncated_rows.tga", 33, true, "raw rows stop early"},
        {"tga_rle_huge.tga", 33, true, "65535 x 65535 declared by a 58-byte file"},
        {"tga_rle_overrun.tga", 33, false, "run packet passes the end of the picture"},
        {"tga_palette_truncated.tga", 32, true, "colour map cut short"},
    };
    for (const auto& c : cases) {
        qrx_image_RGBAn8 image(1, 1);
        image.at(0, 0) = QRX_RGBAn8_RED;
        // Keeping the pixel pointer shows whether the buffer was replaced, not just whether its
        // contents changed.
        const qrx_RGBAn8* before = image.pixels;
        EXPECT_EQ(tool.load(DataPath(std::string("hostile/") + c.file), image), c.code) << c.fault;
        if (c.imageUnchanged) {
            EXPECT_EQ(image.pixels, before) << c.fault;
            EXPECT_EQ(image.width, 1u) << c.fault;
            EXPECT_EQ(image.at(0, 0), QRX_RGBAn8_RED) << c.fault;
        }
    }
    // The overrun stops at the end: 14 pixels stored, in file order, BGRA.
    qrx_image_RGBAn8 image;
    // The overrun still returns the partial 4-wide picture with y_inverted set, so its rows stay
    // in file order.
    EXPECT_EQ(tool.load(DataPath("hostile/tga_rle_overrun.tga"), image), 33u);
    ASSERT_EQ(image.width, 4u);
    EXPECT_TRUE(image.y_inverted);
    EXPECT_EQ(image.at(0, 0), qrx_RGBAn8(9, 8, 7, 255));
    EXPECT_EQ(image.at(3, 3), qrx_RGBAn8(1, 2, 3, 255));
}

TEST_F(TgaFixture, TruncatedThirdPartyFilesNeverCrash) {
    for (const char* name : {"pil_RGBA_rle.tga", "pil_P_rle.tga", "im_TrueColor_RLE.tga",
                             "pil_LA_raw.tga", "im_Palette_None.tga"}) {
        const std::string whole =
            testsupport::readFile(DataPath(std::string("third_party/") + name));
        // Cuts at 0, inside the header (17), just after it (18), early in the data, at half and 30
        // bytes from the end.
        for (size_t cut :
             {size_t{0}, size_t{17}, size_t{18}, size_t{40}, whole.size() / 2, whole.size() - 30}) {
            const std::string path = dir.file("cut.tga");
            testsupport::writeFile(path, whole.substr(0, cut));
            qrx_image_RGBAn8 image;
            const unsigned code = tool.load(path, image);
            // Success is accepted only for the cut past half, since only there may the lost tail
            // lie outside the pixel data.
            EXPECT_TRUE(code == 32 || code == 33 || (code == 0 && cut > whole.size() / 2))
                << name << " cut at " << cut << " gave " << code;
        }
    }
}

TEST_F(TgaFixture, ReadsThirdPartyFilesLikeTheirWriters) {
    const char* files[] = {
        "pil_RGBA_raw.tga",
        "pil_RGBA_rle.tga",
        "pil_RGB_raw.tga",
        "pil_RGB_rle.tga",
        "pil_L_raw.tga",
        "pil_L_rle.tga",
        "pil_LA_raw.tga",
        "pil_LA_rle.tga",
        "pil_P_raw.tga",
        "pil_P_rle.tga",
        "pil_RGBA_topleft.tga",
        "im_TrueColorAlpha_None.tga",
        "im_TrueColorAlpha_RLE.tga",
        "im_TrueColor_None.tga",
        "im_TrueColor_RLE.tga",
        "im_Palette_None.tga",
        "im_Palette_RLE.tga",
        "im_Grayscale_None.tga",
        "im_Grayscale_RLE.tga",
        "im_PaletteAlpha_None.tga",
        "im_PaletteAlpha_RLE.tga",
        "im_GrayscaleAlpha_None.tga",
        "im_GrayscaleAlpha_RLE.tga",
    };
    for (const char* name : files) {
        const std::string path = DataPath(std::string("third_party/") + name);
        qrx_image_RGBAn8 image;
        ASSERT_EQ(tool.load(path, image), 0u) << name;
        EXPECT_EQ(image.width, 23u);
        EXPECT_EQ(image.height, 17u);
        // Expected pixels come from the .rgba file beside each picture.
        EXPECT_EQ(Pixels(image), imagetest::ReferencePixels(path + ".rgba")) << name;
    }
}

TEST_F(TgaFixture, SavesOneByOneAsTwentyTwoBytes) {
    qrx_image_RGBAn8 image(1, 1);
    image.at(0, 0) = qrx_RGBAn8(1, 2, 3, 4);
    const std::string path = dir.file("one.tga");
    ASSERT_EQ(tool.save(path, image), 0u);
    // The four bytes after the 18-byte header are the pixel as blue, green, red, alpha: 3, 2, 1,
    // 4.
    const std::string expected =
        std::string("\0\0\x02\0\0\0\0\x20\0\0\0\0\x01\0\x01\0\x20\x20", 18) + "\x03\x02\x01\x04";
    EXPECT_EQ(testsupport::readFile(path), expected);
    // The saved 32-bit file reports alpha.
    EXPECT_TRUE(tool.has_alpha_channel(path));
}

TEST_F(TgaFixture, SaveThenLoadKeepsThePixelsAndTheOrientation) {
    qrx_image_RGBAn8 image(7, 5);
    imagetest::FillPattern(image);
    qrx_image_RGBAn8 back;
    ASSERT_EQ(tool.save(dir.file("a.tga"), image), 0u);
    ASSERT_EQ(tool.load(dir.file("a.tga"), back), 0u);
    EXPECT_EQ(Pixels(back), Pixels(image));

    // Rows of a y_inverted image are bottom-up already: they load turned over.
    image.y_inverted = true;
    // Saving a y_inverted image writes its rows as they are stored, so after loading, row 0 holds
    // what was row 4.
    ASSERT_EQ(tool.save(dir.file("b.tga"), image), 0u);
    ASSERT_EQ(tool.load(dir.file("b.tga"), back), 0u);
    EXPECT_FALSE(back.y_inverted);
    EXPECT_EQ(back.at(3, 0), image.at(3, 4));
    EXPECT_EQ(back.at(6, 4), image.at(6, 0));

    // A path inside a missing directory cannot be created, giving 48.
    EXPECT_EQ(tool.save(dir.file("missing/x.tga"), image), 48u);
    qrx_image_RGBAn8 wide(70000, 0);
    // Width 70000 does not fit the header's 16-bit field, so the save fails even though the
    // picture has no pixels.
    EXPECT_EQ(tool.save(dir.file("wide.tga"), wide), 48u);
}

TEST_F(TgaFixture, ReaderGivesRawRecordsAndWholeRunLengthPictures) {
    Bytes raw = TgaHeader(2, 2, 1, 24, 0x20, 0, 0, "id!");
    raw.u8(30).u8(20).u8(10).u8(60).u8(50).u8(40);
    qrx_tga::reader in;
    ASSERT_TRUE(in.open(Write("raw.tga", raw)));
    EXPECT_EQ(in.get_header().id, "id!");
    // 24-bit depth with top-left origin; the id is kept apart from the flags.
    EXPECT_EQ(in.get_header().flags, qrx_tga::TOP_LEFT | qrx_tga::DEPTH_24);
    qrx_tga::bgr pixels[2];
    ASSERT_TRUE(in.read(pixels, 2));
    // The second pixel's bytes 60, 50, 40 are blue, green, red, so r is 40.
    EXPECT_EQ(pixels[1].r, 40);
    // seek counts in pixels; reading into bgra from a 24-bit file fills alpha with 255.
    ASSERT_TRUE(in.seek(1));
    qrx_tga::bgra one[1];
    ASSERT_TRUE(in.read(one, 1));
    EXPECT_EQ(one[0], (qrx_tga::bgra{60, 50, 40, 255}));
    EXPECT_FALSE(in.read(one, 1));  // past the end
    qrx_tga::bgra whole[2];
    EXPECT_FALSE(in.read(whole));                // not run-length encoded
    EXPECT_FALSE(in.open(dir.file("raw.tga")));  // already open

    Bytes rle = TgaHeader(10, 2, 1, 32);
    // 0x81 is a run of two pixels, each blue 1, green 2, red 3, alpha 4.
    rle.u8(0x81).u8(1).u8(2).u8(3).u8(4);
    qrx_tga::reader rin;
    ASSERT_TRUE(rin.open(Write("rle.tga", rle)));
    ASSERT_TRUE(rin.read(whole));
    EXPECT_EQ(whole[1], (qrx_tga::bgra{1, 2, 3, 4}));
    EXPECT_FALSE(rin.read(one, 1));  // raw reads refuse run-length files
}

TEST_F(TgaFixture, WriterTurnsTrueColourIntoAPaletteInOrderOfFirstAppearance) {
    const std::string path = dir.file("mapped.tga");
    qrx_tga::writer out;
    ASSERT_TRUE(out.open(
        path,
        qrx_tga::header(3, 2, qrx_tga::COLOR_MAPPED | qrx_tga::ALPHA | qrx_tga::TOP_LEFT, "name")));
    // Three colours appear in the order red, clear, blue, which becomes their palette order.
    const qrx_tga::bgra red{0, 0, 255, 255}, clear{0, 0, 0, 0}, blue{255, 0, 0, 128};
    const qrx_tga::bgra rows[2][3] = {{red, clear, red}, {blue, red, clear}};
    ASSERT_TRUE(out.write(rows[0], 3));
    ASSERT_TRUE(out.write(rows[1], 3));
    ASSERT_TRUE(out.close());
    // A second close reports failure.
    EXPECT_FALSE(out.close());

    qrx_tga::reader in;
    ASSERT_TRUE(in.open(path));
    const qrx_tga::header& h = in.get_header();
    // Type 1 is uncompressed colour-mapped.
    EXPECT_EQ(h.image_type, 1);
    EXPECT_EQ(h.depth, 8);  // byte indices while the palette has at most 256 colours
    EXPECT_EQ(h.id, "name");
    EXPECT_EQ(h.palette, (std::vector<qrx_tga::bgra>{red, clear, blue}));
    uint8_t indices[6];
    ASSERT_TRUE(in.read(indices, 6));
    // Each pixel is its colour's palette index: red 0, clear 1, blue 2.
    EXPECT_EQ(std::vector<uint8_t>(indices, indices + 6), (std::vector<uint8_t>{0, 1, 0, 2, 0, 1}));
    in.close();
    // No temporary file is left next to it.
    EXPECT_EQ(qrx_path::parse(dir.path(), false).size(), 1u);
}

TEST_F(TgaFixture, PaletteFullGivesIndexOutsideIt) {
    // 65536 + 2 distinct colours: the last two get index 65535.
    qrx_image_RGBAn8 image(258, 255);
    // r and g take the low 16 bits of i and b the rest, so all 258 x 255 = 65790 colours differ.
    for (unsigned i = 0; i < 258 * 255; ++i)
        image.pixels[i] = qrx_RGBAn8(i & 0xFF, (i >> 8) & 0xFF, 7 + (i >> 16), 255);
    ASSERT_EQ(tool.save(dir.file("many.tga"), image), 0u);
    qrx_tga::tool rewrite(dir.file("many.tga"));
    ASSERT_TRUE(rewrite.convert(qrx_tga::COLOR_MAPPED | qrx_tga::ALPHA | qrx_tga::TOP_LEFT));
    qrx_tga::reader in;
    ASSERT_TRUE(in.open(dir.file("many.tga")));
    // Over 256 colours, so indices are 16 bits.
    EXPECT_EQ(in.get_header().depth, 16);
    // The palette stops at 65535 entries, indices 0 to 65534, and index 65535 is left outside it.
    EXPECT_EQ(in.get_header().palette.size(), 65535u);
    in.close();
    qrx_image_RGBAn8 back;
    ASSERT_EQ(tool.load(dir.file("many.tga"), back), 0u);
    // Pixel 65534 is the last colour that got its own entry.
    EXPECT_EQ(back.pixels[65534], image.pixels[65534]);
    // From the 65536th distinct colour on, pixels get index 65535 and load as transparent black.
    EXPECT_EQ(back.pixels[65535], QRX_RGBAn8_EMPTY);
    EXPECT_EQ(back.pixels[258 * 255 - 1], QRX_RGBAn8_EMPTY);
}

TEST_F(TgaFixture, ToolConvertsMergesRandomisesAndResizes) {
    qrx_image_RGBAn8 image(4, 3);
    imagetest::FillPattern(image);
    // One opaque and one transparent pixel at the top left, for the merge checks below.
    image.at(0, 0).a = 255;
    image.at(1, 0).a = 0;
    const std::string path = dir.file("t.tga");
    ASSERT_EQ(tool.save(path, image), 0u);
    qrx_tga::tool rewrite(path);
    EXPECT_FALSE(rewrite.convert(qrx_tga::ALPHA));  // already 32-bit
    // Converting to colour-mapped with alpha keeps every pixel.
    ASSERT_TRUE(rewrite.convert(qrx_tga::COLOR_MAPPED | qrx_tga::ALPHA));
    qrx_image_RGBAn8 back;
    ASSERT_EQ(tool.load(path, back), 0u);
    EXPECT_EQ(Pixels(back), Pixels(image));

    // resize: bilinear with clamping, in the source's format.
    ASSERT_TRUE(rewrite.resize(dir.file("big.tga"), 8, 6));
    qrx_tga::reader sized;
    ASSERT_TRUE(sized.open(dir.file("big.tga")));
    // The resized copy keeps the source's colour-mapped format.
    EXPECT_TRUE(sized.get_header().flags & qrx_tga::COLOR_MAPPED);
    sized.close();
    ASSERT_EQ(tool.load(dir.file("big.tga"), back), 0u);
    EXPECT_EQ(back.width, 8u);
    EXPECT_EQ(back.at(0, 0), image.at(0, 0));
    // Doubling maps destination 2 to source 1 exactly, so that pixel is copied without blending.
    EXPECT_EQ(back.at(2, 2), image.at(1, 1));
    // A zero width is refused.
    EXPECT_FALSE(rewrite.resize(dir.file("zero.tga"), 0, 6));
    // random: entry i becomes |sin(i + 7)| x 16777215 spread over blue, green, red.
    ASSERT_TRUE(rewrite.random());
    qrx_tga::reader in;
    ASSERT_TRUE(in.open(path));
    ASSERT_EQ(in.get_header().palette.size(), 12u);
    // Entry 0 gets |sin(7)| x 16777215, whose low, middle and high bytes become blue, green and
    // red, with alpha 255.
    const unsigned v = static_cast<unsigned>(std::fabs(std::sin(7.0)) * 16777215.0) % 16777215u;
    EXPECT_EQ(in.get_header().palette[0],
              (qrx_tga::bgra{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                             static_cast<uint8_t>(v >> 16), 255}));
    in.close();
    qrx_tga::tool plain(dir.file("plain.tga"));
    ASSERT_EQ(tool.save(dir.file("plain.tga"), image), 0u);
    // random refuses a true-colour file.
    EXPECT_FALSE(plain.random());  // not colour-mapped

    // merge: own pixel over the other by own alpha, alpha 255 after.
    qrx_image_RGBAn8 under(4, 3);
    // A grey underlay with alpha 7, so it is visible whether its own alpha is used.
    for (unsigned i = 0; i < 12; ++i)
        under.pixels[i] = qrx_RGBAn8(100, 100, 100, 7);
    ASSERT_EQ(tool.save(dir.file("under.tga"), under), 0u);
    ASSERT_TRUE(plain.merge(dir.file("under.tga")));
    ASSERT_EQ(tool.load(dir.file("plain.tga"), back), 0u);
    // The opaque pixel keeps its own colour, and alpha comes out 255, not the underlay's 7.
    EXPECT_EQ(back.at(0, 0), qrx_RGBAn8(image.at(0, 0).r, image.at(0, 0).g, image.at(0, 0).b, 255));
    // The transparent pixel takes the underlay's colour in full.
    EXPECT_EQ(back.at(1, 0), qrx_RGBAn8(100, 100, 100, 255));
}

// Decodes `path` with ImageMagick (as displayed) and with Pillow.
std::vector<qrx_RGBAn8> ImageMagickPixels(const std::string& path) {
    // -auto-orient applies the file's origin so ImageMagick gives rows as displayed; any failure
    // returns an empty vector, which fails the comparison.
    if (imagetest::Run("convert '" + path + "' -auto-orient -depth 8 'RGBA:" + path +
                       ".im' 2>/dev/null") != 0)
        return {};
    return imagetest::ReferencePixels(path + ".im");
}

std::vector<qrx_RGBAn8> PillowPixels(const std::string& path) {
    // Pillow converts to RGBA before dumping; any failure returns an empty vector.
    if (imagetest::Run("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                       "open(sys.argv[2], 'wb').write(Image.open(sys.argv[1])"
                       ".convert('RGBA').tobytes())\" '" +
                       path + "' '" + path + ".pil' 2>/dev/null") != 0)
        return {};
    return imagetest::ReferencePixels(path + ".pil");
}

// Our files open in ImageMagick and Pillow with the same pixels.
TEST_F(TgaFixture, FilesWeWriteOpenInOtherProgramsWithTheSamePixels) {
    if (!imagetest::HaveImageMagick() || !imagetest::HavePillow())
        GTEST_SKIP() << "imagemagick or python3-pil missing";
    qrx_image_RGBAn8 image(13, 7);
    imagetest::FillPattern(image, 5);
    qrx_image_RGBAn8 opaque(13, 7);
    // An opaque copy is the expected result for the colour-mapped file converted without alpha.
    for (uint64_t i = 0; i < image.pixel_count(); ++i)
        opaque.pixels[i] = qrx_RGBAn8(image.pixels[i].r, image.pixels[i].g, image.pixels[i].b, 255);
    qrx_image_RGBAn8 flipped(13, 7);
    // flipped holds the rows bottom-up and is marked y_inverted, so its saved file must display
    // exactly like top.tga.
    for (unsigned y = 0; y < 7; ++y)
        for (unsigned x = 0; x < 13; ++x)
            flipped.at(x, y) = image.at(x, 6 - y);
    flipped.y_inverted = true;

    ASSERT_EQ(tool.save(dir.file("top.tga"), image), 0u);
    ASSERT_EQ(tool.save(dir.file("bottom.tga"), flipped), 0u);
    ASSERT_EQ(tool.save(dir.file("mapped.tga"), image), 0u);
    ASSERT_TRUE(
        qrx_tga::tool(dir.file("mapped.tga")).convert(qrx_tga::COLOR_MAPPED | qrx_tga::ALPHA));
    ASSERT_EQ(tool.save(dir.file("mapped24.tga"), image), 0u);
    // Converting without ALPHA drops alpha, so mapped24.tga is compared with the opaque copy.
    ASSERT_TRUE(qrx_tga::tool(dir.file("mapped24.tga")).convert(qrx_tga::COLOR_MAPPED));

    const std::vector<qrx_RGBAn8> expected = Pixels(image);
    for (const char* name : {"top.tga", "bottom.tga", "mapped.tga"})
        EXPECT_EQ(ImageMagickPixels(dir.file(name)), expected) << "ImageMagick " << name;
    EXPECT_EQ(ImageMagickPixels(dir.file("mapped24.tga")), Pixels(opaque)) << "ImageMagick";
    // Pillow reads no palette of 32-bit entries: the colour-mapped file is checked 24-bit.
    for (const char* name : {"top.tga", "bottom.tga"})
        EXPECT_EQ(PillowPixels(dir.file(name)), expected) << "Pillow " << name;
    EXPECT_EQ(PillowPixels(dir.file("mapped24.tga")), Pixels(opaque)) << "Pillow";
}

}  // namespace
