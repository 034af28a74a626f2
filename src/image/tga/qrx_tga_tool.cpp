#include <algorithm>
#include <cmath>
#include <vector>

#include "image/tga/qrx_tga.h"
#include "image/tga/qrx_tga_decode.h"

namespace QRX {
namespace qrx_tga {

namespace {

// Header and top-down RGBA pixels of a TGA file.
bool ReadPicture(const std::string& path, header& h, qrx_image_RGBAn8& image) {
    reader in;
    if (!in.open(path)) return false;
    h = in.get_header();
    in.close();
    return detail::load(path, image, nullptr) == QRX_IMAGE_OK;
}

// Writes `image` through the writer with the given header; the writer puts
// the new file in place of `target` only when it is complete.
bool WritePicture(const std::string& target, const header& h, const qrx_image_RGBAn8& image) {
    writer out;
    bool ok = out.open(target, h);
    const bool topDown = h.flags & TOP_LEFT;
    std::vector<bgra> row(image.width);
    for (unsigned i = 0; ok && i < image.height; ++i) {
        const unsigned y = topDown ? i : image.height - 1 - i;
        const qrx_RGBAn8* in = image.pixels + size_t{y} * image.width;
        for (unsigned x = 0; x < image.width; ++x)
            row[x] = bgra{in[x].b, in[x].g, in[x].r, in[x].a};
        ok = out.write(row.data(), image.width);
    }
    return ok && out.close();
}

}  // namespace

bool tool::convert(uint32_t flags) {
    reader probe;
    if (!probe.open(_path) || (probe.get_header().flags & flags) == flags) return false;
    probe.close();
    header h;
    qrx_image_RGBAn8 image;
    if (!ReadPicture(_path, h, image)) return false;
    return WritePicture(_path, header(h.width, h.height, flags, h.id), image);
}

bool tool::merge(const std::string& under) {
    header own;
    header other;
    qrx_image_RGBAn8 top;
    qrx_image_RGBAn8 bottom;
    if (!ReadPicture(_path, own, top) || !ReadPicture(under, other, bottom)) return false;
    const unsigned width = std::min(top.width, bottom.width);
    const unsigned height = std::min(top.height, bottom.height);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            qrx_RGBAn8& p = top.at(x, y);
            const qrx_RGBAn8& q = bottom.at(x, y);
            const float a = p.a * 0.003921569f;
            const auto blend = [a](unsigned char mine, unsigned char theirs) {
                const float v = mine * a + theirs * (1.0f - a);
                return static_cast<unsigned char>(v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v));
            };
            p = qrx_RGBAn8(blend(p.r, q.r), blend(p.g, q.g), blend(p.b, q.b), 255);
        }
    }
    return WritePicture(_path, header(own.width, own.height, own.flags, own.id), top);
}

bool tool::random() {
    reader in;
    if (!in.open(_path) || !(in.get_header().flags & COLOR_MAPPED)) return false;
    header h = in.get_header();
    for (size_t i = 0; i < h.palette.size(); ++i) {
        const double wave = std::fabs(std::sin(static_cast<double>(i) + 7.0));
        const unsigned v = static_cast<unsigned>(wave * 16777215.0) % 16777215u;
        h.palette[i] = bgra{static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF),
                            static_cast<uint8_t>((v >> 16) & 0xFF), 255};
    }
    Korvel::AtomicFile replacement(_path);
    FILE* out = replacement.open() ? replacement.stream() : nullptr;
    if (!out) return false;
    // The index data follow the palette unchanged.
    bool ok = h.write(out) && fseeko(in.file(), static_cast<off_t>(h.pixel_offset), SEEK_SET) == 0;
    std::vector<char> buffer(size_t{1} << 16);
    while (ok) {
        const size_t got = fread(buffer.data(), 1, buffer.size(), in.file());
        if (got == 0) break;
        ok = fwrite(buffer.data(), 1, got, out) == got;
    }
    ok = ok && !ferror(in.file());
    in.close();
    return ok && replacement.commit();
}

bool tool::resize(const std::string& target, unsigned width, unsigned height) {
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF) return false;
    header h;
    qrx_image_RGBAn8 source;
    if (!ReadPicture(_path, h, source) || source.pixel_count() == 0) return false;
    qrx_image_RGBAn8 sized(width, height);
    if (!sized.pixels) return false;
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const float fx = static_cast<float>(x) * static_cast<float>(source.width) / width;
            const float fy = static_cast<float>(y) * static_cast<float>(source.height) / height;
            source.pixel(fx, fy, sized.at(x, y), true);
        }
    }
    return WritePicture(target, header(width, height, h.flags, h.id), sized);
}

}  // namespace qrx_tga
}  // namespace QRX
