#include <cstring>
#include <memory>
#include <stdexcept>

#include "image/psd/qrx_psd.h"
#include "image/qrx_compression.h"
#include "image/tga/qrx_tga.h"
#include "image/tga/qrx_tga_decode.h"

namespace QRX {
namespace qrx_psd {

namespace {

const char* const kBlendKeys[BLEND_MODE_COUNT] = {
    "pass", "norm", "diss", "dark", "mul ", "idiv", "lbrn", "dkCl", "lite", "scrn",
    "div ", "lddg", "lgCl", "over", "sLit", "hLit", "vLit", "lLit", "pLit", "hMix",
    "diff", "smud", "fsub", "fdiv", "hue ", "sat ", "colr", "lum "};

// Channel ids of a layer record in the order written: the alpha plane as the
// transparency channel (-1), then red, green, blue.
constexpr uint16_t kChannelIds[4] = {0xFFFF, 0, 1, 2};
// The image channels those planes come from.
constexpr unsigned kLayerPlanes[4] = {3, 0, 1, 2};
constexpr int64_t kLargestSection = 2147483647;

}  // namespace

const char* blend_key(BLEND_MODE mode) {
    return mode < BLEND_MODE_COUNT ? kBlendKeys[mode] : kBlendKeys[BLEND_NORMAL];
}

writer::writer() {
    _paths.reserve(15);
    _modes.reserve(15);
    _opacities.reserve(15);
}

bool writer::add(const std::string& tga_path, BLEND_MODE mode, uint8_t opacity) {
    if (_paths.size() >= 32767) return false;  // the layer count is a signed 16-bit number
    _paths.push_back(tga_path);
    _images.push_back(nullptr);
    _modes.push_back(mode);
    _opacities.push_back(opacity);
    return true;
}

bool writer::add(const qrx_image_RGBAn8& image, const std::string& name, BLEND_MODE mode,
                 uint8_t opacity) {
    if (!add(name, mode, opacity)) return false;
    _images.back() = &image;
    return true;
}

bool writer::write16(uint16_t value) {
    const uint8_t raw[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return _file && fwrite(raw, 1, 2, _file) == 2;
}

bool writer::write32(uint32_t value) {
    return write16(static_cast<uint16_t>(value >> 16)) && write16(static_cast<uint16_t>(value));
}

int64_t writer::skip_bytes(int64_t count) {
    if (!_file) return -1;
    const off_t before = ftello(_file);
    if (before < 0) return -1;
    // Seeking past the end leaves a gap that a later write fills with zeros.
    if (fseeko(_file, before + static_cast<off_t>(count), SEEK_SET) != 0) return -1;
    return before;
}

int64_t writer::write_packbits(const uint8_t* data, size_t length) {
    _coded.clear();
    qrx_compression::packbits(_coded, data, length);
    if (!_file || fwrite(_coded.data(), 1, _coded.size(), _file) != _coded.size()) return -1;
    return static_cast<int64_t>(_coded.size());
}

bool writer::patch32(int64_t position, uint32_t value) {
    const off_t back = ftello(_file);
    return back >= 0 && fseeko(_file, static_cast<off_t>(position), SEEK_SET) == 0 &&
           write32(value) && fseeko(_file, back, SEEK_SET) == 0;
}

void writer::check_size(int64_t position) const {
    if (position - 38 > kLargestSection) throw std::runtime_error("PSD file too big");
}

bool writer::write_info(layer_info& layer, size_t index) {
    bool ok =
        write32(0) && write32(0) && write32(layer.height) && write32(layer.width) && write16(4);
    layer.record = ftello(_file);
    const uint64_t rawLength = uint64_t{layer.width} * layer.height + 2;
    for (uint16_t id : kChannelIds)
        ok = ok && write16(id) && write32(static_cast<uint32_t>(rawLength));
    const uint8_t flags[4] = {_opacities[index], 0, 0, 0};  // opacity, clipping, flags, filler
    ok = ok && fwrite("8BIM", 1, 4, _file) == 4 &&
         fwrite(blend_key(_modes[index]), 1, 4, _file) == 4 && fwrite(flags, 1, 4, _file) == 4;
    // The name as a Pascal string padded to a multiple of four bytes.
    const size_t padded = (1 + layer.name.size() + 3) / 4 * 4;
    ok = ok && write32(static_cast<uint32_t>(padded + 8)) && write32(0) && write32(0);
    std::string name(padded, '\0');
    name[0] = static_cast<char>(layer.name.size());
    std::memcpy(name.data() + 1, layer.name.data(), layer.name.size());
    return ok && fwrite(name.data(), 1, name.size(), _file) == name.size();
}

int64_t writer::write_plane(const qrx_image_RGBAn8& image, unsigned channel, uint16_t* table) {
    _row.resize(image.width);
    int64_t total = 0;
    for (unsigned y = 0; y < image.height; ++y) {
        const qrx_RGBAn8* in = image.pixels + size_t{y} * image.width;
        const auto* bytes = reinterpret_cast<const uint8_t*>(in);
        for (unsigned x = 0; x < image.width; ++x)
            _row[x] = bytes[size_t{x} * 4 + channel];
        if (compression == 1) {
            const int64_t coded = write_packbits(_row.data(), _row.size());
            // A row count is 16 bits: a longer coded row cannot be described.
            if (coded < 0 || coded > 0xFFFF) return -1;
            table[y] = static_cast<uint16_t>(coded);
            total += coded;
        } else {
            if (fwrite(_row.data(), 1, _row.size(), _file) != _row.size()) return -1;
            total += static_cast<int64_t>(_row.size());
        }
    }
    return total;
}

bool writer::write_layer(const layer_info& layer, const qrx_image_RGBAn8& image) {
    std::vector<uint16_t> table(compression == 1 ? image.height : 0);
    for (unsigned k = 0; k < 4; ++k) {
        if (!write16(static_cast<uint16_t>(compression))) return false;
        const int64_t tableAt = compression == 1 ? skip_bytes(int64_t{image.height} * 2) : 0;
        if (tableAt < 0) return false;
        const int64_t bytes = write_plane(image, kLayerPlanes[k], table.data());
        if (bytes < 0) return false;
        uint64_t length = uint64_t(bytes) + 2;
        if (compression == 1) {
            const off_t end = ftello(_file);
            if (end < 0 || fseeko(_file, static_cast<off_t>(tableAt), SEEK_SET) != 0) return false;
            for (uint16_t count : table)
                if (!write16(count)) return false;
            if (fseeko(_file, end, SEEK_SET) != 0) return false;
            length += uint64_t{image.height} * 2;
            if (!patch32(layer.record + k * 6 + 2, static_cast<uint32_t>(length))) return false;
        }
        check_size(ftello(_file));
    }
    return true;
}

bool writer::write_merged(const qrx_image_RGBAn8& image) {
    if (!write16(static_cast<uint16_t>(compression))) return false;
    std::vector<uint16_t> table(compression == 1 ? size_t{image.height} * 4 : 0);
    const int64_t tableAt = compression == 1 ? skip_bytes(int64_t{image.height} * 8) : 0;
    if (tableAt < 0) return false;
    for (unsigned channel = 0; channel < 4; ++channel)
        if (write_plane(image, channel,
                        table.data() + (compression == 1 ? size_t{channel} * image.height : 0)) < 0)
            return false;
    if (compression != 1) return true;
    const off_t end = ftello(_file);
    if (end < 0 || fseeko(_file, static_cast<off_t>(tableAt), SEEK_SET) != 0) return false;
    for (uint16_t count : table)
        if (!write16(count)) return false;
    return fseeko(_file, end, SEEK_SET) == 0;
}

bool writer::write(const std::string& path) {
    if (_paths.empty() || valid()) return false;
    std::vector<layer_info> layers(_paths.size());
    unsigned width = 0;
    unsigned height = 0;
    for (size_t i = 0; i < _paths.size(); ++i) {
        if (const qrx_image_RGBAn8* held = _images[i]) {
            if (!held->pixels && held->pixel_count() > 0) return false;
            layers[i].width = held->width;
            layers[i].height = held->height;
            layers[i].name = _paths[i];
            if (layers[i].name.size() > 255) return false;
            width = std::max(width, layers[i].width);
            height = std::max(height, layers[i].height);
            continue;
        }
        qrx_tga::reader in;
        if (!in.open(_paths[i])) return false;
        const qrx_tga::header& h = in.get_header();
        layers[i].width = h.width;
        layers[i].height = h.height;
        layers[i].name = h.id.empty() ? qrx_path(_paths[i]).get_name() : h.id;
        // A Pascal string holds at most 255 bytes.
        if (layers[i].name.size() > 255) return false;
        width = std::max(width, layers[i].width);
        height = std::max(height, layers[i].height);
    }
    // The merged picture has the canvas size: every layer must have it too.
    for (const auto& layer : layers)
        if (layer.width != width || layer.height != height) return false;

    set_header(std::make_unique<qrx_psd::header>(width, height));
    if (!open_mode(path, qrx_path::write)) return false;
    // Offsets 34 to 41 take the section lengths once they are known.
    bool ok = skip_bytes(8) == 34 && write16(static_cast<uint16_t>(layers.size()));
    for (size_t i = layers.size(); ok && i-- > 0;)
        ok = write_info(layers[i], i);
    qrx_image_RGBAn8 loaded;
    const qrx_image_RGBAn8* image = nullptr;
    for (size_t i = layers.size(); ok && i-- > 0;) {
        image = _images[i];
        if (!image) {
            ok = qrx_tga::detail::load(_paths[i], loaded, nullptr) == QRX_IMAGE_OK;
            image = &loaded;
        }
        ok = ok && image->width == layers[i].width && image->height == layers[i].height &&
             write_layer(layers[i], *image);
    }
    if (ok) {
        const off_t end = ftello(_file);
        ok = end >= 0;
        if (ok) {
            check_size(end);
            ok = patch32(34, static_cast<uint32_t>(end - 38)) &&
                 patch32(38, static_cast<uint32_t>(end - 42));
        }
    }
    // `image` is the first added layer, read last.
    ok = ok && image && write_merged(*image);
    ok = ok && commit();
    close();
    return ok;
}

}  // namespace qrx_psd
}  // namespace QRX
