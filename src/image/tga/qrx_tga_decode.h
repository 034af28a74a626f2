// Pixel decoding shared by the TGA reader, the file-level tool and the PSD
// writer: converts stored pixels to 4-byte pixels in BGRA (file) or RGBA
// (image) order, raw or run-length, and loads a whole file into an image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/qrx_log.h"
#include "image/qrx_byte_source.h"
#include "image/qrx_timage.h"
#include "image/tga/qrx_tga.h"

namespace QRX {
namespace qrx_tga {
namespace detail {

enum class kind { unsupported, index8, index16, bgra32, bgr24, bgr16, gray8, gray_alpha16 };

// How the pixels of a file are stored; unsupported for depths the codec does
// not read (15 bits among them).
kind pixel_kind(const header& h);
// Bytes of one stored pixel of that kind (0 when unsupported).
unsigned kind_bytes(kind k);

// The palette as 4-byte pixels in output order.
struct palette_lut {
    palette_lut(const header& h, bool rgba);
    uint32_t entries[65536];
    unsigned count;
};

// Converts n stored pixels at `src` into 4-byte pixels at `dst` (which may be
// `src` itself for 4-byte kinds). A colour index outside the palette leaves
// its output pixel as it was.
void convert(kind k, bool rgba, const palette_lut* lut, const uint8_t* src, uint8_t* dst, size_t n);

// Decodes run-length packets into a width x height picture of 4-byte pixels
// at `base`, file row r going to row r (or height - 1 - r when `flip`). A
// colour index outside the palette gives (0, 0, 0, 0). Fails on a short read
// and on a packet that passes the end of the picture, which stops there.
// `stored` receives the number of pixels stored, in file order.
bool decode_rle(qrx_byte_source& source, kind k, bool rgba, const palette_lut* lut, unsigned width,
                unsigned height, uint8_t* base, bool flip, uint64_t& stored);

// Opens and decodes `path` into `image` (top-down RGBA) with the result codes
// of the file-level tool, reporting through `log` when it is set; `read`,
// when given, receives the file's header.
unsigned load(const std::string& path, qrx_image_RGBAn8& image, const qrx_log* log,
              header* read = nullptr);

}  // namespace detail
}  // namespace qrx_tga
}  // namespace QRX
