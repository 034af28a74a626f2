// libFuzzer target of the hex image codec (XCXMLImage). The first byte picks
// the mode.
// Even: the rest is hex text decoded by Read. Errors are expected and leave
// the image as it was; a text that decodes gives exactly width x height
// pixels and encodes to a text that decodes to the same image.
// Odd: the rest makes a picture (width, height, then pixels), which is encoded
// by Write, decoded again, and also carried inside an XML document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "image/xml/XCXMLImage.h"
#include "support/FuzzImage.h"
#include "support/FuzzSupport.h"
#include "xml/CXMLMemoryStream.h"
#include "xml/CXMLTreeReader.h"
#include "xml/XCXMLTree.h"

namespace {

using Korvel::XCXMLImage;
using namespace KorvelXML;

// A picture of 2 x 1 pixels that a failed read must leave untouched.
void FillSentinel(XCXMLImage& image) {
    auto* pixels = new QRX::qrx_RGBAn8[2]{{1, 2, 3, 4}, {5, 6, 7, 8}};
    image.resize(2, 1, pixels, true);
}

std::string Encoded(const XCXMLImage& image) {
    CXMLStringWriteStream out;
    image.Write(&out);
    return out.Take();
}

// One run block of 16 digits may declare 2^32 - 1 pixels, so a short text can
// rightly ask for a large picture. Texts declaring more than 2^22 pixels are
// left out, to stay inside the fuzzer's memory limit.
bool ModestSize(const uint8_t* text, size_t size) {
    if (size < 24) return true;
    const auto number = [&](size_t at, bool bigEndian) {
        const std::string digits(reinterpret_cast<const char*>(text) + at, 8);
        const unsigned long value = std::strtoul(digits.c_str(), nullptr, 16);
        const uint32_t v = static_cast<uint32_t>(value);
        return bigEndian ? v : __builtin_bswap32(v);
    };
    const bool littleEndian = std::memcmp(text, "01000000", 8) == 0;
    const uint64_t width = number(8, !littleEndian);
    const uint64_t height = number(16, !littleEndian);
    return width * height <= (uint64_t{1} << 22);
}

// Decodes the hex text of a CDATA section into an image of its own.
class ImageReader : public IXMLCDataReader {
public:
    bool ReadCData(XIXMLElement*, XIXMLReadStream* section) override {
        image = std::make_unique<XCXMLImage>();
        image->Read(section);
        return true;
    }
    std::unique_ptr<XCXMLImage> image;
};

void Decode(const uint8_t* data, size_t size) {
    if (!ModestSize(data, size)) return;
    XCXMLImage image;
    FillSentinel(image);
    try {
        CXMLMemoryReadStream in(data, size);
        image.Read(&in);
    } catch (const std::exception&) {
        XCXMLImage sentinel;
        FillSentinel(sentinel);
        FUZZ_CHECK(fuzzsupport::SamePixels(image, sentinel), "failed read changed the image");
        return;
    }
    fuzzsupport::CheckPixels(image, "read");
    // A picture without pixels writes nothing, which reads as nothing.
    if (image.pixel_count() == 0) return;
    const std::string text = Encoded(image);
    XCXMLImage back;
    CXMLMemoryReadStream in(text);
    back.Read(&in);
    FUZZ_CHECK(fuzzsupport::SamePixels(image, back), "re-encoded image decodes different");
}

void RoundTrip(const uint8_t* data, size_t size) {
    fuzzsupport::ByteReader bytes(data, size);
    const unsigned width = bytes.Byte() % 64;
    const unsigned height = bytes.Byte() % 64;
    const std::string rest = bytes.Rest();
    const size_t count = size_t{width} * height;
    auto* image = new XCXMLImage(width, height, count ? new QRX::qrx_RGBAn8[count] : nullptr);
    if (image->pixel_count() > 0) {
        // The pixels repeat the remaining bytes; repeats make runs.
        auto* raw = reinterpret_cast<uint8_t*>(image->pixels);
        for (uint64_t i = 0; i < image->pixel_count() * 4; ++i)
            raw[i] = rest.empty() ? 0 : static_cast<uint8_t>(rest[i % rest.size()]);
    }
    const std::string text = Encoded(*image);
    if (image->pixel_count() == 0) {
        FUZZ_CHECK(text.empty(), "empty image writes text");
        delete image;  // never counted
        return;
    }
    XCXMLImage back;
    CXMLMemoryReadStream in(text);
    back.Read(&in);
    FUZZ_CHECK(fuzzsupport::SamePixels(*image, back), "encoded image decodes different");

    // Inside a document: the writer wraps the text in a CDATA section, and the
    // tree reader hands that section to the decoder.
    XCXMLTree tree;
    XIXMLElement* element = tree.GetRoot()->AddElement(tree.GetKey("image"));
    image->Clone();           // the element's count
    element->AddData(image);  // the tree gives it back
    const std::string document = tree.WriteToString();
    ImageReader images;
    CXMLTreeReader reader(&images);
    std::unique_ptr<XCXMLTree> read(reader.ReadTree(document.data(), document.size()));
    FUZZ_CHECK(images.image != nullptr, "document lost its image");
    FUZZ_CHECK(fuzzsupport::SamePixels(*image, *images.image),
               "image carried in a document decodes different");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    if (data[0] % 2 == 0)
        Decode(data + 1, size - 1);
    else
        RoundTrip(data + 1, size - 1);
    return 0;
}
