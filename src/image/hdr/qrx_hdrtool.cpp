#include "image/hdr/qrx_hdrtool.h"

#include <cstring>
#include <vector>

#include "image/qrx_area_reducer.h"
#include "image/qrx_pixel_limit.h"

namespace QRX {

namespace {

// Opens `path` and checks its header's size before any pixel is allocated.
unsigned OpenChecked(qrx_hdr::reader& in, const std::string& path, const qrx_log* log) {
    if (!in.open(path)) return QRX_IMAGE_CANNOT_OPEN;
    const unsigned width = in.hdr_header()->width;
    const unsigned height = in.hdr_header()->height;
    // Sizes beyond 32-bit pixel counts are outside the image model: refused
    // like a header. A picture the rest of the file cannot hold is corrupt.
    if (uint64_t{width} * height > UINT32_MAX) return QRX_IMAGE_CANNOT_OPEN;
    if (!in.plausible_size()) return QRX_IMAGE_CORRUPTED;
    if (!pixels_allowed(width, height)) {
        if (log)
            log->log(qrx_log::error, "qrx_hdrtool::load", "%s",
                     pixel_limit_refusal(width, height).c_str());
        return QRX_IMAGE_TOO_LARGE;
    }
    return QRX_IMAGE_OK;
}

}  // namespace

unsigned qrx_hdrtool::load(const std::string& path, qrx_image_hdr& image) const {
    qrx_hdr::reader in;
    if (const unsigned code = OpenChecked(in, path, log); code != QRX_IMAGE_OK) return code;
    const unsigned width = in.hdr_header()->width;
    const unsigned height = in.hdr_header()->height;
    const uint64_t count = uint64_t{width} * height;

    bool fresh = false;
    // Borrowed pixels (a cached picture, say) are never overwritten.
    if (image.width != width || image.height != height ||
        (count > 0 && (!image.pixels || !image.owns_pixels))) {
        qrx_RGBAn8* block = qrx_image_hdr::allocate(count, false);
        if (!block && count > 0) return QRX_IMAGE_CANNOT_ALLOCATE;
        image.qrx_image_RGBAn8::resize(width, height, block, true);
        fresh = true;
    }
    image.file_width = width;
    image.file_height = height;
    if (count == 0) return QRX_IMAGE_OK;
    uint64_t stored = 0;
    if (in.read_counted(image.pixels, stored)) return QRX_IMAGE_OK;
    // A fresh array reads as zeroed where nothing was stored.
    if (fresh && stored < count)
        std::memset(static_cast<void*>(image.pixels + stored), 0,
                    (count - stored) * sizeof(qrx_RGBAn8));
    return QRX_IMAGE_CORRUPTED;
}

unsigned qrx_hdrtool::load_reduced(const std::string& path, unsigned side,
                                   qrx_image_hdr& image) const {
    qrx_hdr::reader in;
    if (const unsigned code = OpenChecked(in, path, log); code != QRX_IMAGE_OK) return code;
    const unsigned width = in.hdr_header()->width;
    const unsigned height = in.hdr_header()->height;
    unsigned w = 0, h = 0;
    qrx_area_reducer::fit(width, height, side, w, h);
    qrx_area_reducer reducer(width, height, w, h, 3);
    std::vector<float> colours(size_t{width} * 3, 0.0f);
    uint64_t stored = 0;
    const bool whole = in.read_scanlines(
        [&](unsigned, const qrx_RGBAn8* pixels, unsigned count, unsigned) {
            for (unsigned x = 0; x < width; ++x) {
                qrx_RGBf c(0.0f, 0.0f, 0.0f);
                if (x < count) qrx_hdr::rgbe2float(pixels[x], c);
                colours[size_t{x} * 3] = c.r;
                colours[size_t{x} * 3 + 1] = c.g;
                colours[size_t{x} * 3 + 2] = c.b;
            }
            reducer.add_row(colours.data());
            return true;
        },
        stored);
    if (!image.resize(w, h, true) || (uint64_t{w} * h > 0 && !image.pixels))
        return QRX_IMAGE_CANNOT_ALLOCATE;
    const std::vector<float>& reduced = reducer.result();
    for (uint64_t i = 0; i < image.pixel_count() && 3 * i + 2 < reduced.size(); ++i)
        qrx_hdr::float2rgbe(qrx_RGBf(reduced[3 * i], reduced[3 * i + 1], reduced[3 * i + 2]),
                            image.pixels[i]);
    image.file_width = width;
    image.file_height = height;
    return whole ? QRX_IMAGE_OK : QRX_IMAGE_CORRUPTED;
}

unsigned qrx_hdrtool::save(const std::string& path, const qrx_image_hdr& image) const {
    if (image.pixel_count() > 0 && !image.pixels) return QRX_IMAGE_CANNOT_WRITE;
    qrx_hdr::writer out;
    if (!out.open(path, qrx_hdr::header(image.width, image.height))) return QRX_IMAGE_CANNOT_CREATE;
    if (!out.write(static_cast<const qrx_RGBAn8*>(image.pixels))) return QRX_IMAGE_CANNOT_WRITE;
    return out.finish() ? QRX_IMAGE_OK : QRX_IMAGE_CANNOT_WRITE;
}

unsigned qrx_hdrtool::size(const std::string& path, uint32_t& width, uint32_t& height) const {
    qrx_hdr::reader in;
    if (!in.open(path)) return QRX_IMAGE_CANNOT_OPEN;
    width = in.hdr_header()->width;
    height = in.hdr_header()->height;
    return QRX_IMAGE_OK;
}

}  // namespace QRX
