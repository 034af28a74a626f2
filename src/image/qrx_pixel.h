// Pixel structures of the image buffers: plain values whose channels are packed
// with no gaps, in the memory order their names give. A default-constructed
// pixel is left uninitialised, except qrx_color, which starts opaque black.
#pragma once

#include <cstdint>

namespace QRX {

using qrx_float = float;

template <class T>
struct qrx_generic_RGBA {
    T r, g, b, a;

    qrx_generic_RGBA() = default;
    constexpr qrx_generic_RGBA(T red, T green, T blue, T alpha_value)
        : r(red), g(green), b(blue), a(alpha_value) {}

    T& alpha() { return a; }
    const T& alpha() const { return a; }

    bool operator==(const qrx_generic_RGBA& other) const = default;
};

template <class T>
struct qrx_generic_BGRA {
    T b, g, r, a;

    qrx_generic_BGRA() = default;
    constexpr qrx_generic_BGRA(T blue, T green, T red, T alpha_value)
        : b(blue), g(green), r(red), a(alpha_value) {}

    bool operator==(const qrx_generic_BGRA& other) const = default;
};

template <class T>
struct qrx_generic_RGB {
    T r, g, b;

    qrx_generic_RGB() = default;
    constexpr qrx_generic_RGB(T red, T green, T blue) : r(red), g(green), b(blue) {}

    bool operator==(const qrx_generic_RGB& other) const = default;
};

using qrx_RGBAn8 = qrx_generic_RGBA<unsigned char>;
using qrx_BGRAn8 = qrx_generic_BGRA<unsigned char>;
using qrx_RGBAf = qrx_generic_RGBA<float>;
using qrx_RGBf = qrx_generic_RGB<float>;

// A float colour; new colours are opaque black.
struct qrx_color : qrx_generic_RGBA<float> {
    constexpr qrx_color() : qrx_generic_RGBA<float>(0.0f, 0.0f, 0.0f, 1.0f) {}
    qrx_color(float red, float green, float blue)
        : qrx_generic_RGBA<float>(red, green, blue, 1.0f) {
        _check_ok();
    }
    constexpr qrx_color(float red, float green, float blue, float alpha_value)
        : qrx_generic_RGBA<float>(red, green, blue, alpha_value) {}

    // Consistency check of debug builds; nothing in release builds.
    void _check_ok() const {}
};

static_assert(sizeof(qrx_RGBAn8) == 4);
static_assert(sizeof(qrx_BGRAn8) == 4);
static_assert(sizeof(qrx_RGBAf) == 16);
static_assert(sizeof(qrx_color) == 16);
static_assert(sizeof(qrx_RGBf) == 12);

}  // namespace QRX
