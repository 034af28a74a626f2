#include <cstring>

#include "image/tga/qrx_tga.h"

namespace QRX {
namespace qrx_tga {

namespace {

unsigned Le16(const uint8_t* p) {
    return p[0] | (p[1] << 8);
}

void PutLe16(uint8_t* p, unsigned v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

// Palette entry of `bits` bits as BGRA.
bgra Entry(const uint8_t* p, unsigned bits) {
    bgra out{};
    switch (bits) {
        case 32:
            out = bgra{p[0], p[1], p[2], p[3]};
            break;
        case 24:
            out = bgr{p[0], p[1], p[2]};
            break;
        case 15:
        case 16:
            out = bgr16{p[0], p[1]};
            break;
        default:
            out = gray8{p[0]};
            break;
    }
    return out;
}

}  // namespace

header::header(uint16_t w, uint16_t h, uint32_t format, const std::string& identification)
    : width(w), height(h), flags(format), id(identification.substr(0, 255)) {}

bool header::get_color(unsigned index, bgra& out) const {
    if (index >= palette.size()) return false;
    out = palette[index];
    return true;
}

unsigned header::entry_bytes() const {
    if (flags & PALETTE_8) return 1;
    if (flags & PALETTE_16) return 2;
    if (flags & ALPHA) return 4;
    return 3;
}

unsigned header::pixel_bytes() const {
    if (flags & COLOR_MAPPED) return (flags & DEPTH_8) ? 1 : 2;
    if (flags & DEPTH_8) return 1;
    if (flags & DEPTH_16) return 2;
    if (flags & DEPTH_24) return 3;
    if (flags & DEPTH_32) return 4;
    return entry_bytes();
}

bool header::read(FILE* file) {
    palette.clear();
    id.clear();
    flags = NO_HEADER;
    uint8_t raw[18];
    if (!file || fseeko(file, 0, SEEK_SET) != 0 || fread(raw, 1, sizeof raw, file) != sizeof raw)
        return false;
    const unsigned type = raw[2];
    if (type != 0 && type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11)
        return false;
    const bool mapped = type == 1 || type == 9;
    const unsigned mapType = raw[1];
    const unsigned mapLength = Le16(raw + 5);
    const unsigned entryBits = raw[7];

    uint32_t format = 0;
    if (mapped) format |= COLOR_MAPPED;
    if (type >= 9) format |= RLE;
    if (raw[17] & 0x20) format |= TOP_LEFT;
    if (raw[17] & 0x10) format |= RIGHT_LEFT;
    switch (entryBits) {
        case 8:
            format |= PALETTE_8;
            break;
        case 15:
        case 16:
            format |= PALETTE_16;
            break;
        case 24:
            format |= PALETTE_24;
            break;
        case 32:
            format |= PALETTE_32;
            break;
        default:
            break;
    }
    switch (raw[16]) {
        case 8:
            format |= DEPTH_8;
            break;
        case 16:
            format |= DEPTH_16;
            break;
        case 24:
            format |= DEPTH_24;
            break;
        case 32:
            format |= DEPTH_32;
            break;
        default:
            break;
    }
    if (mapped ? entryBits == 32 : raw[16] == 32) format |= ALPHA;

    std::string identification(raw[0], '\0');
    if (raw[0] > 0 && fread(identification.data(), 1, raw[0], file) != raw[0]) return false;

    std::vector<bgra> colors;
    if (mapped) {
        if (entryBits != 8 && entryBits != 15 && entryBits != 16 && entryBits != 24 &&
            entryBits != 32)
            return false;
        const unsigned bytes = (entryBits + 7) / 8;
        std::vector<uint8_t> table(size_t{mapLength} * bytes);
        if (!table.empty() && fread(table.data(), 1, table.size(), file) != table.size())
            return false;
        colors.resize(mapLength);
        for (unsigned i = 0; i < mapLength; ++i)
            colors[i] = Entry(table.data() + size_t{i} * bytes, entryBits);
    } else if (mapType == 1 && mapLength > 0) {
        // A colour map in a true-colour or grey file: not used, skipped.
        const long bytes = static_cast<long>(mapLength) * ((entryBits + 7) / 8);
        if (fseeko(file, bytes, SEEK_CUR) != 0) return false;
    }
    const off_t position = ftello(file);
    if (position < 0) return false;

    width = static_cast<uint16_t>(Le16(raw + 12));
    height = static_cast<uint16_t>(Le16(raw + 14));
    image_type = static_cast<uint8_t>(type);
    depth = raw[16];
    grey = type == 3 || type == 11;
    id = std::move(identification);
    palette = std::move(colors);
    pixel_offset = static_cast<uint64_t>(position);
    flags = format;
    return true;
}

bool header::write(FILE* file) const {
    const bool mapped = flags & COLOR_MAPPED;
    const bool wide = flags & ALPHA;
    const size_t count = mapped ? palette.size() : 0;
    if (!file || count > 0xFFFF || id.size() > 255) return false;
    uint8_t raw[18] = {};
    raw[0] = static_cast<uint8_t>(id.size());
    raw[1] = mapped ? 1 : 0;
    raw[2] = static_cast<uint8_t>((mapped ? 1 : 2) + ((flags & RLE) ? 8 : 0));
    PutLe16(raw + 5, static_cast<unsigned>(count));
    // A colour map of 3-byte entries is declared as such, so the file stays readable.
    raw[7] = (mapped && count > 0 && !wide) ? 24 : 32;
    PutLe16(raw + 12, width);
    PutLe16(raw + 14, height);
    // Colour-mapped files keep 8-bit indices when read so; new ones use 16.
    raw[16] = mapped ? (depth == 8 ? 8 : 16) : (wide ? 32 : 24);
    raw[17] = (flags & TOP_LEFT) ? 0x20 : 0;
    if (fseeko(file, 0, SEEK_SET) != 0 || fwrite(raw, 1, sizeof raw, file) != sizeof raw)
        return false;
    if (!id.empty() && fwrite(id.data(), 1, id.size(), file) != id.size()) return false;
    if (count == 0) return true;
    const unsigned bytes = wide ? 4 : 3;
    std::vector<uint8_t> table(count * bytes);
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = table.data() + i * bytes;
        p[0] = palette[i].b;
        p[1] = palette[i].g;
        p[2] = palette[i].r;
        if (wide) p[3] = palette[i].a;
    }
    return fwrite(table.data(), 1, table.size(), file) == table.size();
}

}  // namespace qrx_tga
}  // namespace QRX
