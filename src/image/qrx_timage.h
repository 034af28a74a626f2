// Typed in-memory images: row-major, tightly packed pixels of type T, row 0 on
// top unless y_inverted is set. An image owns its pixel array when owns_pixels
// is set (it frees it with array delete on resize and destruction); images are
// reference-counted (qrx_reference) and used by one thread at a time.
#pragma once

#include <cstdint>
#include <new>
#include <stdexcept>

#include "foundation/qrx_log.h"
#include "foundation/qrx_reference.h"
#include "image/qrx_pixel.h"

namespace QRX {

/// Result codes of the codec tools (TGA, HDR, PSD), printed as numbers by callers.
enum qrx_image_result : unsigned {
    QRX_IMAGE_OK = 0,                ///< success
    QRX_IMAGE_CANNOT_OPEN = 32,      ///< file cannot be opened, header unreadable or refused
    QRX_IMAGE_CORRUPTED = 33,        ///< pixel data corrupt or truncated
    QRX_IMAGE_CANNOT_CREATE = 48,    ///< output cannot be created or its header written
    QRX_IMAGE_CANNOT_WRITE = 49,     ///< writing the pixel data failed
    QRX_IMAGE_CANNOT_ALLOCATE = 64,  ///< the pixel array cannot be allocated
    QRX_IMAGE_TOO_LARGE = 65         ///< more pixels than the limit (see max_pixels())
};

/// What a codec learns of a file from its header: the size, the stored
/// channels (a palette counts as its entries) and bits per channel, an alpha
/// channel, and the layer records of a layered document (-1 elsewhere).
struct qrx_image_layout {
    unsigned width = 0;     ///< pixels per row
    unsigned height = 0;    ///< rows
    unsigned channels = 0;  ///< stored channels (a palette counts as its entries)
    unsigned bits = 0;      ///< bits per channel
    bool alpha = false;     ///< whether there is an alpha channel
    int layers = -1;        ///< layer records of a layered document; -1 elsewhere
};

/// A typed in-memory image: row-major, tightly packed pixels of type `T`,
/// row 0 on top unless `y_inverted` is set. The image owns its pixel array
/// when `owns_pixels` is set and frees it with array delete on resize() and
/// destruction. Reference-counted; used by one thread at a time. The
/// conversions and average() are supplied by the concrete image types; the
/// template's own raise std::runtime_error.
template <class T>
class qrx_timage : public qrx_reference {
public:
    /// The pixel type.
    using pixel_type = T;

    /// Empty image: no pixels, owning, top-down. `image_log`, when set, is
    /// kept (not owned) for the codecs to report through.
    explicit qrx_timage(const qrx_log* image_log = nullptr) : log(image_log) {}
    /// Sized image of w x h fresh, value-initialised pixels (see the pixel
    /// type for their value). When the array cannot be allocated (or w x h
    /// exceeds 32 bits) the image stays empty, with width and height 0.
    qrx_timage(unsigned w, unsigned h, bool owns = true, const qrx_log* image_log = nullptr)
        : owns_pixels(owns), log(image_log) {
        const uint64_t count = uint64_t{w} * h;
        T* block = allocate(count, true);
        if (block || count == 0) {
            width = w;
            height = h;
            pixels = block;
        }
    }
    /// Adopting image: takes `data` as it is, without copying; the image
    /// frees it when `owns` is set.
    qrx_timage(unsigned w, unsigned h, T* data, bool owns = true,
               const qrx_log* image_log = nullptr)
        : width(w), height(h), pixels(data), owns_pixels(owns), log(image_log) {}

    /// Frees the pixels when the image owns them.
    ~qrx_timage() override { qrx_timage::resize(0, 0, nullptr, false); }

    qrx_timage(const qrx_timage&) = delete;
    qrx_timage& operator=(const qrx_timage&) = delete;

