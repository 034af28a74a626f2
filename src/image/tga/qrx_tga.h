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
/// Truevision TGA files: pixel records, the header, a reader, a writer and a
/// tool that rewrites one file in place.
namespace qrx_tga {

/// The bits of a header's format word (`header::flags`).
enum : uint32_t {
    NO_HEADER = 0x0001,     ///< no valid header
    ALPHA = 0x0002,         ///< 32-bit pixels, or 32-bit palette entries when colour-mapped
    COLOR_MAPPED = 0x0004,  ///< pixels are indices into the palette
    RLE = 0x0008,           ///< pixels are run-length encoded
    TOP_LEFT = 0x0010,      ///< first row on top
    RIGHT_LEFT = 0x0020,    ///< first column on the right; recorded, never applied
    PALETTE_8 = 0x0040,     ///< 8-bit palette entries
    PALETTE_16 = 0x0100,    ///< 15- or 16-bit palette entries
    PALETTE_24 = 0x0200,    ///< 24-bit palette entries
    PALETTE_32 = 0x0400,    ///< 32-bit palette entries
    DEPTH_8 = 0x0800,       ///< 8 bits per stored pixel
    DEPTH_16 = 0x1000,      ///< 16 bits per stored pixel
    DEPTH_24 = 0x2000,      ///< 24 bits per stored pixel
    DEPTH_32 = 0x4000       ///< 32 bits per stored pixel
};

struct bgra;

/// A 16-bit pixel as stored: one little-endian word holding 5 bits each of
/// blue, green and red, then the attribute bit, which marks a transparent
/// pixel. The accessors widen each channel to 8 bits.
struct bgr16 {
    ///@{
    /// The low and high byte of the word.
    uint8_t lo, hi;
    ///@}

    /// The 16-bit word.
    uint16_t word() const { return static_cast<uint16_t>(lo | (hi << 8)); }
    /// Widens a 5-bit channel value to 8 bits (31 gives 255).
    static uint8_t expand(unsigned c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); }
    ///@{
    /// Blue, green and red; alpha is 0 when the attribute bit is set, else 255.
    uint8_t b() const { return expand(word() & 31); }
    uint8_t g() const { return expand((word() >> 5) & 31); }
    uint8_t r() const { return expand((word() >> 10) & 31); }
    uint8_t a() const { return (word() & 0x8000) ? 0 : 255; }
    ///@}
};

/// An 8-bit grey pixel as stored.
struct gray8 {
    uint8_t v;  ///< the grey level
};

/// A 24-bit pixel as stored: blue, green, red.
struct bgr {
    ///@{
    /// The channels, in file order.
    uint8_t b, g, r;
    ///@}

    ///@{
    /// Copies the colour of another pixel record; alpha is dropped, grey is
    /// copied to all three channels and 5-bit channels are widened.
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
    ///@}
};

/// A 32-bit pixel as stored: blue, green, red, alpha.
struct bgra {
    ///@{
    /// The channels, in file order.
    uint8_t b, g, r, a;
    ///@}

    ///@{
    /// Copies another pixel record: grey goes to all three channels, a
    /// record without alpha gives 255, and a 16-bit record gives its widened
    /// channels and attribute-bit alpha.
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
    ///@}
    /// Same four channels.
    bool operator==(const bgra& other) const = default;
};

inline bgr& bgr::operator=(const bgra& other) {
    b = other.b;
    g = other.g;
    r = other.r;
    return *this;
}

static_assert(sizeof(bgra) == 4 && sizeof(bgr) == 3 && sizeof(bgr16) == 2 && sizeof(gray8) == 1);

/// The header of a TGA file: size, format word, colour map (as BGRA, at most
/// 65535 entries) and id (at most 255 bytes). A plain value.
class header {
public:
    /// A header of that size, format word and id (cut to 255 bytes), with an
    /// empty palette.
    explicit header(uint16_t w = 0, uint16_t h = 0, uint32_t format = NO_HEADER,
                    const std::string& identification = std::string());

    /// Copies palette entry `index` into `out` when it exists; false (and
    /// `out` unchanged) otherwise.
    bool get_color(unsigned index, bgra& out) const;

    /// Parses the header, id and colour map from the start of `file` and leaves
    /// the file at the first pixel. Image types 0, 1, 2, 3, 9, 10 and 11 are
    /// read; a colour map declared by a true-colour or grey file is skipped.
    /// Failure (a short read, another type, a palette entry size other than
    /// 8, 15, 16, 24 or 32 bits) sets the flags to NO_HEADER and clears the
    /// palette and id.
    [[nodiscard]] bool read(FILE* file);
    /// Writes the header, id and (colour-mapped) palette at the start of
    /// `file`: type 1 or 2 (plus 8 with RLE), 32-bit pixels or entries with
    /// ALPHA, else 24-bit ones. Fails on a write error, more than 65535
    /// palette entries or an id over 255 bytes.
    [[nodiscard]] bool write(FILE* file) const;

    /// Bytes of one palette entry as the format word describes it.
    [[nodiscard]] unsigned entry_bytes() const;
    /// Bytes of one stored pixel (or colour index).
    [[nodiscard]] unsigned pixel_bytes() const;

    uint16_t width;             ///< pixels per row
    uint16_t height;            ///< rows
    uint32_t flags;             ///< the format word: NO_HEADER, ALPHA, RLE and the rest
    std::vector<bgra> palette;  ///< the colour map, as BGRA
    std::string id;             ///< the image id, at most 255 bytes

