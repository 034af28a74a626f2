#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "image/hdr/qrx_hdr.h"
#include "image/qrx_byte_source.h"

namespace QRX {
namespace qrx_hdr {

namespace {

// Decodes one plane of `width` bytes; false on a zero count, a packet longer
// than what is left of the plane, or a short read.
bool DecodePlane(qrx_byte_source& source, uint8_t* plane, unsigned width) {
    unsigned filled = 0;
    while (filled < width) {
        if (source.available() < 2 + 128) source.ensure(2 + 128);
        if (source.available() < 2) return false;
        // The (count, value) pair is taken before it is checked.
        const uint8_t* p = source.data();
        const unsigned count = p[0];
        if (count > 128) {
            const unsigned run = count - 128;
            source.consume(2);
            if (run > width - filled) return false;
            std::memset(plane + filled, p[1], run);
            filled += run;
        } else {
            if (count == 0 || count > width - filled) {
                source.consume(2);
                return false;
            }
            if (source.available() < 1 + count) {
                source.consume(source.available());  // the file ends inside the literal
                return false;
            }
            std::memcpy(plane + filled, p + 1, count);
            source.consume(1 + count);
            filled += count;
        }
    }
    return true;
}

// Whether a reader would take a scanline starting with this pixel for a
// run-length one.
bool LooksRunLength(const RGBE& first) {
    return first.r == 2 && first.g == 2 && (first.b & 0x80) == 0;
}

void Interleave(const uint8_t* planes, unsigned width, RGBE* out) {
    const uint8_t* r = planes;
    const uint8_t* g = planes + width;
    const uint8_t* b = planes + 2 * size_t{width};
    const uint8_t* e = planes + 3 * size_t{width};
    for (unsigned x = 0; x < width; ++x)
        out[x] = RGBE(r[x], g[x], b[x], e[x]);
}

}  // namespace

bool reader::open(const std::string& path) {
    if (valid()) return false;
    set_header(std::make_unique<qrx_hdr::header>());
    return open_mode(path, qrx_path::read);
}

bool reader::read(RGBE* out, uint64_t n) {
    if (!valid()) return false;
    return fread(out, sizeof(RGBE), n, _file) == n;
}

bool reader::read(qrx_RGBf* out, uint64_t n) {
    if (!valid()) return false;
    std::vector<RGBE> raw(n);
    const bool ok = read(raw.data(), n);
    for (uint64_t i = 0; i < n; ++i)
        rgbe2float(raw[i], out[i]);
    return ok;
}

bool reader::read(RGBE* out) {
    uint64_t stored = 0;
    return read_counted(out, stored);
}

bool reader::plausible_size() const {
    if (!valid()) return false;
    const uint64_t width = hdr_header()->width;
    const uint64_t height = hdr_header()->height;
    const uint64_t count = width * height;
    if (count > UINT32_MAX) return false;
    struct stat info;
    if (fstat(fileno(_file), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const int64_t remaining = info.st_size - _data_offset;
    const bool flat = width < 8 || width > 32767;
    const uint64_t needed = flat ? count * 4 : height * (4 + 4 * 2 * ((width + 126) / 127));
    return remaining >= 0 && needed <= static_cast<uint64_t>(remaining);
}

bool reader::read(qrx_RGBf* out) {
    if (!valid() || !plausible_size()) return false;
    const uint64_t count = uint64_t{hdr_header()->width} * hdr_header()->height;
    std::vector<RGBE> raw(count);
    const bool ok = read(raw.data());
    for (uint64_t i = 0; i < count; ++i)
        rgbe2float(raw[i], out[i]);
    return ok;
}

bool reader::read_counted(RGBE* out, uint64_t& stored) {
    return read_scanlines(
        [out](unsigned y, const RGBE* pixels, unsigned count, unsigned width) {
            std::memcpy(static_cast<void*>(out + uint64_t{y} * width), pixels,
                        size_t{count} * sizeof(RGBE));
            return true;
        },
        stored);
}

bool reader::read_scanlines(const Scanline& line, uint64_t& stored) {
    stored = 0;
    if (!valid()) return false;
    const unsigned width = hdr_header()->width;
    const unsigned height = hdr_header()->height;
    if (fseeko(_file, _data_offset, SEEK_SET) != 0) return false;
    qrx_byte_source source(_file);
    std::vector<RGBE> row(width);
    // Flat scanlines from `from` on, each handed as it is read.
    const auto flat = [&](unsigned from) {
        for (unsigned y = from; y < height; ++y) {
            size_t copied = 0;
            const bool ok = source.read(row.data(), size_t{width} * sizeof(RGBE), &copied);
            const unsigned count = static_cast<unsigned>(copied / sizeof(RGBE));
            if (count > 0 && !line(y, row.data(), count, width)) return false;
            stored += count;
            if (!ok) return false;
        }
        return true;
    };
    if (width < 8 || width > 32767) return flat(0);
    std::vector<uint8_t> planes(size_t{width} * 4);
    bool allLines = true;
    for (unsigned y = 0; y < height; ++y) {
        if (source.ensure(4) < 4) return false;
        const uint8_t* p = source.data();
        // Flat from here on: these four bytes are this scanline's first pixel.
        if (p[0] != 2 || p[1] != 2 || (p[2] & 0x80)) return flat(y);
        const unsigned lineWidth = (unsigned{p[2]} << 8) | p[3];
        source.consume(4);
        if (lineWidth != width) return false;
        bool whole = true;
        for (unsigned plane = 0; whole && plane < 4; ++plane)
            whole = DecodePlane(source, planes.data() + size_t{plane} * width, width);
        // A failed scanline still hands on what the planes hold.
        Interleave(planes.data(), width, row.data());
        if (!line(y, row.data(), width, width)) return false;
        stored += width;
        allLines = allLines && whole;
    }
    // Damage in any scanline is reported, not only in the last one.
    return allLines;
}

bool writer::open(const std::string& path, const qrx_hdr::header& requested) {
    if (valid()) return false;
    set_header(
        std::make_unique<qrx_hdr::header>(requested.width, requested.height, requested.reserved));
    return open_mode(path, qrx_path::write);
}

bool writer::write(const RGBE* in, uint64_t n) {
    if (!valid()) return false;
    return fwrite(in, sizeof(RGBE), n, _file) == n;
}

bool writer::write(const RGBE* in) {
    if (!valid()) return false;
    const auto* h = static_cast<const qrx_hdr::header*>(header());
    const unsigned width = h->width;
    const unsigned height = h->height;
    // A reader takes a scanline that starts with the bytes 2, 2 and a byte
    // below 128 for a run-length one: such scanlines are written run-length,
    // until one whose first pixel is not read so; the rest stays flat.
    unsigned y = 0;
    if (width >= 8 && width <= 32767) {
        while (y < height && LooksRunLength(in[uint64_t{y} * width])) {
            if (!write_run_length(in + uint64_t{y} * width, width)) return false;
            ++y;
        }
    }
    return write(in + uint64_t{y} * width, uint64_t{width} * (height - y));
}

bool writer::write_run_length(const RGBE* row, unsigned width) {
    std::vector<uint8_t> coded;
    coded.reserve(size_t{width} * 5 + 4);
    coded.insert(coded.end(),
                 {2, 2, static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width & 0xFF)});
    // Each plane as literals of at most 128 bytes.
    for (unsigned plane = 0; plane < 4; ++plane) {
        for (unsigned x = 0; x < width;) {
            const unsigned count = std::min(width - x, 128u);
            coded.push_back(static_cast<uint8_t>(count));
            for (unsigned i = 0; i < count; ++i) {
                const RGBE& p = row[x + i];
                coded.push_back(plane == 0 ? p.r : plane == 1 ? p.g : plane == 2 ? p.b : p.a);
            }
            x += count;
        }
    }
    return fwrite(coded.data(), 1, coded.size(), _file) == coded.size();
}

bool writer::write(const qrx_RGBf* in, uint64_t n) {
    if (!valid()) return false;
    constexpr uint64_t kChunk = 4096;
    RGBE buffer[kChunk];
    for (uint64_t done = 0; done < n;) {
        const uint64_t part = n - done < kChunk ? n - done : kChunk;
        for (uint64_t i = 0; i < part; ++i)
            float2rgbe(in[done + i], buffer[i]);
        if (!write(buffer, part)) return false;
        done += part;
    }
    return true;
}

bool writer::write(const qrx_RGBf* in) {
    if (!valid()) return false;
    const auto* h = static_cast<const qrx_hdr::header*>(header());
    return write(in, uint64_t{h->width} * h->height);
}

bool writer::finish() {
    if (!_file) return false;
    return commit();
}

}  // namespace qrx_hdr
}  // namespace QRX