    /// Converts an 8-bit RGBA pixel to the image's type; here it raises
    /// std::runtime_error ("... not defined").
    virtual void convert_from(const qrx_RGBAn8&, T&) const {
        throw std::runtime_error(
            "qrx_timage< _T >::convert_from ( const qrx_RGBAn8 &, _T & ) not defined");
    }
    /// Converts a pixel of the image's type to 8-bit RGBA; here it raises
    /// std::runtime_error ("... not defined").
    virtual void convert_to(const T&, qrx_RGBAn8&) const {
        throw std::runtime_error(
            "qrx_timage< _T >::convert_to ( const _T &, qrx_RGBAn8 & ) not defined");
    }
    /// The mean of four pixels by integer weights (the taps of bilinear());
    /// here it raises std::runtime_error ("... not defined").
    virtual T average(int, const T&, int, const T&, int, const T&, int, const T&) const {
        throw std::runtime_error(
            "qrx_timage< _T >::average(const _T&,qrx_float,const _T&,qrx_float,const _T&,qrx_float,"
            "const _T&,qrx_float) not defined");
    }

    /// Adopts `data` (null allowed) with the given size and ownership, freeing the
    /// present array first when the image owns it (and it is not `data`).
    /// Never allocates; always true.
    bool resize(unsigned w, unsigned h, T* data, bool owns) {
        if (owns_pixels && pixels != data) delete[] pixels;
        width = w;
        height = h;
        pixels = data;
        owns_pixels = owns;
        return true;
    }

    /// Width x height.
    [[nodiscard]] uint64_t pixel_count() const { return uint64_t{width} * height; }

    /// Sets the pixel at (x, y); false outside the picture.
    bool set_pixel(unsigned x, unsigned y, const T& p) {
        if (x >= width || y >= height) return false;
        pixels[x + uint64_t{y} * width] = p;
        return true;
    }

    /// The four pixels a bilinear sample at (fx, fy) mixes and their weights
    /// (in 255ths squared): bottom right, bottom left, top left, top right
    /// (bottom meaning the next row).
    struct bilinear_taps {
        unsigned x[4];  ///< columns of the four pixels
        unsigned y[4];  ///< rows of the four pixels
        int weight[4];  ///< weights, summing to 255 x 255
    };
    /// Fills `taps` for a sample at (fx, fy); false outside the picture. The
    /// right and bottom neighbours of the last column and row are the same
    /// column and row (clamp) or column and row 0 (wrap).
    bool bilinear(float fx, float fy, bool clamp, bilinear_taps& taps) const {
        if (!(fx >= 0.0f) || !(fy >= 0.0f) || fx >= static_cast<float>(width) ||
            fy >= static_cast<float>(height))
            return false;
        const unsigned x0 = static_cast<unsigned>(fx);
        const unsigned y0 = static_cast<unsigned>(fy);
        // A float just below the width can still truncate onto it.
        if (x0 >= width || y0 >= height) return false;
        const unsigned x1 = fx < static_cast<float>(width) - 1.0f ? x0 + 1 : (clamp ? x0 : 0);
        const unsigned y1 = fy < static_cast<float>(height) - 1.0f ? y0 + 1 : (clamp ? y0 : 0);
        const int wx = static_cast<int>((fx - static_cast<float>(x0)) * 255.0f + 0.5f);
        const int wy = static_cast<int>((fy - static_cast<float>(y0)) * 255.0f + 0.5f);
        taps = {{x1, x0, x0, x1},
                {y1, y1, y0, y0},
                {wx * wy, (255 - wx) * wy, (255 - wx) * (255 - wy), wx * (255 - wy)}};
        return true;
    }

    /// Bilinear sample at (fx, fy), mixed by average(); outside the picture
    /// gives false and leaves `out` alone (see bilinear()).
    bool pixel(float fx, float fy, T& out, bool clamp) const {
        bilinear_taps t;
        if (!bilinear(fx, fy, clamp, t)) return false;
        out = average(t.weight[0], at(t.x[0], t.y[0]), t.weight[1], at(t.x[1], t.y[1]), t.weight[2],
                      at(t.x[2], t.y[2]), t.weight[3], at(t.x[3], t.y[3]));
        return true;
    }

    /// Pixel at (x, y), unchecked.
    const T& at(unsigned x, unsigned y) const { return pixels[x + uint64_t{y} * width]; }
    /// Pixel at (x, y), unchecked.
    T& at(unsigned x, unsigned y) { return pixels[x + uint64_t{y} * width]; }

    /// A fresh array of `count` pixels (free with array delete), or null when
    /// the count is 0, does not fit the model (32-bit pixel counts) or memory
    /// runs out. Zeroed pixels are value-initialised; otherwise they are left
    /// as the allocator gives them.
    static T* allocate(uint64_t count, bool zeroed) {
        if (count > UINT32_MAX) return nullptr;
        if (count == 0) return nullptr;
        return zeroed ? new (std::nothrow) T[count]() : new (std::nothrow) T[count];
    }

