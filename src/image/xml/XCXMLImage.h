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

/// An 8-bit RGBA image that travels inside an XML document as upper-case
/// hexadecimal character data: at the same time a qrx_image_RGBAn8 (reference
/// counted) and a character-data provider for `XIXMLElement::AddData`. The
/// element takes over one count: hand it `image->Clone()`, and the image is
/// deleted when the last count goes. One thread at a time. Failures raise
/// std::runtime_error with the texts given below.
class XCXMLImage : public QRX::qrx_image_RGBAn8, public KorvelXML::XIXMLData::IXMLCData {
public:
    /// An empty image.
    XCXMLImage() = default;
    /// Adopts `pixels` (width x height, owned by the image).
    XCXMLImage(unsigned width, unsigned height, QRX::qrx_generic_RGBA<unsigned char>* pixels)
        : QRX::qrx_image_RGBAn8(width, height, pixels) {}

    /// Provider: writes the hex text; false when anything raised.
    bool Write(KorvelXML::XIXMLWriteStream* stream, int depth,
               const KorvelXML::XIXMLNode* node) override;
    /// Adds a count and returns this same image.
    IXMLCData* Clone() override;
    /// Gives back a count; the last one deletes the image.
    void Destroy() override;

    /// Version 1, width, height (big-endian 32-bit words), then alternating run
    /// and literal blocks of ARGB pixels; nothing for an empty image. Raises
    /// `"XCXMLImage::WriteHex - Write stream error"` on a short stream write.
    void Write(KorvelXML::XIXMLWriteStream* stream) const;
    /// Replaces the image by the one the stream describes (also the older
    /// little-endian words). The whole text is checked before the image
    /// changes: on any error it raises and the image keeps its content and
    /// size. The texts: "Unknown format" (another version word),
    /// `"XCXMLImage::Read - Wrong data"` (a size beyond 32-bit pixel counts or a
    /// block passing the end), `"XCXMLImage::Read - Image too large"` (over 2^28
    /// pixels), `"XCXMLImage::Read - Can't allocate the pixels"`, and those of
    /// ReadHex().
    void Read(KorvelXML::XIXMLReadStream* stream);
    /// `size` bytes as twice as many upper-case digits, 1024 bytes per write;
    /// raises `"XCXMLImage::WriteHex - Write stream error"` on a null stream or
    /// a short write.
    void WriteHex(KorvelXML::XIXMLWriteStream* stream, const void* data, size_t size) const;
    /// Twice `size` digits (0-9, A-F) into `size` bytes, 1024 bytes per read;
    /// raises `"XCXMLImage::ReadHex - Read stream error"` on a null stream or a
    /// short read, `"XCXMLImage::ReadHex - Invalid hex value"` on another
    /// character.
    void ReadHex(KorvelXML::XIXMLReadStream* stream, void* data, size_t size) const;
};

}  // namespace Korvel
