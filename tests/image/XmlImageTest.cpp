// Images carried as hexadecimal text in XML (built when the XML library is).
#if __has_include("xml/XIXMLNode.h")

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "ImageTestSupport.h"
#include "image/qrx_colors.h"
#include "image/xml/XCXMLImage.h"
#include "xml/CXMLMemoryStream.h"
#include "xml/CXMLTreeReader.h"
#include "xml/XCXMLTree.h"

using namespace QRX;
using imagetest::Pixels;
using Korvel::XCXMLImage;

namespace {

class StringWriteStream : public KorvelXML::XIXMLWriteStream {
public:
    explicit StringWriteStream(size_t limit = std::string::npos) : mLimit(limit) {}
    size_t Write(const void* data, size_t size) override {
        const size_t taken = std::min(size, mLimit - std::min(mLimit, text.size()));
        text.append(static_cast<const char*>(data), taken);
        return taken;
    }
    std::string text;

private:
    size_t mLimit;
};

// An image of the given pixels (copied into an owned array).
XCXMLImage* Make(unsigned w, unsigned h, std::vector<qrx_RGBAn8> pixels) {
    auto* array = new qrx_RGBAn8[pixels.size()];
    std::copy(pixels.begin(), pixels.end(), array);
    return new XCXMLImage(w, h, array);
}

std::string Encode(const XCXMLImage& image) {
    StringWriteStream out;
    image.Write(&out);
    return out.text;
}

std::string ReadError(XCXMLImage& image, const std::string& text) {
    KorvelXML::CXMLMemoryReadStream in(text);
    try {
        image.Read(&in);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

const qrx_RGBAn8 A(255, 0, 0, 255), B(1, 2, 3, 4);

TEST(XmlImageTest, EncodesRunsAndLiteralsInUpperCaseHex) {
    struct Case {
        unsigned w, h;
        std::vector<qrx_RGBAn8> pixels;
        std::string text;
    };
    const Case cases[] = {
        {1,
         1,
         {A},
         "00000001"
         "00000001"
         "00000001"
         "00000001FFFF0000"},
        {3,
         1,
         {A, A, A},
         "00000001"
         "00000003"
         "00000001"
         "00000003FFFF0000"},
        {3,
         1,
         {A, B, A},
         "00000001"
         "00000003"
         "00000001"
         "00000001FFFF0000"
         "00000002"
         "04010203FFFF0000"},
        // A literal ends at the first pixel equal to its predecessor.
        {2,
         2,
         {A, B, B, A},
         "00000001"
         "00000002"
         "00000002"
         "00000001FFFF0000"
         "00000001"
         "04010203"
         "00000001"
         "04010203"
         "00000001"
         "FFFF0000"},
        {0, 5, {}, ""},
    };
    for (const auto& c : cases) {
        std::unique_ptr<XCXMLImage> image(Make(c.w, c.h, c.pixels));
        EXPECT_EQ(Encode(*image), c.text) << c.w << "x" << c.h;
        if (c.text.empty()) continue;
        XCXMLImage back;
        KorvelXML::CXMLMemoryReadStream in(c.text);
        back.Read(&in);
        EXPECT_EQ(back.width, c.w);
        EXPECT_EQ(Pixels(back), c.pixels);
    }
}

TEST(XmlImageTest, DecodingErrorsRaiseTheirTextsAndKeepTheImage) {
    const std::string head =
        "00000001"
        "00000002"
        "00000001";
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"0000000100000001000000010000000100ff0000", "XCXMLImage::ReadHex - Invalid hex value"},
        {head + "00000003FFFF0000", "XCXMLImage::Read - Wrong data (assertion failed)"},
        {head + "00000001FFFF0000"
                "00000002",
         "XCXMLImage::Read - Wrong data (assertion failed)"},
        {head + "00000001FFFF00", "XCXMLImage::ReadHex - Read stream error (assertion failed)"},
        {"00000002"
         "00000001"
         "00000001",
         "Unknown format"},
        {"00000001"
         "FFFFFFFF"
         "FFFFFFFF",
         "XCXMLImage::Read - Wrong data (assertion failed)"},
        // 65535 x 65535 declared, 5 pixels described: nothing is allocated.
        {"00000001"
         "0000FFFF"
         "0000FFFF"
         "00000005FF000000",
         "XCXMLImage::Read - Image too large (assertion failed)"},
        // 16384 x 16385 in one run of 34 hex digits: a bomb, refused before allocating.
        {"00000001"
         "00004000"
         "00004001"
         "10004000FF000000",
         "XCXMLImage::Read - Image too large (assertion failed)"},
        // 100 x 100 declared, 5 pixels described: nothing is allocated.
        {"00000001"
         "00000064"
         "00000064"
         "00000005FF000000",
         "XCXMLImage::ReadHex - Read stream error (assertion failed)"},
        {"", "XCXMLImage::ReadHex - Read stream error (assertion failed)"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<XCXMLImage> image(Make(1, 1, {B}));
        const qrx_RGBAn8* before = image->pixels;
        EXPECT_EQ(ReadError(*image, c.text), c.error) << c.text;
        EXPECT_EQ(image->pixels, before) << c.text;
        EXPECT_EQ(image->width, 1u);
        EXPECT_EQ(image->at(0, 0), B);
    }
}

TEST(XmlImageTest, SameSizeReusesTheBufferAndOtherSizesReplaceIt) {
    std::unique_ptr<XCXMLImage> image(Make(2, 1, {B, B}));
    const qrx_RGBAn8* before = image->pixels;
    EXPECT_EQ(ReadError(*image,
                        "00000001"
                        "00000002"
                        "00000001"
                        "00000002FFFF0000"),
              "");
    EXPECT_EQ(image->pixels, before);
    EXPECT_EQ(Pixels(*image), (std::vector<qrx_RGBAn8>{A, A}));
    EXPECT_EQ(ReadError(*image,
                        "00000001"
                        "00000001"
                        "00000003"
                        "00000003FFFF0000"),
              "");
    EXPECT_EQ(image->height, 3u);
    EXPECT_TRUE(image->owns_pixels);
    EXPECT_EQ(Pixels(*image), (std::vector<qrx_RGBAn8>{A, A, A}));
    // The older byte order: sizes and counts least significant byte first.
    EXPECT_EQ(ReadError(*image,
                        "01000000"
                        "02000000"
                        "01000000"
                        "02000000FFFF0000"),
              "");
    EXPECT_EQ(image->width, 2u);
    EXPECT_EQ(Pixels(*image), (std::vector<qrx_RGBAn8>{A, A}));
}

TEST(XmlImageTest, LongLiteralsCrossStreamChunks) {
    std::unique_ptr<XCXMLImage> image(Make(700, 3, std::vector<qrx_RGBAn8>(2100)));
    imagetest::FillPattern(*image);
    std::fill(image->pixels + 900, image->pixels + 1300, QRX_RGBAn8_CYAN);
    const std::string text = Encode(*image);
    XCXMLImage back;
    KorvelXML::CXMLMemoryReadStream in(text);
    back.Read(&in);
    EXPECT_EQ(Pixels(back), Pixels(*image));

    StringWriteStream shortStream(100);
    try {
        image->Write(&shortStream);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "XCXMLImage::WriteHex - Write stream error (assertion failed)");
    }
    // Through the provider interface a failure is the answer false.
    StringWriteStream again(100);
    EXPECT_FALSE(
        static_cast<KorvelXML::XIXMLData::IXMLCData*>(image.get())->Write(&again, 0, nullptr));
}

// Reads each CDATA section into a new XML image.
class ImageReader : public KorvelXML::IXMLCDataReader {
public:
    bool ReadCData(KorvelXML::XIXMLElement*, KorvelXML::XIXMLReadStream* section) override {
        image = std::make_unique<XCXMLImage>();
        image->Read(section);
        return true;
    }
    std::unique_ptr<XCXMLImage> image;
};

TEST(XmlImageTest, TravelsThroughAnXmlDocumentAsCData) {
    XCXMLImage* image = Make(3, 1, {A, B, A});
    {
        KorvelXML::XCXMLTree tree;
        KorvelXML::XIXMLElement* element = tree.GetRoot()->AddElement(tree.GetKey("thumbnail"));
        EXPECT_EQ(image->Clone(), image);  // the element's count
        element->AddData(image);
        StringWriteStream out;
        tree.Write(&out);
        EXPECT_NE(out.text.find("<thumbnail><![CDATA[00000001000000030000000100000001FFFF0000"
                                "0000000204010203FFFF0000]]></thumbnail>"),
                  std::string::npos)
            << out.text;

        ImageReader cdata;
        KorvelXML::CXMLTreeReader reader(&cdata);
        KorvelXML::CXMLMemoryReadStream in(out.text);
        std::unique_ptr<KorvelXML::XCXMLTree> parsed(reader.ReadTree(&in));
        ASSERT_TRUE(cdata.image);
        EXPECT_EQ(Pixels(*cdata.image), Pixels(*image));
    }  // the tree gives back the last count and the image goes with it
}

}  // namespace

#endif
