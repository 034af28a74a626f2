// Radiance RGBE pictures: the pixel conversions, the text header, and a reader
// (flat and run-length scanlines) and a writer (flat) built on the image file
// handle. RGBE pixels are stored in qrx_RGBAn8 with the exponent in alpha.
// Readers and writers own their file and header; one thread at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "image/qrx_image_file.h"
#include "image/qrx_pixel.h"

namespace QRX {
namespace qrx_hdr {

using RGBE = qrx_RGBAn8;

// Exponent 0 is black; otherwise each mantissa times 2^(e - 136).
void rgbe2float(const RGBE& rgbe, qrx_RGBf& out);
// Below 1e-32 (and not a number) gives four zero bytes.
void float2rgbe(const qrx_RGBf& rgb, RGBE& out);

class header : public qrx_image_file::header {
public:
    header() = default;
    header(uint32_t w, uint32_t h, uint32_t reserved_word = 0)
        : width(w), height(h), reserved(reserved_word) {}

    // Reads the text lines up to the "-Y <height> +X <width>" size line; fails
    // at the end of the file without one, and after 64 KiB or 1024 lines.
    [[nodiscard]] bool read(FILE* file) override;
    // Writes the magic, format, exposure and size lines.
    [[nodiscard]] bool write(FILE* file) const override;

    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t reserved = 0;
    float gamma = 1.0f;
    float exposure = 1.0f;
};

class reader : public qrx_image_file::handle {
public:
    // Fails when already open; reads the header.
    bool open(const std::string& path);

    // The whole picture, width x height pixels, flat or run-length encoded.
    bool read(RGBE* out);
    // The whole picture converted to floats (also when the read failed).
    bool read(qrx_RGBf* out);
    // n flat pixels from the current position.
    bool read(RGBE* out, uint64_t n);
    bool read(qrx_RGBf* out, uint64_t n);

    // As read(RGBE*), also telling how many pixels, in order, were stored.
    bool read_counted(RGBE* out, uint64_t& stored);
    // Decodes the scanlines one at a time, top first, handing each to `line`
    // (y, its pixels, how many of them were read, which is the width but for
    // a file that ends inside the scanline, and the width); the pixels are
    // valid during the call only. A false answer stops the read. `stored`
    // tells how many pixels were handed on. False on damage (a damaged
    // run-length scanline is still handed on, as far as it was decoded), on
    // a short file, or when `line` stopped the read.
    using Scanline =
        std::function<bool(unsigned y, const RGBE* pixels, unsigned count, unsigned width)>;
    bool read_scanlines(const Scanline& line, uint64_t& stored);
    // Whether the rest of the file can hold the picture the header declares:
    // flat pixels exactly; run-length scanlines at their smallest (a 4-byte
    // header and four planes of 2-byte runs of 127). The pixel count must fit
    // in 32 bits.
    [[nodiscard]] bool plausible_size() const;

    const qrx_hdr::header* hdr_header() const {
        return static_cast<const qrx_hdr::header*>(header());
    }
};

class writer : public qrx_image_file::handle {
public:
    // Fails when already open; writes a header of the given size and reserved
    // word with gamma and exposure 1.
    bool open(const std::string& path, const qrx_hdr::header& requested);

    bool write(const qrx_RGBf* in);
    bool write(const qrx_RGBf* in, uint64_t n);
    // The whole picture: flat, except that leading scanlines whose first pixel
    // a reader would take for a run-length header are run-length encoded.
    bool write(const RGBE* in);
    bool write(const RGBE* in, uint64_t n);

    // Flushes, puts the file in place of the path and closes; false (the path
    // left as it was) when any data could not be written. A writer closed or
    // destroyed without finish() leaves the path as it was.
    bool finish();

private:
    bool write_run_length(const RGBE* row, unsigned width);
};

}  // namespace qrx_hdr
}  // namespace QRX