    ///@{
    /// The image type, pixel depth, grey flag and the offset of the first
    /// pixel (after the id and any colour map, also one declared by a
    /// true-colour file). The depth also chooses 8- or 16-bit indices when a
    /// colour-mapped header is written.
    uint8_t image_type = 0;
    uint8_t depth = 0;
    bool grey = false;
    uint64_t pixel_offset = 0;
    ///@}
};

/// Base of the reader and the writer: path, open file, header. Not copyable;
/// destroying it closes the file (discarding one being written and not
/// committed).
class object {
public:
    /// No file open.
    object() = default;
    /// Closes the file as close() does.
    virtual ~object() { object::close(); }
    object(const object&) = delete;
    object& operator=(const object&) = delete;

    /// Opens `path` in `mode`. Fails when a file is already open; sets the
    /// flags to NO_HEADER. Write mode writes a new file beside `path` that
    /// replaces it at commit().
    virtual bool open_mode(const std::string& path, const qrx_path::mode& mode);
    /// Closes the file and sets the flags to NO_HEADER; a file opened for
    /// writing and not committed is discarded, leaving `path` as it was.
    /// False when no file was open.
    virtual bool close();
    /// Positions the file at pixel `index` of the pixel data (counting stored
    /// bytes, so meaningful only for files without run-length coding). Fails
    /// without an open file and header, or on an offset that overflows.
    bool seek(uint64_t index);

    /// The header read or being written.
    const header& get_header() const { return _header; }
    /// The path given to open.
    const std::string& path() const { return _path; }
    /// The open file, or null; owned by this object.
    FILE* file() const { return _file; }

protected:
    /// Flushes the file opened for writing and puts it in place of `path`,
    /// then closes it; false when nothing is being written or the
    /// replacement fails.
    bool commit();

    std::string _path;                         ///< the path given to open
    FILE* _file = nullptr;                     ///< the open file, owned
    header _header;                            ///< the header read or being written
    std::unique_ptr<Korvel::AtomicFile> _out;  ///< the file being written, if any
};

/// Reads a TGA file: its header at open(), then its pixels in file order
/// (bottom row first unless TOP_LEFT is set), as BGRA.
class reader : public object {
public:
    /// Opens `path` and reads its header; false when the file cannot be
    /// opened or has no valid header.
    bool open(const std::string& path);

    /// Reads `n` raw (not run-length) pixels from the current position into
    /// `out`, converted to BGRA; colour indices go through the palette, and
    /// one outside it leaves its output pixel as it was. Fails on a
    /// run-length file, an unsupported depth or a short read.
    bool read(bgra* out, unsigned n);
    /// As the BGRA overload, dropping alpha.
    bool read(bgr* out, unsigned n);
    ///@{
    /// Copies `n` stored 2- or 1-byte records from the current position as
    /// they are, whatever the file's format.
    bool read(bgr16* out, unsigned n);
    bool read(gray8* out, unsigned n);
    ///@}
    ///@{
    /// Raw 16- or 8-bit colour indices; colour-mapped files without
    /// run-length coding only.
    bool read(uint16_t* out, unsigned n);
    bool read(uint8_t* out, unsigned n);
    ///@}
    /// Decodes the whole run-length-encoded picture, in file order, into
    /// `out`, which must hold width x height pixels. Fails on a file without
    /// run-length coding, a short read, or a packet passing the end of the
    /// picture.
    bool read(bgra* out);
};

/// Writes a TGA file without run-length coding: 32-bit true colour, or,
/// when the requested flags ask for a colour-mapped file, the pixels are kept
/// until close() writes them as palette indices (8-bit for up to 256
/// colours, else 16-bit). The file replaces `path` only when close()
/// succeeds; a writer destroyed or failing before leaves `path` as it was.
class writer : public object {
public:
    /// Starts a file of the requested size, flags and id at `path`. Fails
    /// when a file is already open, the new file cannot be made, or the
    /// pixels of a colour-mapped file cannot be reserved.
    bool open(const std::string& path, const header& requested);
    ///@{
    /// Appends `n` pixels in file order; 24-bit pixels get an alpha of 255.
    bool write(const bgra* in, unsigned n);
    bool write(const bgr* in, unsigned n);
    ///@}
    /// Writes the palette and indices of a colour-mapped file, then puts the
    /// file in place of `path`. Fails (leaving `path` as it was) when no file
    /// is open, fewer than width x height pixels were written, or a write
    /// fails.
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

/// Rewrites the TGA file at its path; every operation writes a new file beside
/// the target that replaces it only when complete, and answers success. The
/// rewritten file keeps the id; it is never run-length encoded.
class tool {
public:
    /// A tool for the file at `path`; nothing is opened yet.
    explicit tool(const std::string& path) : _path(path) {}

    /// Rewrites the file with the format word `flags`; fails (leaving it
    /// alone) when it already has all of them.
    bool convert(uint32_t flags);
    /// Blends the file over the TGA file `under` by its alpha, over the
    /// smaller of the two sizes; the result is opaque.
    bool merge(const std::string& under);
    /// Gives a colour-mapped file a fixed pseudo-random opaque palette,
    /// copying its indices unchanged; fails for other files.
    bool random();
    /// Writes the picture scaled to `width` x `height` (each 1 to 65535,
    /// interpolated) to `target`, with the file's flags.
    bool resize(const std::string& target, unsigned width, unsigned height);

private:
    std::string _path;
};

}  // namespace qrx_tga
}  // namespace QRX
