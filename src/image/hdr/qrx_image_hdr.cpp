#include "image/hdr/qrx_image_hdr.h"

#include <algorithm>
#include <cmath>

namespace QRX {

namespace {

constexpr float kTiny = 1.17549435e-38f;  // 2^-126

float Luminance(const qrx_RGBf& c) {
    return 0.2126729f * c.r + 0.7151522f * c.g + 0.072175f * c.b;
}

unsigned char Display(float c) {
    if (!(c > 0.0f)) c = 0.0f;
    if (c > 1.0f) c = 1.0f;
    return static_cast<unsigned char>(std::pow(c, 0.45454544f) * 255.0f);
}

}  // namespace

void qrx_tone_map::add(const qrx_RGBf& colour) {
    const float y = Luminance(colour);
    if (y > 0.0f) {
        mLogSum += std::log(y);
        ++mCounted;
    }
}

float qrx_tone_map::scale() const {
    return mCounted == 0
               ? 0.0f
               : 0.18f / static_cast<float>(std::exp(mLogSum / static_cast<double>(mCounted)));
}

qrx_RGBAn8 qrx_tone_map::map(const qrx_RGBf& c, float scale) {
    const float X = 0.4124564f * c.r + 0.3575761f * c.g + 0.1804375f * c.b;
    const float Y = Luminance(c);
    const float Z = 0.0193339f * c.r + 0.119192f * c.g + 0.9503041f * c.b;
    const float S = X + Y + Z;
    float Xs = 0.0f, Ys = 0.0f, Zs = 0.0f;
    const float yc = S > kTiny ? Y / S : 0.0f;
    if (S > kTiny && !(yc < kTiny)) {
        const float xc = X / S;
        Ys = Y * scale;
        Xs = xc * Ys / yc;
        Zs = (1.0f - xc - yc) * Ys / yc;
    }
    const float R = 3.2404542f * Xs - 1.5371385f * Ys - 0.4985314f * Zs;
    const float G = -0.969266f * Xs + 1.8760108f * Ys + 0.041556f * Zs;
    const float B = 0.0556434f * Xs - 0.2040259f * Ys + 1.0572252f * Zs;
    return qrx_RGBAn8(Display(R), Display(G), Display(B), 255);
}

bool qrx_image_hdr::resize(unsigned w, unsigned h, qrx_RGBf* data, bool take) {
    if (w != width || h != height || !pixels) {
        const uint64_t count = uint64_t{w} * h;
        qrx_RGBAn8* block = allocate(count, true);
        if (!block && count > 0) return false;
        qrx_image_RGBAn8::resize(w, h, block, true);
    }
    if (data) {
        const uint64_t count = pixel_count();
        for (uint64_t i = 0; i < count; ++i)
            qrx_hdr::float2rgbe(data[i], pixels[i]);
        if (take) delete[] data;
    }
    return true;
}

bool qrx_image_hdr::resize(unsigned w, unsigned h, bool owns) {
    if (w != width || h != height) {
        const uint64_t count = uint64_t{w} * h;
        qrx_RGBAn8* block = allocate(count, true);
        if (!block && count > 0) return false;
        qrx_image_RGBAn8::resize(w, h, block, owns);
    }
    return true;
}

bool qrx_image_hdr::set(unsigned x, unsigned y, const qrx_RGBf& rgb) {
    if (x >= width || y >= height) return false;
    qrx_hdr::float2rgbe(rgb, at(x, y));
    return true;
}

bool qrx_image_hdr::pixel(unsigned x, unsigned y, qrx_RGBf& out) const {
    if (x >= width || y >= height) return false;
    qrx_hdr::rgbe2float(at(x, y), out);
    return true;
}

bool qrx_image_hdr::pixel(unsigned x, unsigned y, qrx_RGBAn8& out) const {
    if (x >= width || y >= height) return false;
    out = at(x, y);
    return true;
}

bool qrx_image_hdr::pixel(float fx, float fy, qrx_RGBf& out, bool clamp) const {
    bilinear_taps taps;
    if (!bilinear(fx, fy, clamp, taps)) return false;
    float r = 0.0f, g = 0.0f, b = 0.0f, sum = 0.0f;
    for (int i = 0; i < 4; ++i) {
        qrx_RGBf c;
        qrx_hdr::rgbe2float(at(taps.x[i], taps.y[i]), c);
        const float w = static_cast<float>(taps.weight[i]);
        r += w * c.r;
        g += w * c.g;
        b += w * c.b;
        sum += w;
    }
    out = qrx_RGBf(r / sum, g / sum, b / sum);
    return true;
}

qrx_image_RGBAn8* qrx_image_hdr::get_displayable_rgba_image(unsigned w, unsigned h,
                                                            bool tone_map) const {
    if (w == 0 || h == 0) {
        w = width;
        h = height;
    }
    // Environment pictures preview twice as wide as high.
    if (h < w) {
        const float ratio = static_cast<float>(w) / static_cast<float>(h);
        if (ratio > 2.0f)
            w = 2 * h;
        else if (ratio < 2.0f)
            h = static_cast<unsigned>(static_cast<float>(w) * 0.5f);
    } else {
        h = static_cast<unsigned>(static_cast<float>(w) * 0.5f);
    }
    auto* out = new qrx_image_RGBAn8(w, h);
    if (!out->pixels || !pixels || width == 0 || height == 0) return out;

    const float sx = static_cast<float>(width) / static_cast<float>(w);
    const float sy = static_cast<float>(height) / static_cast<float>(h);
    const unsigned columns = std::min(w, width);
    const unsigned rows = std::min(h, height);
    const auto source = [&](unsigned i, unsigned j) -> const qrx_RGBAn8& {
        const unsigned x = std::min(static_cast<unsigned>(static_cast<float>(i) * sx), width - 1);
        const unsigned y = std::min(static_cast<unsigned>(static_cast<float>(j) * sy), height - 1);
        return at(x, y);
    };

    if (!tone_map) {
        for (unsigned j = 0; j < rows; ++j)
            for (unsigned i = 0; i < columns; ++i)
                out->at(i, j) = source(i, j);
        return out;
    }

    qrx_tone_map tone;
    for (unsigned j = 0; j < rows; ++j) {
        for (unsigned i = 0; i < columns; ++i) {
            qrx_RGBf c;
            qrx_hdr::rgbe2float(source(i, j), c);
            tone.add(c);
        }
    }
    const float scale = tone.scale();
    for (unsigned j = 0; j < rows; ++j) {
        for (unsigned i = 0; i < columns; ++i) {
            qrx_RGBf c;
            qrx_hdr::rgbe2float(source(i, j), c);
            out->at(i, j) = qrx_tone_map::map(c, scale);
        }
    }
    return out;
}

}  // namespace QRX