    unsigned width = 0;            ///< pixels per row
    unsigned height = 0;           ///< rows
    T* pixels = nullptr;           ///< width x height pixels, row-major; null when empty
    bool owns_pixels = true;       ///< whether the image frees `pixels`
    bool y_inverted = false;       ///< whether row 0 is the bottom row
    const qrx_log* log = nullptr;  ///< where codecs report; not owned, may be null
};

/// 8-bit red, green, blue, alpha: the image type every codec reads and fills.
/// Alpha is straight (colours not multiplied by it) unless the call that made
/// the image says otherwise: `XCImageTool::LoadImageFromFilePath` with
/// `premultiply` and `LoadImageFromBuffer` give premultiplied colours, and a
/// qrx_image_hdr holds RGBE bytes instead.
class qrx_image_RGBAn8 : public qrx_timage<qrx_RGBAn8> {
public:
    using qrx_timage::qrx_timage;

    ///@{
    /// Copies the pixel unchanged.
    void convert_from(const qrx_RGBAn8& source, qrx_RGBAn8& target) const override;
    void convert_to(const qrx_RGBAn8& source, qrx_RGBAn8& target) const override;
    ///@}
    /// Each channel as the weighted mean of the four, truncated; `p1` when
    /// the weights sum to 0.
    qrx_RGBAn8 average(int w1, const qrx_RGBAn8& p1, int w2, const qrx_RGBAn8& p2, int w3,
                       const qrx_RGBAn8& p3, int w4, const qrx_RGBAn8& p4) const override;

    /// Sets the alpha byte of every pixel.
    void fill_alpha_channel(unsigned char a);
};

/// 8-bit blue, green, red, alpha.
class qrx_image_BGRAn8 : public qrx_timage<qrx_BGRAn8> {
public:
    using qrx_timage::qrx_timage;

    ///@{
    /// Swaps red and blue.
    void convert_from(const qrx_RGBAn8& source, qrx_BGRAn8& target) const override;
    void convert_to(const qrx_BGRAn8& source, qrx_RGBAn8& target) const override;
    ///@}
    /// Each channel as the weighted mean of the four, truncated; `p1` when
    /// the weights sum to 0.
    qrx_BGRAn8 average(int w1, const qrx_BGRAn8& p1, int w2, const qrx_BGRAn8& p2, int w3,
                       const qrx_BGRAn8& p3, int w4, const qrx_BGRAn8& p4) const override;
};

/// Float colours; fresh pixels are opaque black.
class qrx_color_image : public qrx_timage<qrx_color> {
public:
    using qrx_timage::qrx_timage;

    /// Bytes to 0 to 1 (divided by 255).
    void convert_from(const qrx_RGBAn8& source, qrx_color& target) const override;
    /// Channels times 255, truncated; values outside 0 to 1 are pinned to 0
    /// or 255.
    void convert_to(const qrx_color& source, qrx_RGBAn8& target) const override;
    /// Each channel as the weighted mean of the four; all zero when the
    /// weights sum to 0.
    qrx_color average(int w1, const qrx_color& p1, int w2, const qrx_color& p2, int w3,
                      const qrx_color& p3, int w4, const qrx_color& p4) const override;
};

/// Float red, green, blue without alpha; fresh pixels are black.
class qrx_RGBf_image : public qrx_timage<qrx_RGBf> {
public:
    using qrx_timage::qrx_timage;

    /// Bytes to 0 to 1 (divided by 255); alpha is dropped.
    void convert_from(const qrx_RGBAn8& source, qrx_RGBf& target) const override;
    /// Channels times 255, truncated and pinned to 0 to 255; alpha 255.
    void convert_to(const qrx_RGBf& source, qrx_RGBAn8& target) const override;
    /// Each channel as the weighted mean of the four; all zero when the
    /// weights sum to 0.
    qrx_RGBf average(int w1, const qrx_RGBf& p1, int w2, const qrx_RGBf& p2, int w3,
                     const qrx_RGBf& p3, int w4, const qrx_RGBf& p4) const override;
};

}  // namespace QRX
