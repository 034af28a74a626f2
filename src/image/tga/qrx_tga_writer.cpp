#include <cstring>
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
    if (!open_mode(path, qrx_path::write)) return false;
    _width = requested.width;
    _height = requested.height;
    _flags = requested.flags;
    _id = requested.id.substr(0, 255);
    _palette.clear();
    // Every file starts as 32-bit uncompressed true colour.
    _header = header(_width, _height, (_flags & TOP_LEFT) | ALPHA, _id);
    if (_header.write(_file)) return true;
    object::close();
    return false;
}

bool writer::write(const bgra* in, unsigned n) {
    if (!_file) return false;
    if (_header.flags & ALPHA) return fwrite(in, sizeof(bgra), n, _file) == n;
    std::vector<bgr> narrow(n);
    for (unsigned i = 0; i < n; ++i)
        narrow[i] = in[i];
    return fwrite(narrow.data(), sizeof(bgr), n, _file) == n;
}

bool writer::write(const bgr* in, unsigned n) {
    if (!_file) return false;
    if (!(_header.flags & ALPHA)) return fwrite(in, sizeof(bgr), n, _file) == n;
    std::vector<bgra> wide(n);
    for (unsigned i = 0; i < n; ++i)
        wide[i] = in[i];
    return fwrite(wide.data(), sizeof(bgra), n, _file) == n;
}

bool writer::close() {
    if (!_file) return false;
    const bool flushed = fclose(_file) == 0;
    _file = nullptr;
    _header.flags = NO_HEADER;
    if (!flushed) return false;
    if (!(_flags & COLOR_MAPPED)) return true;
    return convert_to_color_map();
}

// Rewrites the true-colour file just written as 16-bit indices into a palette
// of its colours in order of first appearance.
bool writer::convert_to_color_map() {
    reader in;
    if (!in.open(_path)) return false;
    const std::string temporary = qrx_tmpfile::tmpname(qrx_path(_path).get_path());
    FILE* out = qrx_path(temporary).open(qrx_path::write);
    if (!out) return false;

    // The writer never run-length encodes.
    header mapped(_width, _height, _flags & ~RLE, _id);
    std::unordered_map<uint32_t, uint16_t> indices;
    std::vector<bgra> row(_width);
    bool ok = true;
    for (unsigned y = 0; ok && y < _height; ++y) {
        ok = in.read(row.data(), _width);
        for (unsigned x = 0; ok && x < _width; ++x) {
            if (mapped.palette.size() >= kMaxPaletteEntries) break;
            if (indices.emplace(Key(row[x]), static_cast<uint16_t>(mapped.palette.size())).second)
                mapped.palette.push_back(row[x]);
        }
    }
    // Up to 256 colours take byte indices, which every reader knows; more
    // take 16-bit little-endian indices.
    const bool narrow = mapped.palette.size() <= 256;
    mapped.depth = narrow ? 8 : 16;
    ok = ok && mapped.write(out) && in.seek(0);
    std::vector<uint8_t> packed(size_t{_width} * (narrow ? 1 : 2));
    for (unsigned y = 0; ok && y < _height; ++y) {
        ok = in.read(row.data(), _width);
        for (unsigned x = 0; ok && x < _width; ++x) {
            const auto found = indices.find(Key(row[x]));
            const unsigned index = found == indices.end() ? kMaxPaletteEntries : found->second;
            if (narrow) {
                packed[x] = static_cast<uint8_t>(index);
            } else {
                packed[2 * x] = static_cast<uint8_t>(index & 0xFF);
                packed[2 * x + 1] = static_cast<uint8_t>(index >> 8);
            }
        }
        ok = ok && fwrite(packed.data(), 1, packed.size(), out) == packed.size();
    }
    ok = (fclose(out) == 0) && ok;
    in.close();
    if (!ok) {
        qrx_path(temporary).remove();
        return false;
    }
    _palette = mapped.palette;
    // Renaming replaces the true-colour file in one step.
    return qrx_path(temporary).rename(_path);
}

}  // namespace qrx_tga
}  // namespace QRX
