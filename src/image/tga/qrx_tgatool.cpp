#include "image/tga/qrx_tgatool.h"

#include <vector>

#include "image/tga/qrx_tga.h"
#include "image/tga/qrx_tga_decode.h"

namespace QRX {

namespace {

qrx_image_layout LayoutOf(const qrx_tga::header& header) {
    qrx_image_layout out;
    out.width = header.width;
    out.height = header.height;
    out.alpha = header.flags & qrx_tga::ALPHA;
    out.bits = 8;
    if (header.grey) {
        out.channels = 1;
    } else if (!header.palette.empty()) {
        out.channels = header.entry_bytes() == 4 ? 4 : 3;
        if (header.entry_bytes() == 2) out.bits = 5;
    } else if (header.depth == 32) {
        out.channels = 4;
    } else if (header.depth == 15 || header.depth == 16) {
        out.channels = 3;
        out.bits = 5;
    } else {
        out.channels = 3;
    }
    return out;
}

}  // namespace

unsigned qrx_tgatool::load(const std::string& path, qrx_image_RGBAn8& image) const {
    return qrx_tga::detail::load(path, image, log);
}

unsigned qrx_tgatool::load(const std::string& path, qrx_image_RGBAn8& image,
                           qrx_image_layout& file) const {
    qrx_tga::header header;
    const unsigned code = qrx_tga::detail::load(path, image, log, &header);
    if (code == QRX_IMAGE_OK) file = LayoutOf(header);
    return code;
}

unsigned qrx_tgatool::read_header(const std::string& path, qrx_image_layout& file) const {
    qrx_tga::reader in;
    if (!in.open(path)) return QRX_IMAGE_CANNOT_OPEN;
    file = LayoutOf(in.get_header());
    return QRX_IMAGE_OK;
}

unsigned qrx_tgatool::save(const std::string& path, const qrx_image_RGBAn8& image) const {
    // The header holds 16-bit sizes: a larger image cannot be written faithfully.
    if (image.width > 0xFFFF || image.height > 0xFFFF || (image.pixel_count() > 0 && !image.pixels))
        return QRX_IMAGE_CANNOT_CREATE;
    const uint32_t flags = image.y_inverted ? qrx_tga::ALPHA : (qrx_tga::ALPHA | qrx_tga::TOP_LEFT);
    const qrx_tga::header requested(static_cast<uint16_t>(image.width),
                                    static_cast<uint16_t>(image.height), flags);
    qrx_tga::writer out;
    if (!out.open(path, requested)) return QRX_IMAGE_CANNOT_CREATE;
    std::vector<qrx_tga::bgra> row(image.width);
    for (unsigned y = 0; y < image.height; ++y) {
        const qrx_RGBAn8* in = image.pixels + size_t{y} * image.width;
        for (unsigned x = 0; x < image.width; ++x)
            row[x] = qrx_tga::bgra{in[x].b, in[x].g, in[x].r, in[x].a};
        if (!out.write(row.data(), image.width)) return QRX_IMAGE_CANNOT_WRITE;
    }
    return out.close() ? QRX_IMAGE_OK : QRX_IMAGE_CANNOT_WRITE;
}

unsigned qrx_tgatool::getSize(const std::string& path, int& width, int& height) const {
    qrx_tga::reader in;
    if (!in.open(path)) return QRX_IMAGE_CANNOT_OPEN;
    width = in.get_header().width;
    height = in.get_header().height;
    return QRX_IMAGE_OK;
}

bool qrx_tgatool::has_alpha_channel(const std::string& path) const {
    qrx_tga::reader in;
    return in.open(path) && (in.get_header().flags & qrx_tga::ALPHA);
}

}  // namespace QRX
