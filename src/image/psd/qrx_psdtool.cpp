#include "image/psd/qrx_psdtool.h"

#include "image/psd/qrx_psd.h"
#include "image/qrx_pixel_limit.h"

namespace QRX {

namespace {

qrx_image_layout LayoutOf(qrx_psd::reader& in) {
    const qrx_psd::header& h = *in.psd_header();
    qrx_image_layout out;
    out.width = h.width;
    out.height = h.height;
    out.channels = h.channels;
    out.bits = h.depth;
    out.alpha = h.channels >= 4;
    out.layers = in.layer_count();
    return out;
}

}  // namespace

unsigned qrx_psdtool::load(const std::string& path, qrx_image_RGBAn8& image) const {
    qrx_image_layout file;
    return load(path, image, file);
}

unsigned qrx_psdtool::read_header(const std::string& path, qrx_image_layout& file) const {
    qrx_psd::reader in;
    if (!in.open(path)) return QRX_IMAGE_CANNOT_OPEN;
    file = LayoutOf(in);
    return QRX_IMAGE_OK;
}

unsigned qrx_psdtool::load(const std::string& path, qrx_image_RGBAn8& image,
                           qrx_image_layout& file) const {
    return load_with(path, file, [&](qrx_psd::reader& in) { return in.read_merged(image); });
}

unsigned qrx_psdtool::load_reduced(const std::string& path, unsigned side, qrx_image_RGBAn8& image,
                                   qrx_image_layout& file) const {
    return load_with(path, file,
                     [&](qrx_psd::reader& in) { return in.read_merged_reduced(side, image); });
}

unsigned qrx_psdtool::load_with(
    const std::string& path, qrx_image_layout& file,
    const std::function<qrx_psd::read_result(qrx_psd::reader&)>& read) const {
    qrx_psd::reader in;
    if (!in.open(path)) return QRX_IMAGE_CANNOT_OPEN;
    // The header is read once more from the start and checked again.
    qrx_psd::header again;
    if (!again.read(in.file())) return QRX_IMAGE_CANNOT_OPEN;
    if (uint64_t{again.width} * again.height > UINT32_MAX) return QRX_IMAGE_CANNOT_OPEN;
    switch (read(in)) {
        case qrx_psd::read_result::ok:
            file = LayoutOf(in);
            return QRX_IMAGE_OK;
        case qrx_psd::read_result::cannot_allocate:
            return QRX_IMAGE_CANNOT_ALLOCATE;
        case qrx_psd::read_result::too_large:
            if (log)
                log->log(qrx_log::error, "qrx_psdtool::load", "%s",
                         pixel_limit_refusal(again.width, again.height).c_str());
            return QRX_IMAGE_TOO_LARGE;
        case qrx_psd::read_result::corrupted:
            break;
    }
    if (log) log->log(qrx_log::error, "qrx_psdtool::load", "Corrupted PSD file");
    return QRX_IMAGE_CORRUPTED;
}

unsigned qrx_psdtool::getSize(const std::string& path, int& width, int& height) const {
    qrx_psd::reader in;
    if (!in.open(path)) return QRX_IMAGE_CANNOT_OPEN;
    width = static_cast<int>(in.psd_header()->width);
    height = static_cast<int>(in.psd_header()->height);
    return QRX_IMAGE_OK;
}

}  // namespace QRX
