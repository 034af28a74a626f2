#include "image/qrx_area_reducer.h"

#include <algorithm>
#include <cmath>

namespace QRX {

namespace {

// The share of source cell [i, i + 1) in each output cell [j, j + 1) * scale,
// where scale = source / target: weights of one output cell add up to 1.
template <class Visit>
void Shares(unsigned source, unsigned target, Visit visit) {
    const double scale = static_cast<double>(source) / target;
    for (unsigned j = 0; j < target; ++j) {
        const double begin = j * scale;
        const double end = std::min<double>((j + 1) * scale, source);
        for (unsigned i = static_cast<unsigned>(begin); i < source && i < end; ++i) {
            const double overlap = std::min<double>(i + 1, end) - std::max<double>(i, begin);
            if (overlap > 0) visit(i, j, static_cast<float>(overlap / scale));
        }
    }
}

}  // namespace

qrx_area_reducer::qrx_area_reducer(unsigned source_width, unsigned source_height, unsigned width,
                                   unsigned height, unsigned channels)
    : mSourceWidth(source_width),
      mSourceHeight(source_height),
      mWidth(width),
      mHeight(height),
      mChannels(channels) {
    if (!source_width || !source_height || !width || !height || !channels) {
        mSourceWidth = mSourceHeight = mWidth = mHeight = 0;
        return;
    }
    Shares(source_width, width, [&](unsigned i, unsigned j, float w) {
        mColumns.push_back({i, j, w});
    });
    mRow.assign(size_t{width} * channels, 0.0f);
    mOut.assign(size_t{width} * height * channels, 0.0f);
}

void qrx_area_reducer::add_row(const float* row) {
    if (mRowsAdded >= mSourceHeight) return;
    const unsigned y = mRowsAdded++;
    std::fill(mRow.begin(), mRow.end(), 0.0f);
    const unsigned c = mChannels;
    for (const Tap& tap : mColumns) {
        const float* from = row + size_t{tap.source} * c;
        float* to = mRow.data() + size_t{tap.target} * c;
        for (unsigned k = 0; k < c; ++k)
            to[k] += tap.weight * from[k];
    }
    // This row's share of the one or two output rows it falls in.
    const double scale = static_cast<double>(mSourceHeight) / mHeight;
    const unsigned guess = static_cast<unsigned>(y / scale);
    for (unsigned j = guess > 0 ? guess - 1 : 0; j < mHeight && j * scale < y + 1; ++j) {
        const double begin = std::max<double>(y, j * scale);
        const double end = std::min<double>(y + 1, (j + 1) * scale);
        if (end <= begin) continue;
        const float w = static_cast<float>((end - begin) / scale);
        float* out = mOut.data() + size_t{j} * mWidth * c;
        for (size_t k = 0; k < mRow.size(); ++k)
            out[k] += w * mRow[k];
    }
}

void qrx_area_reducer::add_rgba_row(const qrx_RGBAn8* row) {
    if (mChannels != 4) return;
    mWide.resize(size_t{mSourceWidth} * 4);
    for (unsigned x = 0; x < mSourceWidth; ++x) {
        const float a = row[x].a;
        float* p = mWide.data() + 4 * size_t{x};
        p[0] = row[x].r * a;
        p[1] = row[x].g * a;
        p[2] = row[x].b * a;
        p[3] = a;
    }
    add_row(mWide.data());
}

void qrx_area_reducer::rgba_result(qrx_RGBAn8* out) const {
    if (mChannels != 4) return;
    const auto byte = [](float value) {
        return static_cast<unsigned char>(std::clamp(std::lround(value), 0L, 255L));
    };
    for (size_t i = 0; i < size_t{mWidth} * mHeight; ++i) {
        const float* p = mOut.data() + 4 * i;
        const float a = p[3];
        out[i] = a > 0.0f ? qrx_RGBAn8(byte(p[0] / a), byte(p[1] / a), byte(p[2] / a), byte(a))
                          : qrx_RGBAn8(0, 0, 0, 0);
    }
}

void qrx_area_reducer::fit(unsigned width, unsigned height, unsigned side, unsigned& out_width,
                           unsigned& out_height) {
    out_width = width;
    out_height = height;
    if (width == 0 || height == 0 || side == 0 || std::max(width, height) <= side) return;
    if (width >= height) {
        out_width = side;
        out_height = static_cast<unsigned>(std::lround(static_cast<double>(height) * side / width));
    } else {
        out_height = side;
        out_width = static_cast<unsigned>(std::lround(static_cast<double>(width) * side / height));
    }
    out_width = std::max(out_width, 1u);
    out_height = std::max(out_height, 1u);
}

}  // namespace QRX
