#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "image/tga/qrx_tga.h"

namespace QRX {
namespace qrx_tga {

namespace {

uint32_t Key(const bgra& p) {
    uint32_t key;
    std::memcpy(&key, &p, 4);
    return key;
}

constexpr unsigned kMaxPaletteEntries = 65535;

}  // namespace

bool writer::open(const std::string& path, const header& requested) {
    if (_file) return false;
    _width = requested.width;
    _height = requested.height;
    _flags = requested.flags;
    _id = requested.id.substr(0, 255);
    _palette.clear();
    _pixels.clear();
    if (_flags & COLOR_MAPPED) {
        try {
            _pixels.reserve(size_t{_width} * _height);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    if (!open_mode(path, qrx_path::write)) return false;
    // Every file starts as 32-bit uncompressed true colour.
    _header = header(_width, _height, (_flags & TOP_LEFT) | ALPHA, _id);
    if ((_flags & COLOR_MAPPED) || _header.write(_file)) return true;
    object::close();
    return false;
}

bool writer::write(const bgra* in, unsigned n) {
    if (!_file) return false;
    if (_flags & COLOR_MAPPED) {
        // Kept until close(), which knows the whole palette.
        try {
            _pixels.insert(_pixels.end(), in, in + n);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    return fwrite(in, sizeof(bgra), n, _file) == n;
}

bool writer::write(const bgr* in, unsigned n) {
    if (!_file) return false;
    std::vector<bgra> wide(n);
    for (unsigned i = 0; i < n; ++i)
        wide[i] = in[i];
    return write(wide.data(), n);
}

bool writer::close() {
    if (!_file) return false;
    const bool ok = !(_flags & COLOR_MAPPED) || convert_to_color_map();
    _pixels.clear();
    _pixels.shrink_to_fit();
    if (!ok) {
        object::close();
        return false;
    }
    return commit();
}

// Writes the pixels kept as 8- or 16-bit indices into a palette of their
// colours in order of first appearance.
bool writer::convert_to_color_map() {
    const size_t count = size_t{_width} * _height;
    if (_pixels.size() < count) return false;

    // The writer never run-length encodes.
    header mapped(_width, _height, _flags & ~RLE, _id);
    std::unordered_map<uint32_t, uint16_t> indices;
    for (size_t i = 0; i < count && mapped.palette.size() < kMaxPaletteEntries; ++i) {
        if (indices.emplace(Key(_pixels[i]), static_cast<uint16_t>(mapped.palette.size())).second)
            mapped.palette.push_back(_pixels[i]);
    }
    // Up to 256 colours take byte indices, which every reader knows; more
    // take 16-bit little-endian indices.
    const bool narrow = mapped.palette.size() <= 256;
    mapped.depth = narrow ? 8 : 16;
    bool ok = mapped.write(_file);
    std::vector<uint8_t> packed(size_t{_width} * (narrow ? 1 : 2));
    for (unsigned y = 0; ok && y < _height; ++y) {
        const bgra* row = _pixels.data() + size_t{y} * _width;
        for (unsigned x = 0; x < _width; ++x) {
            const auto found = indices.find(Key(row[x]));
            const unsigned index = found == indices.end() ? kMaxPaletteEntries : found->second;
            if (narrow) {
                packed[x] = static_cast<uint8_t>(index);
            } else {
                packed[2 * x] = static_cast<uint8_t>(index & 0xFF);
                packed[2 * x + 1] = static_cast<uint8_t>(index >> 8);
            }
        }
        ok = fwrite(packed.data(), 1, packed.size(), _file) == packed.size();
    }
    if (ok) _palette = mapped.palette;
    return ok;
}

}  // namespace qrx_tga
}  // namespace QRX
