#include "image/tga/qrx_tgatool.h"

#include <vector>

#include "image/tga/qrx_tga.h"
#include "image/tga/qrx_tga_decode.h"

namespace QRX {

unsigned qrx_tgatool::load(const std::string& path, qrx_image_RGBAn8& image) const {
    return qrx_tga::detail::load(path, image, log);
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
