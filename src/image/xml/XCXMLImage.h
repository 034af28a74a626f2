// An 8-bit RGBA image that travels inside an XML document as upper-case
// hexadecimal character data: at the same time a qrx_image_RGBAn8 (reference
// counted) and a character-data provider for XIXMLElement::AddData. The
// element takes over one count: hand it image->Clone(), and the image is
// deleted when the last count goes. One thread at a time.
#pragma once

#include <cstddef>

#include "image/qrx_timage.h"
#include "xml/XIXMLNode.h"
#include "xml/XIXMLStream.h"

namespace Korvel {

class XCXMLImage : public QRX::qrx_image_RGBAn8, public KorvelXML::XIXMLData::IXMLCData {
public:
    XCXMLImage() = default;
    // Adopts `pixels` (width x height, owned by the image).
    XCXMLImage(unsigned width, unsigned height, QRX::qrx_generic_RGBA<unsigned char>* pixels)
        : QRX::qrx_image_RGBAn8(width, height, pixels) {}

    // Provider: writes the hex text; false when anything raised.
    bool Write(KorvelXML::XIXMLWriteStream* stream, int depth,
               const KorvelXML::XIXMLNode* node) override;
    // Adds a count and returns this same image.
    IXMLCData* Clone() override;
    // Gives back a count.
    void Destroy() override;

    // Version, width, height, then alternating run and literal blocks; nothing
    // for an empty image. Raises on a short stream write.
    void Write(KorvelXML::XIXMLWriteStream* stream) const;
    // Replaces the image by the one the stream describes. The whole text is
    // checked before the image changes: on any error it raises and the image
    // keeps its content and size.
    void Read(KorvelXML::XIXMLReadStream* stream);
    // `size` bytes as twice as many upper-case digits, 1024 bytes per write.
    void WriteHex(KorvelXML::XIXMLWriteStream* stream, const void* data, size_t size) const;
    // Twice `size` digits (0-9, A-F) into `size` bytes, 1024 bytes per read.
    void ReadHex(KorvelXML::XIXMLReadStream* stream, void* data, size_t size) const;
};

}  // namespace Korvel
