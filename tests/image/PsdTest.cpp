/*
 * Checks the PackBits codec, the PSD reader and the layered PSD writer. Pack wraps
 * qrx_compression::packbits, and Document builds small RGB documents in memory with raw or
 * PackBits planes. PsdFixture writes those bytes to a temporary directory and loads them through a
 * qrx_psdtool whose RecordingLog keeps every error line, so tests can compare result codes and
 * messages exactly. Parse walks the layer records of files made by qrx_psd::writer, which takes
 * TGA files as its layers, so the writer tests can check names, blend keys and section lengths.
 * Hostile and truncated inputs must end in code 32 or 33, never a crash.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "ImageTestSupport.h"
#include "TestSupport.h"
#include "image/psd/qrx_psd.h"
#include "image/psd/qrx_psdtool.h"
#include "image/qrx_colors.h"
#include "image/qrx_compression.h"
#include "image/tga/qrx_tga.h"
#include "image/tga/qrx_tgatool.h"

using namespace QRX;
using imagetest::Bytes;
using imagetest::DataPath;
using imagetest::Pixels;

namespace {

// Encodes the whole buffer into a fresh vector, so an empty input gives an empty output.
std::vector<uint8_t> Pack(const std::vector<uint8_t>& in) {
    std::vector<uint8_t> out;
    qrx_compression::packbits(out, in.data(), in.size());
    return out;
}

TEST(PackBitsTest, CodesRunsOfThreeOrMoreAndLiteralsOtherwise) {
    // Headers are signed: 0xFE is -2, a run of 1 - (-2) = 3 copies of the next byte, and 0x01 is a
    // literal of 2 bytes.
    EXPECT_EQ(Pack({1, 1, 1, 2, 3}), (std::vector<uint8_t>{0xFE, 1, 0x01, 2, 3}));
    // Two equal bytes are not worth a run, so {1, 1, 2} goes out as one literal of three bytes
    // under header 0x02.
    EXPECT_EQ(Pack({1, 1, 2}), (std::vector<uint8_t>{0x02, 1, 1, 2}));
    EXPECT_EQ(Pack({9}), (std::vector<uint8_t>{0x00, 9}));
    EXPECT_EQ(Pack({}), (std::vector<uint8_t>{}));
    // A literal ends as soon as a run of three or more begins: 1, 2 go out as a literal, then 0xFD
    // (-3) repeats the 7 four times.
    EXPECT_EQ(Pack({1, 2, 7, 7, 7, 7}), (std::vector<uint8_t>{0x01, 1, 2, 0xFD, 7}));
    // Runs and literals stop at 127 bytes.
    const std::vector<uint8_t> run(300, 4);
    // 0x82 is -126, a run of 127; two of them cover 254 bytes, and 0xD3 (-45) gives the remaining
    // 46.
    EXPECT_EQ(Pack(run), (std::vector<uint8_t>{0x82, 4, 0x82, 4, 0xD3, 4}));
    std::vector<uint8_t> mixed(200);
    for (size_t i = 0; i < mixed.size(); ++i)
        mixed[i] = static_cast<uint8_t>(i * 7 + (i % 3));
    const std::vector<uint8_t> coded = Pack(mixed);
    // 126 as the first header means a literal of 127 bytes, the longest allowed, because these
    // values hold no run of three at the start.
    EXPECT_EQ(coded[0], 126);
    std::vector<uint8_t> back(mixed.size());
    // The output is sized to the original length, since unpackbits succeeds only when it fills its
    // output exactly.
    ASSERT_TRUE(qrx_compression::unpackbits(back, coded.data(), coded.size()));
    EXPECT_EQ(back, mixed);
}

TEST(PackBitsTest, DecodesOnlyWhenTheOutputIsFilledExactly) {
    struct Case {
        std::vector<uint8_t> coded;
        size_t size;
        bool ok;
        std::vector<uint8_t> out;
    };
    // The 0x80 header is skipped as a no-op, even after the output is full, while any other packet
    // left once the output is full makes decoding fail.
    const Case cases[] = {
        {{0xFE, 0x41}, 3, true, {0x41, 0x41, 0x41}},
        {{0x02, 0x41, 0x42, 0x43}, 3, true, {0x41, 0x42, 0x43}},
        {{0x80}, 0, true, {}},
        {{0x80, 0x00, 0x07, 0x80}, 1, true, {0x07}},
        {{0xFE, 0x41}, 2, false, {}},                    // run past the output
        {{0x02, 0x41, 0x42}, 3, false, {}},              // literal past the input
        {{0xFE}, 3, false, {}},                          // run without its byte
        {{0x00, 0x41}, 2, false, {}},                    // output not filled
        {{0x00, 0x41, 0x00, 0x42, 0x00}, 2, false, {}},  // a packet beyond the output
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out(c.size);
        EXPECT_EQ(qrx_compression::unpackbits(out, c.coded.data(), c.coded.size()), c.ok);
        // Only successful decodes are compared; nothing is asserted about what a failed decode
        // left in the output.
        if (c.ok) {
            EXPECT_EQ(out, c.out);
        }
    }
}

// A document with the given channel planes (each width x height bytes).
Bytes Document(unsigned width, unsigned height, const std::vector<std::vector<uint8_t>>& planes,
               bool packbits) {
    // Header fields in order: signature, version 1, six reserved zero bytes, channel count,
    // height, width, 8 bits per channel, colour mode 3 (RGB).
    Bytes b;
    b.text("8BPS").be16(1).fill(6, 0).be16(planes.size()).be32(height).be32(width).be16(8).be16(3);
    // A four-byte image-resources section sits between the empty colour-mode and layer sections,
    // so the reader must skip sections by their stated lengths.
    b.be32(0).be32(4).text("abcd").be32(0);  // colour data, resources, layers
    // The compression field: 0 for raw planes, 1 for PackBits.
    b.be16(packbits ? 1 : 0);
    // Raw data is every plane, width x height bytes each, one after another.
    if (!packbits) {
        for (const auto& plane : planes)
            b.text(std::string(plane.begin(), plane.end()));
        return b;
    }
    // With PackBits, a table of one big-endian 16-bit byte count per row, for every row of every
    // plane, comes before all the coded rows. The coded bytes are therefore gathered apart and
    // appended after the table.
    std::string data;
    for (const auto& plane : planes) {
        for (unsigned y = 0; y < height; ++y) {
            const std::vector<uint8_t> row(plane.begin() + y * width,
                                           plane.begin() + (y + 1) * width);
            const std::vector<uint8_t> coded = Pack(row);
            b.be16(coded.size());
            data.append(coded.begin(), coded.end());
        }
    }
    return b.text(data);
}

// The tool logs into this fixture's RecordingLog, so each test can compare the exact error lines
// it produced.
struct PsdFixture : ::testing::Test {
    testsupport::TempDir dir;
    imagetest::RecordingLog log;
    qrx_psdtool tool{&log};

    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = dir.file(name);
        testsupport::writeFile(path, bytes.data);
        return path;
    }
};

TEST_F(PsdFixture, ChannelCountsDecideTheAlpha) {
    const std::vector<uint8_t> r = {1, 2, 3, 4, 5, 6}, g = {7, 7, 7, 8, 8, 8},
                               b = {9, 9, 9, 9, 9, 9}, a = {0, 50, 100, 150, 200, 250},
                               extra = {66, 66, 66, 66, 66, 66};
    for (bool packbits : {false, true}) {
        qrx_image_RGBAn8 three, four, five;
        // Three channels mean no alpha: every pixel comes out with alpha 255.
        ASSERT_EQ(tool.load(Write("3.psd", Document(3, 2, {r, g, b}, packbits)), three), 0u);
        ASSERT_EQ(tool.load(Write("4.psd", Document(3, 2, {r, g, b, a}, packbits)), four), 0u);
        ASSERT_EQ(tool.load(Write("5.psd", Document(3, 2, {r, g, b, a, extra}, packbits)), five),
                  0u);
        // Pixel (2, 1) is index 5 of each plane: r 6, g 8, b 9.
        EXPECT_EQ(three.at(2, 1), qrx_RGBAn8(6, 8, 9, 255));
        for (const auto& p : Pixels(three))
            EXPECT_EQ(p.a, 255);
        // With a fourth channel, alpha comes from it: index 1 gives r 2, g 7, b 9, a 50.
        EXPECT_EQ(four.at(1, 0), qrx_RGBAn8(2, 7, 9, 50));
        EXPECT_EQ(Pixels(five), Pixels(four)) << "a fifth channel is ignored";
    }
    int w = 0, h = 0;
    // getSize reads only the header of the five-channel file written last.
    EXPECT_EQ(tool.getSize(dir.file("5.psd"), w, h), 0u);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
}

TEST_F(PsdFixture, RawAndPackBitsGiveEqualPixels) {
    // The first 100 bytes of each plane are constant and give PackBits runs, and the rest vary and
    // give literals, so both packet kinds appear within one row.
    std::vector<std::vector<uint8_t>> planes(4, std::vector<uint8_t>(40 * 9));
    for (unsigned c = 0; c < 4; ++c)
        for (unsigned i = 0; i < 40 * 9; ++i)
            planes[c][i] = static_cast<uint8_t>(i < 100 ? 17 * c : (i * (c + 3)) / 5);
    qrx_image_RGBAn8 raw, packed;
    ASSERT_EQ(tool.load(Write("raw.psd", Document(40, 9, planes, false)), raw), 0u);
    ASSERT_EQ(tool.load(Write("rle.psd", Document(40, 9, planes, true)), packed), 0u);
    EXPECT_EQ(Pixels(raw), Pixels(packed));
    // The last pixel is index 39 + 8 x 40 = 359 of each plane.
    EXPECT_EQ(raw.at(39, 8),
              qrx_RGBAn8(planes[0][359], planes[1][359], planes[2][359], planes[3][359]));
}

TEST_F(PsdFixture, HostileDocumentsGiveTheirCodes) {
    struct Case {
        const char* file;
        unsigned code;
        bool imageUnchanged;
        const char* fault;
    };
    // imageUnchanged marks documents refused before the target image is touched.
    const Case cases[] = {
        {"psd_row_table_lies.psd", 33, true, "row counts promise more than the file holds"},
        {"psd_huge_raw.psd", 33, true, "30000 x 30000 raw picture in a small file"},
        {"psd_pixel_overflow.psd", 32, true, "pixel count beyond 32 bits"},
        {"psd_unknown_compression.psd", 33, true, "compression code 2"},
        {"psd_row_overrun.psd", 33, false, "first row decodes past its width"},
        {"psd_section_length_lie.psd", 33, true, "section length past the end of the file"},
        {"psd_cmyk.psd", 32, true, "CMYK document"},
        {"psd_16bit.psd", 32, true, "16-bit document"},
    };
    for (const auto& c : cases) {
        log.lines.clear();
        // A 1 x 1 red image makes any change visible, whether a resize or a written pixel.
        qrx_image_RGBAn8 image(1, 1);
        image.at(0, 0) = QRX_RGBAn8_RED;
        EXPECT_EQ(tool.load(DataPath(std::string("hostile/") + c.file), image), c.code) << c.fault;
        if (c.imageUnchanged) {
            EXPECT_EQ(image.width, 1u) << c.fault;
            EXPECT_EQ(image.at(0, 0), QRX_RGBAn8_RED) << c.fault;
        }
        // Code 33 must come with exactly one corruption line, and code 32 with no log line at all.
        const std::vector<std::string> expected =
            c.code == 33
                ? std::vector<std::string>{"ERROR: 'qrx_psdtool::load' : Corrupted PSD file"}
                : std::vector<std::string>{};
        EXPECT_EQ(log.lines, expected) << c.fault;
    }
    // The damage is in the first row, yet it is reported; the other rows decode.
    qrx_image_RGBAn8 image;
    // The overrun document still yields its full 8-wide image alongside code 33, so a caller gets
    // the rows that did decode.
    EXPECT_EQ(tool.load(DataPath("hostile/psd_row_overrun.psd"), image), 33u);
    ASSERT_EQ(image.width, 8u);
    EXPECT_EQ(image.at(3, 5), qrx_RGBAn8(5, 5, 5, 5));
    // A file that cannot be opened gives 32.
    EXPECT_EQ(tool.load(dir.file("missing.psd"), image), 32u);
}

TEST_F(PsdFixture, TruncatedDocumentsNeverCrash) {
    for (const char* name : {"im_rle.psd", "im_raw.psd"}) {
        const std::string whole =
            testsupport::readFile(DataPath(std::string("third_party/") + name));
        // Every prefix, from empty up to just short of the whole file, in 97-byte steps, must fail
        // with 32 or 33 rather than load or crash.
        for (size_t cut = 0; cut < whole.size(); cut += 97) {
            const std::string path = dir.file("cut.psd");
            testsupport::writeFile(path, whole.substr(0, cut));
            qrx_image_RGBAn8 image;
            const unsigned code = tool.load(path, image);
            EXPECT_TRUE(code == 32 || code == 33) << name << " cut at " << cut << " gave " << code;
        }
    }
}

TEST_F(PsdFixture, ReadsImageMagickDocumentsLikeImageMagick) {
    for (const char* name : {"im_rle.psd", "im_raw.psd", "im_rgb.psd"}) {
        const std::string path = DataPath(std::string("third_party/") + name);
        qrx_image_RGBAn8 image;
        ASSERT_EQ(tool.load(path, image), 0u) << name;
        // Each document has a .rgba file beside it with the pixels ImageMagick decoded from it.
        EXPECT_EQ(Pixels(image), imagetest::ReferencePixels(path + ".rgba")) << name;
    }
}

// Reads the layer records of a document we wrote.
struct LayerRecord {
    // bottom and right are the far edges of the layer rectangle; ids and lengths hold one entry
    // per channel record.
    unsigned bottom, right, channels;
    std::vector<int> ids;
    std::vector<uint32_t> lengths;
    std::string blend;
    unsigned opacity;
    // extra is the length of the extra-data field; Parse derives nameBytes from it.
    uint32_t extra;
    std::string name;
    size_t nameBytes;  // length byte, name and padding
};

struct ParsedDocument {
    unsigned width = 0, height = 0;
    // The lengths of the layer-and-mask section and of the layer information inside it.
    uint32_t layerAndMask = 0, layerInfo = 0;
    int layerCount = 0;
    std::vector<LayerRecord> layers;
};

// Reads through data.at, so a read past the end throws std::out_of_range instead of reading past
// the buffer.
ParsedDocument Parse(const std::string& data) {
    ParsedDocument doc;
    size_t at = 0;
    const auto u8 = [&]() { return static_cast<unsigned char>(data.at(at++)); };
    const auto be16 = [&]() {
        const unsigned hi = u8();
        return (hi << 8) | u8();
    };
    const auto be32 = [&]() {
        const uint32_t hi = be16();
        return (hi << 16) | be16();
    };
    // Offset 14 skips the signature, version, reserved bytes and channel count.
    at = 14;
    doc.height = be32();
    doc.width = be32();
    // Offset 34 holds only when the colour-mode and image-resources sections are both empty, as
    // the writer's output is: 26 header bytes plus two zero lengths.
    at = 34;
    doc.layerAndMask = be32();
    doc.layerInfo = be32();
    // The layer count is read as a signed 16-bit value.
    doc.layerCount = static_cast<int16_t>(be16());
    for (int i = 0; i < doc.layerCount; ++i) {
        LayerRecord r;
        // Top and left of the rectangle are skipped.
        be32();
        be32();
        r.bottom = be32();
        r.right = be32();
        r.channels = be16();
        for (unsigned c = 0; c < r.channels; ++c) {
            r.ids.push_back(static_cast<int16_t>(be16()));
            r.lengths.push_back(be32());
        }
        at += 4;  // 8BIM
        r.blend = data.substr(at, 4);
        at += 4;
        r.opacity = u8();
        // Skips the clipping, flags and filler bytes after the opacity.
        at += 3;
        r.extra = be32();
        // Skips the layer-mask and blending-ranges lengths.
        be32();
        be32();
        const size_t nameStart = at;
        const unsigned length = u8();
        r.name = data.substr(at, length);
        // The extra data is assumed to hold two empty four-byte lengths (8 bytes) before the
        // padded name. The name then fills the rest.
        r.nameBytes = r.extra - 8;
        // Jumps over the name padding to the next record; channel data after the records is not
        // read.
        at = nameStart + r.nameBytes;
        doc.layers.push_back(r);
    }
    return doc;
}

struct PsdWriterFixture : PsdFixture {
    qrx_tgatool tga;

    // Saves a TGA layer of the given size filled with a pattern; `id` names it.
    std::string Layer(const std::string& name, unsigned w, unsigned h, unsigned seed) {
        qrx_image_RGBAn8 image(w, h);
        imagetest::FillPattern(image, seed);
        // The writer names each layer after the base name of its file, as the tests below check.
        const std::string path = dir.file(name);
        EXPECT_EQ(tga.save(path, image), 0u);
        return path;
    }
};

TEST_F(PsdWriterFixture, TwoLayersAreRecordedLastFirstAndTheFirstIsMerged) {
    for (uint32_t compression : {0u, 1u}) {
        qrx_psd::writer out;
        // 0 writes raw channel data, 1 writes PackBits.
        out.compression = compression;
        ASSERT_TRUE(out.add(Layer("abc.tga", 10, 20, 1), qrx_psd::BLEND_NORMAL, 255));
        ASSERT_TRUE(out.add(Layer("four.tga", 10, 20, 2), qrx_psd::BLEND_MULTIPLY, 128));
        const std::string path = dir.file("two.psd");
        ASSERT_TRUE(out.write(path));
        const std::string data = testsupport::readFile(path);
        const ParsedDocument doc = Parse(data);
        EXPECT_EQ(doc.width, 10u);
        EXPECT_EQ(doc.height, 20u);
        ASSERT_EQ(doc.layerCount, 2);
        // Records appear in reverse order of adding, so the last layer added is the first record.
        EXPECT_EQ(doc.layers[0].name, "four");
        EXPECT_EQ(doc.layers[0].nameBytes, 8u);  // 1 + 4, padded to 8
        EXPECT_EQ(doc.layers[0].blend, "mul ");
        EXPECT_EQ(doc.layers[0].opacity, 128u);
        EXPECT_EQ(doc.layers[1].name, "abc");
        EXPECT_EQ(doc.layers[1].nameBytes, 4u);  // 1 + 3
        EXPECT_EQ(doc.layers[1].blend, "norm");
        // Channel ids -1, 0, 1, 2: the transparency channel first, then red, green and blue.
        EXPECT_EQ(doc.layers[1].ids, (std::vector<int>{-1, 0, 1, 2}));
        EXPECT_EQ(doc.layers[1].bottom, 20u);
        EXPECT_EQ(doc.layers[1].right, 10u);
        if (compression == 0) {
            // A raw channel is a 2-byte compression field plus 10 x 20 bytes, so 202.
            EXPECT_EQ(doc.layers[1].lengths, (std::vector<uint32_t>(4, 202)));
        }
        // The sections add up: merged data start right after the layer information.
        uint64_t channelBytes = 0;
        for (const auto& layer : doc.layers)
            for (uint32_t length : layer.lengths)
                channelBytes += length;
        // The layer-and-mask section holds only the layer information and its four-byte length,
        // with no global mask data.
        EXPECT_EQ(doc.layerAndMask, doc.layerInfo + 4);
        // 44 is where the first record starts. Each record is 18 bytes of rectangle and channel
        // count, 4 x 6 bytes of channel entries, 12 bytes of signature, blend key, opacity and
        // flags, and 12 bytes of three lengths. The names take 8 and 4 bytes.
        const size_t recordsEnd = 44 + 2 * (18 + 4 * 6 + 12 + 12) + 8 + 4;
        // The layer-info length counts from offset 42, just after its own length field, to the end
        // of the channel data.
        EXPECT_EQ(doc.layerInfo, recordsEnd - 42 + channelBytes);

        qrx_image_RGBAn8 merged, first;
        ASSERT_EQ(tool.load(path, merged), 0u);
        ASSERT_EQ(tga.load(dir.file("abc.tga"), first), 0u);
        // The merged picture is the first layer added, not a blend of both.
        EXPECT_EQ(Pixels(merged), Pixels(first));
    }
}

TEST_F(PsdWriterFixture, LongNamesArePaddedAndUnwritableLayersRefused) {
    // A TGA id names the layer; 252 bytes pad to 256 with the length byte.
    const std::string id(252, 'n');
    qrx_image_RGBAn8 image(2, 2);
    imagetest::FillPattern(image);
    {
        // The TGA is written by hand because its header id, not its file name, is to name the
        // layer here.
        qrx_tga::writer w;
        ASSERT_TRUE(w.open(dir.file("named.tga"),
                           qrx_tga::header(2, 2, qrx_tga::ALPHA | qrx_tga::TOP_LEFT, id)));
        qrx_tga::bgra row[2];
        for (unsigned y = 0; y < 2; ++y) {
            for (unsigned x = 0; x < 2; ++x)
                row[x] = {image.at(x, y).b, image.at(x, y).g, image.at(x, y).r, image.at(x, y).a};
            ASSERT_TRUE(w.write(row, 2));
        }
        ASSERT_TRUE(w.close());
    }
    qrx_psd::writer out;
    out.add(dir.file("named.tga"), qrx_psd::BLEND_SCREEN, 10);
    ASSERT_TRUE(out.write(dir.file("named.psd")));
    const ParsedDocument doc = Parse(testsupport::readFile(dir.file("named.psd")));
    ASSERT_EQ(doc.layers.size(), 1u);
    EXPECT_EQ(doc.layers[0].name, id);
    // The length byte plus 252 name bytes is already a multiple of four, so no padding is added.
    EXPECT_EQ(doc.layers[0].nameBytes, 256u);
    qrx_image_RGBAn8 merged;
    ASSERT_EQ(tool.load(dir.file("named.psd"), merged), 0u);
    EXPECT_EQ(Pixels(merged), Pixels(image));

    qrx_psd::writer none;
    // A writer with no layers refuses to write.
    EXPECT_FALSE(none.write(dir.file("none.psd")));
    qrx_psd::writer missing;
    missing.add(dir.file("nowhere.tga"), qrx_psd::BLEND_NORMAL, 255);
    EXPECT_FALSE(missing.write(dir.file("missing.psd")));
    qrx_psd::writer mixed;
    mixed.add(Layer("a.tga", 4, 4, 1), qrx_psd::BLEND_NORMAL, 255);
    // Layers of different sizes make write fail, and no partial file is left behind.
    mixed.add(Layer("b.tga", 5, 4, 1), qrx_psd::BLEND_NORMAL, 255);
    EXPECT_FALSE(mixed.write(dir.file("mixed.psd")));
    EXPECT_FALSE(testsupport::exists(dir.file("mixed.psd")));
    // Blend keys are four characters, padded with a space where needed.
    EXPECT_STREQ(qrx_psd::blend_key(qrx_psd::BLEND_LUMINOSITY), "lum ");
    EXPECT_STREQ(qrx_psd::blend_key(qrx_psd::BLEND_PASS_THROUGH), "pass");
}

// Our documents open in ImageMagick and Pillow: the merged picture is the first
// layer, and the layers are ours.
TEST_F(PsdWriterFixture, DocumentsWeWriteOpenInOtherPrograms) {
    // Needs both outside decoders installed; otherwise the test is skipped, not failed.
    if (!imagetest::HaveImageMagick() || !imagetest::HavePillow())
        GTEST_SKIP() << "imagemagick or python3-pil missing";
    const std::string first = Layer("first.tga", 21, 13, 3);
    const std::string second = Layer("second.tga", 21, 13, 9);
    qrx_image_RGBAn8 firstPixels, secondPixels;
    ASSERT_EQ(tga.load(first, firstPixels), 0u);
    ASSERT_EQ(tga.load(second, secondPixels), 0u);
    for (uint32_t compression : {0u, 1u}) {
        qrx_psd::writer out;
        out.compression = compression;
        out.add(first, qrx_psd::BLEND_NORMAL, 255);
        out.add(second, qrx_psd::BLEND_OVERLAY, 200);
        const std::string path = dir.file(compression ? "packed.psd" : "raw.psd");
        ASSERT_TRUE(out.write(path));
        // Pillow: the merged picture, and the two layers by name.
        ASSERT_EQ(
            imagetest::Run("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                           "im = Image.open(sys.argv[1]); "
                           "assert [l[0] for l in im.layers] == ['second', 'first'], im.layers; "
                           "open(sys.argv[2], 'wb').write(im.convert('RGBA').tobytes())\" '" +
                           path + "' '" + path + ".pil'"),
            0)
            << path;
        // Pillow's merged picture must equal the first layer, as in the reader's own test.
        EXPECT_EQ(imagetest::ReferencePixels(path + ".pil"), Pixels(firstPixels))
            << "Pillow " << path;
        // ImageMagick: its layers 1 and 2 in file order, the last added first,
        // with the layer opacity applied to alpha.
        for (const auto& [index, layer, opacity] :
             {std::tuple{1, &secondPixels, 200}, std::tuple{2, &firstPixels, 255}}) {
            const std::string out = path + "." + std::to_string(index);
            // Index 0 is skipped; only the two layer images are extracted.
            ASSERT_EQ(imagetest::Run("convert '" + path + "[" + std::to_string(index) +
                                     "]' -depth 8 'RGBA:" + out + "' 2>/dev/null"),
                      0);
            const std::vector<qrx_RGBAn8> theirs = imagetest::ReferencePixels(out);
            const std::vector<qrx_RGBAn8> ours = Pixels(*layer);
            ASSERT_EQ(theirs.size(), ours.size());
            for (size_t i = 0; i < ours.size(); ++i) {
                EXPECT_EQ(theirs[i].r, ours[i].r) << index << ":" << i;
                EXPECT_EQ(theirs[i].g, ours[i].g) << index << ":" << i;
                EXPECT_EQ(theirs[i].b, ours[i].b) << index << ":" << i;
                // ImageMagick folds the layer opacity into alpha, so alpha 255 at opacity 200 is
                // expected near 200, within one for rounding.
                EXPECT_NEAR(theirs[i].a, ours[i].a * opacity / 255.0, 1.0) << index << ":" << i;
            }
        }
    }
}

}  // namespace
