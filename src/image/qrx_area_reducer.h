// Shrinks a picture by averaging areas: each output pixel is the mean of the
// source area it covers, fractions of pixels weighted by their share. Source
// rows are handed in one at a time, top to bottom, so a decoder can reduce a
// picture while decoding it without ever holding it whole. Channels are
// floats, interleaved; the caller premultiplies colours by alpha when it wants
// transparent pixels to weigh less. The reducer owns its output; one thread
// at a time.
#pragma once

#include <cstddef>
#include <vector>

#include "image/qrx_pixel.h"

namespace QRX {

/// Shrinks a picture by averaging areas: each output pixel is the mean of the
/// source area it covers, fractions of pixels weighted by their share. Source
/// rows are handed in one at a time, top to bottom, so that a decoder can
/// reduce a picture while decoding it without ever holding it whole. Channels
/// are floats, interleaved. The reducer owns its output; not copyable; one
/// thread at a time.
class qrx_area_reducer {
public:
    /// From source_width x source_height to width x height, `channels` floats a
    /// pixel. A size or channel count of 0 gives an empty result. Meant for
    /// shrinking: the output should be no larger than the source.
    qrx_area_reducer(unsigned source_width, unsigned source_height, unsigned width, unsigned height,
                     unsigned channels);

    qrx_area_reducer(const qrx_area_reducer&) = delete;
    qrx_area_reducer& operator=(const qrx_area_reducer&) = delete;

    /// Adds the next source row (source_width x channels floats); rows past the
    /// last are ignored. The caller premultiplies colours by alpha when it
    /// wants transparent pixels to weigh less.
    void add_row(const float* row);
    /// For a reducer of 4 channels (otherwise nothing): adds a row of 8-bit
    /// straight-alpha pixels, colours weighted by alpha, so that transparent
    /// pixels lend none of their colour to the edges of what they surround.
    void add_rgba_row(const qrx_RGBAn8* row);
    /// For a reducer of 4 channels fed by add_rgba_row() (otherwise nothing):
    /// the output as 8-bit straight-alpha pixels, rounded (width() x height()
    /// of them, top row first, into `out`); fully transparent pixels are 0.
    void rgba_result(qrx_RGBAn8* out) const;
    /// Rows added so far.
    [[nodiscard]] unsigned rows_added() const { return mRowsAdded; }

    /// The output, width x height x channels floats, top row first; complete
    /// once every source row is added.
    [[nodiscard]] const std::vector<float>& result() const { return mOut; }
    /// The output width (0 for an empty reducer).
    [[nodiscard]] unsigned width() const { return mWidth; }
    /// The output height (0 for an empty reducer).
    [[nodiscard]] unsigned height() const { return mHeight; }

    /// The size that fits width x height into a square of `side`, the shape
    /// kept (rounded) and each side at least 1; a picture that fits already
    /// keeps its size, as does any size when `side` is 0.
    static void fit(unsigned width, unsigned height, unsigned side, unsigned& out_width,
                    unsigned& out_height);

private:
    struct Tap {
        unsigned source;
        unsigned target;
        float weight;
    };

    unsigned mSourceWidth, mSourceHeight, mWidth, mHeight, mChannels;
    unsigned mRowsAdded = 0;
    std::vector<Tap> mColumns;  // each source column's share of each output column
    std::vector<float> mRow;    // the current row, reduced across
    std::vector<float> mWide;   // a row of add_rgba_row as floats
    std::vector<float> mOut;
};

}  // namespace QRX
