#include "image/psd/qrx_psdtool.h"

#include "image/psd/qrx_psd.h"

namespace QRX {

unsigned qrx_psdtool::load(const std::string& path, qrx_image_RGBAn8& image) const {
    qrx_psd::reader in;
    if (!in.open(path)) return QRX_IMAGE_CANNOT_OPEN;
    // The header is read once more from the start and checked again.
    qrx_psd::header again;
    if (!again.read(in.file())) return QRX_IMAGE_CANNOT_OPEN;
    if (uint64_t{again.width} * again.height > UINT32_MAX) return QRX_IMAGE_CANNOT_OPEN;
    switch (in.read_merged(image)) {
        case qrx_psd::read_result::ok:
            return QRX_IMAGE_OK;
        case qrx_psd::read_result::cannot_allocate:
            return QRX_IMAGE_CANNOT_ALLOCATE;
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
