// Photoshop documents (version 1, 8 bits per channel, RGB): the 26-byte header,
// a reader of the merged picture (raw or PackBits) and a writer of layered
// documents whose layers come from TGA files, each with a blend mode and an
// opacity. Readers and writers own their file and header; one thread at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "image/qrx_image_file.h"
#include "image/qrx_timage.h"

namespace QRX {
/// Photoshop documents: the header, a reader of the merged picture and a
/// writer of layered documents.
namespace qrx_psd {

/// Indexes the table of four-character blend keys written into layer records.
enum BLEND_MODE : unsigned {
    BLEND_PASS_THROUGH,   ///< key "pass"
    BLEND_NORMAL,         ///< key "norm"
    BLEND_DISSOLVE,       ///< key "diss"
    BLEND_DARKEN,         ///< key "dark"
    BLEND_MULTIPLY,       ///< key "mul "
    BLEND_COLOR_BURN,     ///< key "idiv"
    BLEND_LINEAR_BURN,    ///< key "lbrn"
    BLEND_DARKER_COLOR,   ///< key "dkCl"
    BLEND_LIGHTEN,        ///< key "lite"
    BLEND_SCREEN,         ///< key "scrn"
    BLEND_COLOR_DODGE,    ///< key "div "
    BLEND_LINEAR_DODGE,   ///< key "lddg"
    BLEND_LIGHTER_COLOR,  ///< key "lgCl"
    BLEND_OVERLAY,        ///< key "over"
    BLEND_SOFT_LIGHT,     ///< key "sLit"
    BLEND_HARD_LIGHT,     ///< key "hLit"
    BLEND_VIVID_LIGHT,    ///< key "vLit"
    BLEND_LINEAR_LIGHT,   ///< key "lLit"
    BLEND_PIN_LIGHT,      ///< key "pLit"
    BLEND_HARD_MIX,       ///< key "hMix"
    BLEND_DIFFERENCE,     ///< key "diff"
    BLEND_EXCLUSION,      ///< key "smud"
    BLEND_SUBTRACT,       ///< key "fsub"
    BLEND_DIVIDE,         ///< key "fdiv"
    BLEND_HUE,            ///< key "hue "
    BLEND_SATURATION,     ///< key "sat "
    BLEND_COLOR,          ///< key "colr"
    BLEND_LUMINOSITY,     ///< key "lum "
    BLEND_MODE_COUNT      ///< the number of modes; not a mode
};

/// The four-character key of a blend mode ("norm" for values out of range);
/// a static text, not NUL-padded beyond its four characters.
const char* blend_key(BLEND_MODE mode);

/// The 26-byte header of a PSD document.
class header : public qrx_image_file::header {
public:
    /// A 0 x 0 header.
    header() = default;
    /// A header of that size, for writing.
    header(uint32_t w, uint32_t h) : width(w), height(h) {}

    /// Reads the 26 bytes at the start; accepts only "8BPS", version 1, depth 8
    /// and colour mode 3 (RGB).
    [[nodiscard]] bool read(FILE* file) override;
    /// The same 26 bytes at any depth and colour mode; only "8BPS" and
    /// version 1 are checked.
    [[nodiscard]] bool read_as_it_stands(FILE* file);
    /// Writes the 26-byte header with 4 channels, depth 8 and RGB mode, then
    /// empty colour-mode data and image resources: 34 bytes.
    [[nodiscard]] bool write(FILE* file) const override;

    uint32_t width = 0;     ///< pixels per row
    uint32_t height = 0;    ///< rows
    uint32_t reserved = 0;  ///< not read or written
    uint16_t channels = 0;  ///< channels as read (colours and extra ones)
    uint16_t depth = 0;     ///< bits per channel as read
    uint16_t mode = 0;      ///< colour mode as read (3 for RGB)
};

/// What the header and section lengths of the PSD file at `path` tell, at any
/// depth and colour mode (the reader decodes 8-bit RGB only): size, channels,
/// bits, alpha (channels beyond the mode's colours) and layer count (-1 when
/// the file is shorter than its sections say). False when the file is not a
/// regular file or has no version-1 header; `file` is then left alone.
[[nodiscard]] bool describe(const std::string& path, qrx_image_layout& file);

/// The outcome of reading a merged picture.
enum class read_result {
    ok,               ///< the picture was read
    corrupted,        ///< data missing, damaged or promising more than the file holds
    cannot_allocate,  ///< the picture could not be allocated
    too_large         ///< more pixels than the process allows (see max_pixels())
};

/// Reads the merged (flattened) picture of an 8-bit RGB document, raw or
/// PackBits, and counts its layers.
class reader : public qrx_image_file::handle {
public:
    /// Opens `path` and reads its header; fails when already open, when the
    /// file cannot be opened or its header is refused (see header::read()).
    bool open(const std::string& path);
    /// Reads the merged picture into `image` (top-down RGBA); a document of
    /// three channels gets opaque alpha. False on any failure.
    bool read(qrx_image_RGBAn8& image);
    /// As read(), telling corrupt data from a failed allocation and a refusal
    /// by the pixel limit. An owned array of the right size is reused,
    /// borrowed pixels replaced; channels beyond four are ignored. On damage
    /// the rows that could be decoded are kept, the others zero.
    read_result read_merged(qrx_image_RGBAn8& image);
    /// The merged picture averaged down, as it is decoded band by band, to
    /// the size that fits into a square of `side` (the shape kept; a picture
    /// that fits keeps its size): the whole picture is never held. Colours
    /// are weighted by alpha (`qrx_area_reducer::add_rgba_row`). `image` is
    /// changed only on success.
    read_result read_merged_reduced(unsigned side, qrx_image_RGBAn8& image);
    /// The layer records of the open document, from the section lengths
    /// (negative counts, which mark merged transparency, as positive); 0
    /// without a layer section, -1 when the file is shorter than its sections
    /// say or none is open.
    int layer_count();

