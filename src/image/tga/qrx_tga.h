// Truevision TGA files: the pixel records in file order, the 18-byte header
// with its colour map and id, a reader and a writer working in the file's BGRA
// order, and a tool that rewrites one TGA file in place. Readers and writers
// own their open file; none of these objects is shared between threads.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/AtomicFile.h"
#include "foundation/qrx_path.h"

namespace QRX {
namespace qrx_tga {

// The format word of a header.
enum : uint32_t {
    NO_HEADER = 0x0001,  // no valid header
    ALPHA = 0x0002,      // 32-bit pixels, or 32-bit palette entries when colour-mapped
    COLOR_MAPPED = 0x0004,
    RLE = 0x0008,
    TOP_LEFT = 0x0010,    // first row on top
    RIGHT_LEFT = 0x0020,  // recorded, never applied
    PALETTE_8 = 0x0040,
    PALETTE_16 = 0x0100,  // 15 or 16 bits
    PALETTE_24 = 0x0200,
    PALETTE_32 = 0x0400,
    DEPTH_8 = 0x0800,
    DEPTH_16 = 0x1000,
    DEPTH_24 = 0x2000,
    DEPTH_32 = 0x4000
};

struct bgra;

// One little-endian word: 5 bits each of blue, green and red, then the
// attribute bit, which marks a transparent pixel.
struct bgr16 {
    uint8_t lo, hi;

    uint16_t word() const { return static_cast<uint16_t>(lo | (hi << 8)); }
    static uint8_t expand(unsigned c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); }
    uint8_t b() const { return expand(word() & 31); }
    uint8_t g() const { return expand((word() >> 5) & 31); }
    uint8_t r() const { return expand((word() >> 10) & 31); }
    uint8_t a() const { return (word() & 0x8000) ? 0 : 255; }
};

struct gray8 {
    uint8_t v;
};

struct bgr {
    uint8_t b, g, r;

    bgr& operator=(const bgra& other);
    bgr& operator=(const gray8& other) {
        b = g = r = other.v;
        return *this;
    }
    bgr& operator=(const bgr16& other) {
        b = other.b();
        g = other.g();
        r = other.r();
        return *this;
    }
};

struct bgra {
    uint8_t b, g, r, a;

    bgra& operator=(const bgr& other) {
        b = other.b;
        g = other.g;
        r = other.r;
        a = 255;
        return *this;
    }
    bgra& operator=(const gray8& other) {
        b = g = r = other.v;
        a = 255;
        return *this;
    }
    bgra& operator=(const bgr16& other) {
        b = other.b();
        g = other.g();
        r = other.r();
        a = other.a();
        return *this;
    }
    bool operator==(const bgra& other) const = default;
};

inline bgr& bgr::operator=(const bgra& other) {
    b = other.b;
    g = other.g;
    r = other.r;
    return *this;
}

static_assert(sizeof(bgra) == 4 && sizeof(bgr) == 3 && sizeof(bgr16) == 2 && sizeof(gray8) == 1);

// Size, format word, colour map (as BGRA, at most 65535 entries) and id (at
// most 255 bytes).
class header {
public:
    explicit header(uint16_t w = 0, uint16_t h = 0, uint32_t format = NO_HEADER,
                    const std::string& identification = std::string());

    // Copies palette entry `index` into `out` when it exists.
    bool get_color(unsigned index, bgra& out) const;

    // Parses the header, id and colour map from the start of `file` and leaves
    // the file at the first pixel. Failure sets the flags to NO_HEADER.
    [[nodiscard]] bool read(FILE* file);
    // Writes the header, id and (colour-mapped) palette at the start of `file`.
    [[nodiscard]] bool write(FILE* file) const;

    // Bytes of one palette entry as the format word describes it.
    [[nodiscard]] unsigned entry_bytes() const;
    // Bytes of one stored pixel (or colour index).
    [[nodiscard]] unsigned pixel_bytes() const;

    uint16_t width;
    uint16_t height;
    uint32_t flags;
    std::vector<bgra> palette;
    std::string id;

    // As read: the image type, pixel depth, grey flag and the offset of the
    // first pixel (after the id and any colour map, also one declared by a
    // true-colour file).
    uint8_t image_type = 0;
    uint8_t depth = 0;
    bool grey = false;
    uint64_t pixel_offset = 0;
};

// Base of the reader and the writer: path, open file, header.
class object {
public:
    object() = default;
    virtual ~object() { object::close(); }
    object(const object&) = delete;
    object& operator=(const object&) = delete;

    // Fails when a file is already open; sets the flags to NO_HEADER. Write
    // mode writes a new file beside `path` that replaces it at commit().
    virtual bool open_mode(const std::string& path, const qrx_path::mode& mode);
    // Closes the file and sets the flags to NO_HEADER; a file opened for
    // writing and not committed is discarded, leaving `path` as it was.
    virtual bool close();
    // Positions the file at pixel `index` of the pixel data.
    bool seek(uint64_t index);

    const header& get_header() const { return _header; }
    const std::string& path() const { return _path; }
    FILE* file() const { return _file; }

protected:
    // Flushes the file opened for writing and puts it in place of `path`.
    bool commit();

    std::string _path;
    FILE* _file = nullptr;
    header _header;
    std::unique_ptr<Korvel::AtomicFile> _out;  // the file being written, if any
};

class reader : public object {
public:
    // Opens `path` and reads its header.
    bool open(const std::string& path);

    // Raw (not run-length) pixels from the current position, converted.
    bool read(bgra* out, unsigned n);
    bool read(bgr* out, unsigned n);
    bool read(bgr16* out, unsigned n);
    bool read(gray8* out, unsigned n);
    // Raw colour indices; colour-mapped files without run-length coding only.
    bool read(uint16_t* out, unsigned n);
    bool read(uint8_t* out, unsigned n);
    // Decodes the whole run-length-encoded picture, in file order.
    bool read(bgra* out);
};

// Writes 32-bit true colour; when the requested flags ask for a colour-mapped
// file the pixels are kept until close() writes them as palette indices. The
// file replaces `path` only when close() succeeds; a writer destroyed or failing
// before leaves `path` as it was.
class writer : public object {
public:
    bool open(const std::string& path, const header& requested);
    bool write(const bgra* in, unsigned n);
    bool write(const bgr* in, unsigned n);
    bool close() override;

private:
    bool convert_to_color_map();

    uint16_t _width = 0;
    uint16_t _height = 0;
    uint32_t _flags = 0;
    std::vector<bgra> _palette;
    std::vector<bgra> _pixels;  // the true-colour pixels of a colour-mapped file
    std::string _id;
};

// Rewrites the TGA file at its path; every operation writes a new file beside
// the target that replaces it only when complete, and answers success.
class tool {
public:
    explicit tool(const std::string& path) : _path(path) {}

    bool convert(uint32_t flags);
    bool merge(const std::string& under);
    bool random();
    bool resize(const std::string& target, unsigned width, unsigned height);

private:
    std::string _path;
};

}  // namespace qrx_tga
}  // namespace QRX
