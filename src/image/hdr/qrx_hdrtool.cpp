#include "image/hdr/qrx_hdrtool.h"

#include <cstring>

#include "image/qrx_pixel_limit.h"

namespace QRX {

unsigned qrx_hdrtool::load(const std::string& path, qrx_image_hdr& image) const {
    qrx_hdr::reader in;
    if (!in.open(path)) return QRX_IMAGE_CANNOT_OPEN;
    const unsigned width = in.hdr_header()->width;
    const unsigned height = in.hdr_header()->height;
    const uint64_t count = uint64_t{width} * height;
    // Sizes beyond 32-bit pixel counts are outside the image model: refused
    // like a header. A picture the rest of the file cannot hold is corrupt.
    if (count > UINT32_MAX) return QRX_IMAGE_CANNOT_OPEN;
    if (!in.plausible_size()) return QRX_IMAGE_CORRUPTED;
    if (!pixels_allowed(width, height)) {
        if (log)
            log->log(qrx_log::error, "qrx_hdrtool::load", "%s",
                     pixel_limit_refusal(width, height).c_str());
        return QRX_IMAGE_TOO_LARGE;
    }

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
