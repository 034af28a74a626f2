#include "image/tga/qrx_tga_decode.h"

#include "image/qrx_pixel_limit.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace QRX {
namespace qrx_tga {
namespace detail {

namespace {

inline uint32_t Pack(uint8_t b, uint8_t g, uint8_t r, uint8_t a, bool rgba) {
    const uint8_t bytes[4] = {rgba ? r : b, g, rgba ? b : r, a};
    uint32_t word;
    std::memcpy(&word, bytes, 4);
    return word;
}

template <kind K, bool RGBA>
inline uint32_t One(const uint8_t* p, const palette_lut* lut, bool& known) {
    known = true;
    if constexpr (K == kind::index8 || K == kind::index16) {
        const unsigned index = K == kind::index8 ? p[0] : (p[0] | (p[1] << 8));
        known = index < lut->count;
        return known ? lut->entries[index] : 0;
    } else if constexpr (K == kind::bgra32) {
        return Pack(p[0], p[1], p[2], p[3], RGBA);
    } else if constexpr (K == kind::bgr24) {
        return Pack(p[0], p[1], p[2], 255, RGBA);
    } else if constexpr (K == kind::bgr16) {
        const bgr16 v{p[0], p[1]};
        return Pack(v.b(), v.g(), v.r(), v.a(), RGBA);
    } else if constexpr (K == kind::gray8) {
        return Pack(p[0], p[0], p[0], 255, RGBA);
    } else {
        return Pack(p[0], p[0], p[0], p[1], RGBA);
    }
}

template <kind K>
constexpr unsigned Bytes() {
    switch (K) {
        case kind::index8:
        case kind::gray8:
            return 1;
        case kind::index16:
        case kind::bgr16:
        case kind::gray_alpha16:
            return 2;
        case kind::bgr24:
            return 3;
        case kind::bgra32:
            return 4;
        default:
            return 0;
    }
}

template <kind K, bool RGBA>
void ConvertRun(const palette_lut* lut, const uint8_t* src, uint8_t* dst, size_t n, bool keep) {
    constexpr unsigned bytes = Bytes<K>();
    if constexpr (K == kind::bgra32) {
        if constexpr (!RGBA) {
            if (src != dst) std::memcpy(dst, src, n * 4);
        } else {
            // Swap the first and third byte of every pixel.
            for (size_t i = 0; i < n; ++i) {
                uint32_t v;
                std::memcpy(&v, src + i * 4, 4);
                v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
                std::memcpy(dst + i * 4, &v, 4);
            }
        }
    } else {
        for (size_t i = 0; i < n; ++i) {
            bool known;
            const uint32_t v = One<K, RGBA>(src + i * bytes, lut, known);
            if (known || !keep) std::memcpy(dst + i * 4, &v, 4);
        }
    }
}

// `keep`: a colour index outside the palette leaves its output pixel alone;
// otherwise it gives (0, 0, 0, 0).
template <bool RGBA>
void ConvertAny(kind k, const palette_lut* lut, const uint8_t* src, uint8_t* dst, size_t n,
                bool keep) {
    switch (k) {
        case kind::index8:
            ConvertRun<kind::index8, RGBA>(lut, src, dst, n, keep);
            break;
        case kind::index16:
            ConvertRun<kind::index16, RGBA>(lut, src, dst, n, keep);
            break;
        case kind::bgra32:
            ConvertRun<kind::bgra32, RGBA>(lut, src, dst, n, keep);
            break;
        case kind::bgr24:
            ConvertRun<kind::bgr24, RGBA>(lut, src, dst, n, keep);
            break;
        case kind::bgr16:
            ConvertRun<kind::bgr16, RGBA>(lut, src, dst, n, keep);
            break;
        case kind::gray8:
            ConvertRun<kind::gray8, RGBA>(lut, src, dst, n, keep);
            break;
        case kind::gray_alpha16:
            ConvertRun<kind::gray_alpha16, RGBA>(lut, src, dst, n, keep);
            break;
        default:
            break;
    }
}

inline void Fill(uint8_t* target, unsigned n, uint32_t value) {
    for (unsigned i = 0; i < n; ++i)
        std::memcpy(target + size_t{i} * 4, &value, 4);
}

// Writes run-length packets into the rows of the picture.
template <kind K, bool RGBA>
bool DecodeRle(qrx_byte_source& source, const palette_lut* lut, unsigned width, unsigned height,
               uint8_t* base, bool flip, uint64_t& stored) {
    constexpr unsigned bytes = Bytes<K>();
    const uint64_t total = uint64_t{width} * height;
    const size_t rowBytes = size_t{width} * 4;
    const auto rowAt = [&](unsigned row) {
        return base + (flip ? height - 1 - row : row) * rowBytes;
    };
    unsigned row = 0;
    unsigned column = 0;
    uint8_t* out = total ? rowAt(0) : nullptr;
    uint64_t done = 0;
    const auto advance = [&](unsigned n) {
        column += n;
        done += n;
        if (column == width && done < total) {
            column = 0;
            out = rowAt(++row);
        }
    };
    bool ok = true;
    while (done < total) {
        if (source.available() < 1 + 128 * bytes) source.ensure(1 + 128 * bytes);
        if (source.available() < 1 + bytes) {
            ok = false;
            break;
        }
        const uint8_t* p = source.data();
        const unsigned head = p[0];
        unsigned count = (head & 0x7F) + 1;
        if (count > total - done) {
            count = static_cast<unsigned>(total - done);
            ok = false;
        }
        if (head & 0x80) {
            bool known;
            const uint32_t value = One<K, RGBA>(p + 1, lut, known);
            source.consume(1 + bytes);
            while (count > 0) {
                const unsigned part = std::min(count, width - column);
                Fill(out + size_t{column} * 4, part, value);
                advance(part);
                count -= part;
            }
        } else {
            const unsigned packet = (head & 0x7F) + 1;
            if (source.available() < 1 + size_t{packet} * bytes) {
                ok = false;
                break;
            }
            const uint8_t* from = p + 1;
            source.consume(1 + size_t{packet} * bytes);
            while (count > 0) {
                const unsigned part = std::min(count, width - column);
                uint8_t* target = out + size_t{column} * 4;
                for (unsigned i = 0; i < part; ++i) {
                    bool known;
                    const uint32_t value = One<K, RGBA>(from + size_t{i} * bytes, lut, known);
                    std::memcpy(target + size_t{i} * 4, &value, 4);
                }
                from += size_t{part} * bytes;
                advance(part);
                count -= part;
            }
        }
        if (!ok) break;
    }
    stored = done;
    return ok && done == total;
}

template <bool RGBA>
bool DecodeAny(qrx_byte_source& source, kind k, const palette_lut* lut, unsigned width,
               unsigned height, uint8_t* base, bool flip, uint64_t& stored) {
    switch (k) {
        case kind::index8:
            return DecodeRle<kind::index8, RGBA>(source, lut, width, height, base, flip, stored);
        case kind::index16:
            return DecodeRle<kind::index16, RGBA>(source, lut, width, height, base, flip, stored);
        case kind::bgra32:
            return DecodeRle<kind::bgra32, RGBA>(source, lut, width, height, base, flip, stored);
        case kind::bgr24:
            return DecodeRle<kind::bgr24, RGBA>(source, lut, width, height, base, flip, stored);
        case kind::bgr16:
            return DecodeRle<kind::bgr16, RGBA>(source, lut, width, height, base, flip, stored);
        case kind::gray8:
            return DecodeRle<kind::gray8, RGBA>(source, lut, width, height, base, flip, stored);
        case kind::gray_alpha16:
            return DecodeRle<kind::gray_alpha16, RGBA>(source, lut, width, height, base, flip,
                                                       stored);
        default:
            stored = 0;
            return false;
    }
}

// Reads the raw rows of the picture into `base` as RGBA, flipping when asked;
// `stored` receives the number of whole rows, in file order, stored.
bool ReadRaw(FILE* file, kind k, const palette_lut* lut, unsigned width, unsigned height,
             uint8_t* base, bool flip, uint64_t& stored) {
    stored = 0;
    const unsigned bytes = kind_bytes(k);
    const size_t rowIn = size_t{width} * bytes;
    const size_t rowOut = size_t{width} * 4;
    if (rowIn == 0 || height == 0) return true;
    // Rows pass a chunk buffer that stays in cache; each image row is written once.
    const size_t rowsPerChunk = std::max<size_t>(1, (size_t{1} << 18) / rowIn);
    std::vector<uint8_t> chunk(std::min<size_t>(rowsPerChunk, height) * rowIn);
    for (unsigned row = 0; row < height;) {
        const unsigned rows = static_cast<unsigned>(std::min<size_t>(rowsPerChunk, height - row));
        uint8_t* in = chunk.data();
        const size_t got = fread(in, 1, rows * rowIn, file);
        const unsigned whole = static_cast<unsigned>(got / rowIn);
        for (unsigned i = 0; i < whole; ++i) {
            const unsigned fileRow = row + i;
            uint8_t* target = base + size_t{flip ? height - 1 - fileRow : fileRow} * rowOut;
            // The image was not cleared: indices outside the palette give (0, 0, 0, 0).
            ConvertAny<true>(k, lut, in + i * rowIn, target, width, false);
        }
        row += whole;
        stored = uint64_t{row} * width;
        if (whole < rows) return false;
    }
    return true;
}

// Leaves a failed load as the row-by-row reader would: pixels not stored are
// zero, the rest in BGRA order, rows in file order.
void FinishFailed(qrx_image_RGBAn8& image, uint64_t stored, bool flip) {
    const unsigned width = image.width;
    const unsigned height = image.height;
    for (uint64_t i = stored; i < image.pixel_count(); ++i) {
        const unsigned fileRow = static_cast<unsigned>(i / width);
        const unsigned row = flip ? height - 1 - fileRow : fileRow;
        image.pixels[size_t{row} * width + i % width] = qrx_RGBAn8(0, 0, 0, 0);
    }
    for (uint64_t i = 0; i < image.pixel_count(); ++i)
        std::swap(image.pixels[i].r, image.pixels[i].b);
    if (flip)
        for (unsigned y = 0; y < height / 2; ++y)
            std::swap_ranges(image.pixels + size_t{y} * width, image.pixels + size_t{y + 1} * width,
                             image.pixels + size_t{height - 1 - y} * width);
}

}  // namespace

kind pixel_kind(const header& h) {
    if (h.flags & NO_HEADER) return kind::unsupported;
    if (h.flags & COLOR_MAPPED) {
        if (h.depth == 8) return kind::index8;
        if (h.depth == 16) return kind::index16;
        return kind::unsupported;
    }
    if (h.grey && h.depth == 16) return kind::gray_alpha16;
    switch (h.depth) {
        case 32:
            return kind::bgra32;
        case 24:
            return kind::bgr24;
        case 16:
            return kind::bgr16;
        case 8:
            return kind::gray8;
        default:
            return kind::unsupported;
    }
}

unsigned kind_bytes(kind k) {
    switch (k) {
        case kind::index8:
        case kind::gray8:
            return 1;
        case kind::index16:
        case kind::bgr16:
        case kind::gray_alpha16:
            return 2;
        case kind::bgr24:
            return 3;
        case kind::bgra32:
            return 4;
        default:
            return 0;
    }
}

palette_lut::palette_lut(const header& h, bool rgba)
    : count(static_cast<unsigned>(std::min<size_t>(h.palette.size(), 65536))) {
    for (unsigned i = 0; i < count; ++i) {
        const bgra& e = h.palette[i];
        entries[i] = Pack(e.b, e.g, e.r, e.a, rgba);
    }
}

void convert(kind k, bool rgba, const palette_lut* lut, const uint8_t* src, uint8_t* dst,
             size_t n) {
    if (rgba)
        ConvertAny<true>(k, lut, src, dst, n, true);
    else
        ConvertAny<false>(k, lut, src, dst, n, true);
}

bool decode_rle(qrx_byte_source& source, kind k, bool rgba, const palette_lut* lut, unsigned width,
                unsigned height, uint8_t* base, bool flip, uint64_t& stored) {
    return rgba ? DecodeAny<true>(source, k, lut, width, height, base, flip, stored)
                : DecodeAny<false>(source, k, lut, width, height, base, flip, stored);
}

unsigned load(const std::string& path, qrx_image_RGBAn8& image, const qrx_log* log, header* read) {
    static const char kContext[] = "qrx_tgatool::load";
    reader in;
    if (!in.open(path)) return QRX_IMAGE_CANNOT_OPEN;
    const header& h = in.get_header();
    if (read) *read = h;
    const kind k = pixel_kind(h);
    const bool rle = h.flags & RLE;
    const unsigned width = h.width;
    const unsigned height = h.height;
    const uint64_t count = uint64_t{width} * height;

    // Refuse what the rest of the file cannot hold before allocating: raw data
    // exactly, run-length data at 128 pixels per packet at best.
    const int64_t remaining = qrx_remaining_bytes(in.file());
    if (remaining < 0) return QRX_IMAGE_CANNOT_OPEN;
    const unsigned bytes = kind_bytes(k);
    const uint64_t needed = rle ? (count + 127) / 128 * (1 + bytes) : count * bytes;
    if (k == kind::unsupported || needed > static_cast<uint64_t>(remaining)) {
        if (log) log->log(qrx_log::error, kContext, "Corrupted TGA file");
        return QRX_IMAGE_CORRUPTED;
    }
    if (!pixels_allowed(width, height)) {
        if (log)
            log->log(qrx_log::error, kContext, "%s", pixel_limit_refusal(width, height).c_str());
        return QRX_IMAGE_TOO_LARGE;
    }

    const bool flip = !(h.flags & TOP_LEFT);
    if (count == 0) {
        image.resize(width, height, nullptr, true);
        image.y_inverted = false;
        return QRX_IMAGE_OK;
    }
    // Reuse the array only when it is the image's own: borrowed pixels (a
    // cached picture, say) belong to someone else and must not be overwritten.
    if (image.width != width || image.height != height || !image.pixels || !image.owns_pixels) {
        qrx_RGBAn8* block = qrx_image_RGBAn8::allocate(count, false);
        if (!block) {
            if (log)
                log->log(qrx_log::error, kContext, "Cannot allocate '%u' bytes",
                         static_cast<unsigned>(count));
            return QRX_IMAGE_CANNOT_ALLOCATE;
        }
        image.resize(width, height, block, true);
    }
    image.y_inverted = flip;

    std::unique_ptr<palette_lut> lut;
    if (h.flags & COLOR_MAPPED) lut = std::make_unique<palette_lut>(h, true);
    uint8_t* base = reinterpret_cast<uint8_t*>(image.pixels);
    uint64_t stored = 0;
    bool ok;
    if (rle) {
        qrx_byte_source source(in.file());
        ok = decode_rle(source, k, true, lut.get(), width, height, base, flip, stored);
    } else {
        ok = ReadRaw(in.file(), k, lut.get(), width, height, base, flip, stored);
    }
    if (!ok) {
        FinishFailed(image, stored, flip);
        if (log) log->log(qrx_log::error, kContext, "Corrupted TGA file");
        return QRX_IMAGE_CORRUPTED;
    }
    image.y_inverted = false;
    return QRX_IMAGE_OK;
}

}  // namespace detail
}  // namespace qrx_tga
}  // namespace QRX
