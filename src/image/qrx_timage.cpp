#include "image/qrx_timage.h"

namespace QRX {

namespace {

constexpr float kByteToUnit = 0.003921569f;

// Float channel to byte: times 255, truncated toward zero. Out-of-range values
// are pinned so the cast stays defined.
unsigned char UnitToByte(float value) {
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    return static_cast<unsigned char>(scaled);
}

template <class P>
P AverageBytes(int w1, const P& p1, int w2, const P& p2, int w3, const P& p3, int w4, const P& p4) {
    const unsigned sum = static_cast<unsigned>(w1 + w2 + w3 + w4);
    if (sum == 0) return p1;
    const auto mix = [&](unsigned char c1, unsigned char c2, unsigned char c3, unsigned char c4) {
        return static_cast<unsigned char>(
            (static_cast<unsigned>(w1) * c1 + static_cast<unsigned>(w2) * c2 +
             static_cast<unsigned>(w3) * c3 + static_cast<unsigned>(w4) * c4) /
            sum);
    };
    P out = p1;
    out.r = mix(p1.r, p2.r, p3.r, p4.r);
    out.g = mix(p1.g, p2.g, p3.g, p4.g);
    out.b = mix(p1.b, p2.b, p3.b, p4.b);
    out.a = mix(p1.a, p2.a, p3.a, p4.a);
    return out;
}

float Mix(int w1, float c1, int w2, float c2, int w3, float c3, int w4, float c4, float scale) {
    return (static_cast<float>(w1) * c1 + static_cast<float>(w2) * c2 +
            static_cast<float>(w3) * c3 + static_cast<float>(w4) * c4) *
           scale;
}

float InverseWeight(int w1, int w2, int w3, int w4) {
    const int sum = w1 + w2 + w3 + w4;
    return sum == 0 ? 0.0f : 1.0f / static_cast<float>(sum);
}

}  // namespace

// 8-bit RGBA

void qrx_image_RGBAn8::convert_from(const qrx_RGBAn8& source, qrx_RGBAn8& target) const {
    target = source;
}

void qrx_image_RGBAn8::convert_to(const qrx_RGBAn8& source, qrx_RGBAn8& target) const {
    target = source;
}

qrx_RGBAn8 qrx_image_RGBAn8::average(int w1, const qrx_RGBAn8& p1, int w2, const qrx_RGBAn8& p2,
                                     int w3, const qrx_RGBAn8& p3, int w4,
                                     const qrx_RGBAn8& p4) const {
    return AverageBytes(w1, p1, w2, p2, w3, p3, w4, p4);
}

void qrx_image_RGBAn8::fill_alpha_channel(unsigned char a) {
    const uint64_t count = pixel_count();
    if (!pixels) return;
    for (uint64_t i = 0; i < count; ++i)
        pixels[i].a = a;
}

// 8-bit BGRA

void qrx_image_BGRAn8::convert_from(const qrx_RGBAn8& source, qrx_BGRAn8& target) const {
    target = qrx_BGRAn8(source.b, source.g, source.r, source.a);
}

void qrx_image_BGRAn8::convert_to(const qrx_BGRAn8& source, qrx_RGBAn8& target) const {
    target = qrx_RGBAn8(source.r, source.g, source.b, source.a);
}

qrx_BGRAn8 qrx_image_BGRAn8::average(int w1, const qrx_BGRAn8& p1, int w2, const qrx_BGRAn8& p2,
                                     int w3, const qrx_BGRAn8& p3, int w4,
                                     const qrx_BGRAn8& p4) const {
    return AverageBytes(w1, p1, w2, p2, w3, p3, w4, p4);
}

// Float RGBA colours

void qrx_color_image::convert_from(const qrx_RGBAn8& source, qrx_color& target) const {
    target = qrx_color(source.r * kByteToUnit, source.g * kByteToUnit, source.b * kByteToUnit,
                       source.a * kByteToUnit);
}

void qrx_color_image::convert_to(const qrx_color& source, qrx_RGBAn8& target) const {
    target = qrx_RGBAn8(UnitToByte(source.r), UnitToByte(source.g), UnitToByte(source.b),
                        UnitToByte(source.a));
}

qrx_color qrx_color_image::average(int w1, const qrx_color& p1, int w2, const qrx_color& p2, int w3,
                                   const qrx_color& p3, int w4, const qrx_color& p4) const {
    const float scale = InverseWeight(w1, w2, w3, w4);
    return qrx_color(Mix(w1, p1.r, w2, p2.r, w3, p3.r, w4, p4.r, scale),
                     Mix(w1, p1.g, w2, p2.g, w3, p3.g, w4, p4.g, scale),
                     Mix(w1, p1.b, w2, p2.b, w3, p3.b, w4, p4.b, scale),
                     Mix(w1, p1.a, w2, p2.a, w3, p3.a, w4, p4.a, scale));
}

// Float RGB

void qrx_RGBf_image::convert_from(const qrx_RGBAn8& source, qrx_RGBf& target) const {
    target = qrx_RGBf(source.r * kByteToUnit, source.g * kByteToUnit, source.b * kByteToUnit);
}

void qrx_RGBf_image::convert_to(const qrx_RGBf& source, qrx_RGBAn8& target) const {
    target = qrx_RGBAn8(UnitToByte(source.r), UnitToByte(source.g), UnitToByte(source.b), 255);
}

qrx_RGBf qrx_RGBf_image::average(int w1, const qrx_RGBf& p1, int w2, const qrx_RGBf& p2, int w3,
                                 const qrx_RGBf& p3, int w4, const qrx_RGBf& p4) const {
    const float scale = InverseWeight(w1, w2, w3, w4);
    return qrx_RGBf(Mix(w1, p1.r, w2, p2.r, w3, p3.r, w4, p4.r, scale),
                    Mix(w1, p1.g, w2, p2.g, w3, p3.g, w4, p4.g, scale),
                    Mix(w1, p1.b, w2, p2.b, w3, p3.b, w4, p4.b, scale));
}

}  // namespace QRX
