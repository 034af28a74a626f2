// Pixel structures of the image buffers: plain values whose channels are packed
// with no gaps, in the memory order their names give. A default-constructed
// pixel is left uninitialised, except qrx_color, which starts opaque black.
#pragma once

#include <cstdint>

namespace QRX {

/// The float type of colour channels.
using qrx_float = float;

/// A pixel of red, green, blue and alpha channels of type `T`, in that
/// memory order.
template <class T>
struct qrx_generic_RGBA {
    T r, g, b, a;  ///< Alpha (0 transparent).
    /// \var r
    /// Red.
    /// \var g
    /// Green.
    /// \var b
    /// Blue.

    /// Channels left uninitialised (zero when value-initialised).
    qrx_generic_RGBA() = default;
    /// These channels.
    constexpr qrx_generic_RGBA(T red, T green, T blue, T alpha_value)
        : r(red), g(green), b(blue), a(alpha_value) {}

    /// The alpha channel.
    T& alpha() { return a; }
    /// The alpha channel.
    const T& alpha() const { return a; }

    /// Same channels.
    bool operator==(const qrx_generic_RGBA& other) const = default;
};

/// A pixel of blue, green, red and alpha channels of type `T`, in that
/// memory order.
template <class T>
struct qrx_generic_BGRA {
    T b, g, r, a;  ///< Alpha (0 transparent).
    /// \var b
    /// Blue.
    /// \var g
    /// Green.
    /// \var r
    /// Red.

    /// Channels left uninitialised (zero when value-initialised).
    qrx_generic_BGRA() = default;
    /// These channels.
    constexpr qrx_generic_BGRA(T blue, T green, T red, T alpha_value)
        : b(blue), g(green), r(red), a(alpha_value) {}

    /// Same channels.
    bool operator==(const qrx_generic_BGRA& other) const = default;
};

/// A pixel of red, green and blue channels of type `T`, without alpha.
template <class T>
struct qrx_generic_RGB {
    T r, g, b;  ///< Blue.
    /// \var r
    /// Red.
    /// \var g
    /// Green.

    /// Channels left uninitialised (zero when value-initialised).
    qrx_generic_RGB() = default;
    /// These channels.
    constexpr qrx_generic_RGB(T red, T green, T blue) : r(red), g(green), b(blue) {}

    /// Same channels.
    bool operator==(const qrx_generic_RGB& other) const = default;
};

/// 8-bit red, green, blue, alpha.
using qrx_RGBAn8 = qrx_generic_RGBA<unsigned char>;
/// 8-bit blue, green, red, alpha.
using qrx_BGRAn8 = qrx_generic_BGRA<unsigned char>;
/// Float red, green, blue, alpha.
using qrx_RGBAf = qrx_generic_RGBA<float>;
/// Float red, green, blue.
using qrx_RGBf = qrx_generic_RGB<float>;

/// A float colour, channels normally within 0 to 1; new colours are opaque
/// black.
struct qrx_color : qrx_generic_RGBA<float> {
    /// Opaque black.
    constexpr qrx_color() : qrx_generic_RGBA<float>(0.0f, 0.0f, 0.0f, 1.0f) {}
    /// An opaque colour.
    qrx_color(float red, float green, float blue)
        : qrx_generic_RGBA<float>(red, green, blue, 1.0f) {
        _check_ok();
    }
    /// These channels.
    constexpr qrx_color(float red, float green, float blue, float alpha_value)
        : qrx_generic_RGBA<float>(red, green, blue, alpha_value) {}

    /// Consistency check of debug builds; does nothing at present.
    void _check_ok() const {}
};

static_assert(sizeof(qrx_RGBAn8) == 4);
static_assert(sizeof(qrx_BGRAn8) == 4);
static_assert(sizeof(qrx_RGBAf) == 16);
static_assert(sizeof(qrx_color) == 16);
static_assert(sizeof(qrx_RGBf) == 12);

}  // namespace QRX