    /// The header read, owned by the reader; null when none is open.
    const qrx_psd::header* psd_header() const {
        return static_cast<const qrx_psd::header*>(header());
    }

    /// Swaps the two bytes of a 16-bit value.
    static uint16_t Big2Little16(uint16_t value) {
        return static_cast<uint16_t>((value >> 8) | (value << 8));
    }

private:
    // Checks the sections and the row table against the file and the pixel
    // limit, calls `start` with the size (false: cannot allocate), then
    // decodes the merged picture band by band, handing each band's planes
    // (one per channel, `planeBytes` apart, channels beyond four dropped) to
    // `decoded`, top band first.
    using BandsStart = std::function<bool(unsigned width, unsigned height)>;
    using BandDecoded = std::function<void(unsigned y0, unsigned rows, const uint8_t* band,
                                           size_t planeBytes, unsigned channels)>;
    read_result decode_bands(const BandsStart& start, const BandDecoded& decoded);
};

/// Writes layered documents, 8-bit RGB with a transparency channel. Layers
/// are added in order; the file lists the last added first, and the merged
/// picture is the first added layer. The file replaces `path` only when the
/// whole document was written.
class writer : public qrx_image_file::handle {
public:
    /// No layers, raw channels.
    writer();

    /// Appends a layer read from the TGA file at `tga_path` when the document
    /// is written, named by the file's id or else its file name; false beyond
    /// 32767 layers.
    bool add(const std::string& tga_path, BLEND_MODE mode, uint8_t opacity);
    /// Appends a layer held in memory (top-down, straight alpha) under `name`;
    /// the image is not copied and must outlive write().
    bool add(const qrx_image_RGBAn8& image, const std::string& name, BLEND_MODE mode,
             uint8_t opacity);
    /// Writes the document. False when a file is already open, a layer cannot
    /// be read, layers differ in size, a name is longer than 255 bytes, there
    /// is no layer, a PackBits row codes to more than 65535 bytes, or a write
    /// fails. Throws std::runtime_error("PSD file too big") when a section
    /// length passes 2147483647 bytes.
    bool write(const std::string& path);

    /// The channel compression: 0 raw, 1 PackBits.
    uint32_t compression = 0;

    ///@{
    /// Writes a big-endian value at the current position; false when no file
    /// is open or the write fails.
    bool write16(uint16_t value);
    bool write32(uint32_t value);
    ///@}
    /// Moves the file position forward; answers the position before the move,
    /// or -1. Skipping past the end leaves a gap that reads as zeros once
    /// something is written after it.
    int64_t skip_bytes(int64_t count);
    /// Codes `length` bytes with PackBits and writes them; answers the coded
    /// length, or -1 when the write fails.
    int64_t write_packbits(const uint8_t* data, size_t length);

    /// Swaps the two bytes of a 16-bit value.
    static uint16_t Little2Big16(uint16_t value) {
        return static_cast<uint16_t>((value >> 8) | (value << 8));
    }

private:
    struct layer_info {
        std::string name;
        unsigned width = 0;
        unsigned height = 0;
        int64_t record = 0;  // position of the record's first channel length
    };

    // One layer record; notes where its channel lengths go.
    bool write_info(layer_info& layer, size_t index);
    // One layer's channel data (alpha, red, green, blue, each with its own
    // compression code), patching the lengths of its record.
    bool write_layer(const layer_info& layer, const qrx_image_RGBAn8& image);
    // The merged picture: one compression code, then red, green, blue, alpha.
    bool write_merged(const qrx_image_RGBAn8& image);
    // One plane of `image`, rows top to bottom; `table` receives the coded
    // row lengths with PackBits. Answers the bytes written, or -1.
    int64_t write_plane(const qrx_image_RGBAn8& image, unsigned channel, uint16_t* table);
    bool patch32(int64_t position, uint32_t value);
    void check_size(int64_t position) const;

    std::vector<std::string> _paths;               // a TGA file, or the name of
    std::vector<const qrx_image_RGBAn8*> _images;  // a layer held in memory
    std::vector<BLEND_MODE> _modes;
    std::vector<uint8_t> _opacities;
    std::vector<uint8_t> _coded;
    std::vector<uint8_t> _row;
};

}  // namespace qrx_psd
}  // namespace QRX
