// A high-dynamic-range picture kept as RGBE bytes (exponent in the alpha
// byte), with float access, bilinear float sampling and an 8-bit preview.
// Same ownership and threading rules as the other images.
#pragma once

#include <cstdint>

#include "image/hdr/qrx_hdr.h"
#include "image/qrx_timage.h"

namespace QRX {

/// The global tone mapping of the 8-bit previews: an exposure that brings the
/// log-average luminance of the colours added to the key 0.18, then each
/// colour scaled in luminance, its chromaticity kept, and gamma-encoded. A
/// plain value.
class qrx_tone_map {
public:
    /// Counts a colour into the log-average; colours without luminance are
    /// skipped.
    void add(const qrx_RGBf& colour);
    /// The exposure scale of the colours added (0 when none was lit).
    [[nodiscard]] float scale() const;
    /// A colour scaled by `scale` in luminance, its chromaticity kept, then
    /// clamped to 0 to 1 and gamma-encoded (1/2.2) to opaque bytes.
    [[nodiscard]] static qrx_RGBAn8 map(const qrx_RGBf& colour, float scale);

private:
    double mLogSum = 1.0;
    uint64_t mCounted = 0;
};

/// A high-dynamic-range picture kept as RGBE bytes (exponent in the alpha
/// byte), with float access, bilinear float sampling and an 8-bit preview.
/// Same ownership and threading rules as the other images.
class qrx_image_hdr : public qrx_image_RGBAn8 {
public:
    using qrx_image_RGBAn8::pixel;
    using qrx_image_RGBAn8::qrx_image_RGBAn8;
    using qrx_image_RGBAn8::resize;

    /// Gives the image width x height pixels converted from `data` (width x
    /// height floats; null leaves the pixels as they are), reallocating an
    /// owned, zeroed array when the size differs or there is none; frees
    /// `data` with array delete when `take`. False when the array cannot be
    /// allocated.
    bool resize(unsigned w, unsigned h, qrx_RGBf* data, bool take);
    /// Reallocates a zeroed array when the size differs and then records
    /// `owns`; false when the array cannot be allocated.
    bool resize(unsigned w, unsigned h, bool owns);

    /// Stores a float colour at (x, y) as RGBE; false outside the picture.
    bool set(unsigned x, unsigned y, const qrx_RGBf& rgb);
    /// The decoded colour at (x, y); false outside the picture.
    bool pixel(unsigned x, unsigned y, qrx_RGBf& out) const;
    /// The RGBE bytes at (x, y); false outside the picture.
    bool pixel(unsigned x, unsigned y, qrx_RGBAn8& out) const;
    /// Bilinear sampling of decoded colours, with the bounds, neighbour and
    /// weight rules of the 8-bit sampling.
    bool pixel(float fx, float fy, qrx_RGBf& out, bool clamp) const;

    /// A new 8-bit preview twice as wide as high, which the caller owns (0 for
    /// either size takes the picture's own size first; the width is then cut
    /// to twice the height when it is more than that, else the height to half
    /// the width). Pixels are picked, not
    /// averaged, and only the part as large as the picture is filled; the
    /// rest stays zero. Without tone mapping the RGBE bytes are copied; with
    /// it, a global exposure scaling to key 0.18 (see qrx_tone_map).
    [[nodiscard]] qrx_image_RGBAn8* get_displayable_rgba_image(unsigned w, unsigned h,
                                                               bool tone_map) const;

    ///@{
    /// The size read from the file header by `qrx_hdrtool::load` and
    /// `load_reduced` (which may make the picture smaller).
    uint32_t file_width = 0;
    uint32_t file_height = 0;
    ///@}
};

}  // namespace QRX
