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
/// Radiance RGBE pictures: pixel conversions, the text header, a reader and a
/// writer.
namespace qrx_hdr {

/// An RGBE pixel: red, green and blue mantissas with the shared exponent in
/// the alpha byte.
using RGBE = qrx_RGBAn8;

/// RGBE to floats: exponent 0 is black; otherwise each mantissa times
/// 2^(e - 136).
void rgbe2float(const RGBE& rgbe, qrx_RGBf& out);
/// Floats to RGBE: a largest channel below 1e-32 (or infinite, or not a
/// number) gives four zero bytes; negative channels give 0.
void float2rgbe(const qrx_RGBf& rgb, RGBE& out);

/// The text header of an RGBE file: size, a reserved word kept for the
/// caller, gamma and exposure.
class header : public qrx_image_file::header {
public:
    /// A 0 x 0 header, gamma and exposure 1.
    header() = default;
    /// A header of that size and reserved word, gamma and exposure 1.
    header(uint32_t w, uint32_t h, uint32_t reserved_word = 0)
        : width(w), height(h), reserved(reserved_word) {}

    /// Reads the text lines up to the `-Y <height> +X <width>` size line (the
    /// only orientation read), taking GAMMA= and EXPOSURE= lines on the way;
    /// the magic line is not checked. Fails at the end of the file without a
    /// size line, and after 64 KiB or 1024 lines.
    [[nodiscard]] bool read(FILE* file) override;
    /// Writes the magic, format, exposure and size lines.
    [[nodiscard]] bool write(FILE* file) const override;

    uint32_t width = 0;     ///< pixels per scanline
    uint32_t height = 0;    ///< scanlines
    uint32_t reserved = 0;  ///< kept for the caller; never in the file
    float gamma = 1.0f;     ///< the GAMMA= line as read; not written
    float exposure = 1.0f;  ///< the EXPOSURE= line
};

/// Reads an RGBE file: the header at open(), then flat or run-length
/// scanlines, top first.
class reader : public qrx_image_file::handle {
public:
    /// Opens `path` and reads its header; fails when already open, when the
    /// file cannot be opened or has no valid header.
    bool open(const std::string& path);

    /// The whole picture, width x height pixels, flat or run-length encoded,
    /// into `out`; see read_scanlines() for failures.
    bool read(RGBE* out);
    /// The whole picture converted to floats (also when the read failed part
    /// way); fails at once, converting nothing, when plausible_size() does.
    bool read(qrx_RGBf* out);
    ///@{
    /// `n` flat pixels from the current position (the float overload converts
    /// them, also after a short read); false on a short read.
    bool read(RGBE* out, uint64_t n);
    bool read(qrx_RGBf* out, uint64_t n);
    ///@}

    /// As read(RGBE*), also telling how many pixels, in order, were stored.
    bool read_counted(RGBE* out, uint64_t& stored);
    /// The callback of read_scanlines(): y, the scanline's pixels, how many
    /// of them were read and the width; false stops the read.
    using Scanline =
        std::function<bool(unsigned y, const RGBE* pixels, unsigned count, unsigned width)>;
    /// Decodes the scanlines one at a time, top first, handing each to `line`
    /// (y, its pixels, how many of them were read, which is the width but for
    /// a file that ends inside the scanline, and the width); the pixels are
    /// valid during the call only. A false answer stops the read. `stored`
    /// tells how many pixels were handed on. False on damage (a damaged
    /// run-length scanline is still handed on, as far as it was decoded, and
    /// a run-length scanline of another width stops the read), on a short
    /// file, or when `line` stopped the read.
    bool read_scanlines(const Scanline& line, uint64_t& stored);
    /// Whether the rest of the file can hold the picture the header declares:
    /// flat pixels exactly; run-length scanlines at their smallest (a 4-byte
    /// header and four planes of 2-byte runs of 127). The pixel count must fit
    /// in 32 bits, and the file must be a regular file.
    [[nodiscard]] bool plausible_size() const;

    /// The header read, owned by the reader; null when none is open.
    const qrx_hdr::header* hdr_header() const {
        return static_cast<const qrx_hdr::header*>(header());
    }
};

/// Writes an RGBE file beside its path, flat, replacing the path at
/// finish().
class writer : public qrx_image_file::handle {
public:
    /// Starts a file at `path` and writes a header of the given size and
    /// reserved word with gamma and exposure 1; fails when already open or
    /// when the file or header cannot be written.
    bool open(const std::string& path, const qrx_hdr::header& requested);

    /// The whole picture (width x height floats), converted to RGBE and
    /// written flat.
    bool write(const qrx_RGBf* in);
    /// `n` pixels converted to RGBE, written flat at the current position.
    bool write(const qrx_RGBf* in, uint64_t n);
    /// The whole picture: flat, except that leading scanlines whose first pixel
    /// a reader would take for a run-length header are run-length encoded.
    bool write(const RGBE* in);
    /// `n` pixels written flat at the current position.
    bool write(const RGBE* in, uint64_t n);

    /// Flushes, puts the file in place of the path and closes; false (the path
    /// left as it was) when any data could not be written. A writer closed or
    /// destroyed without finish() leaves the path as it was.
    bool finish();

private:
    bool write_run_length(const RGBE* row, unsigned width);
};

}  // namespace qrx_hdr
}  // namespace QRX
