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
namespace qrx_psd {

// Indexes the table of four-character blend keys written into layer records.
enum BLEND_MODE : unsigned {
    BLEND_PASS_THROUGH,
    BLEND_NORMAL,
    BLEND_DISSOLVE,
    BLEND_DARKEN,
    BLEND_MULTIPLY,
    BLEND_COLOR_BURN,
    BLEND_LINEAR_BURN,
    BLEND_DARKER_COLOR,
    BLEND_LIGHTEN,
    BLEND_SCREEN,
    BLEND_COLOR_DODGE,
    BLEND_LINEAR_DODGE,
    BLEND_LIGHTER_COLOR,
    BLEND_OVERLAY,
    BLEND_SOFT_LIGHT,
    BLEND_HARD_LIGHT,
    BLEND_VIVID_LIGHT,
    BLEND_LINEAR_LIGHT,
    BLEND_PIN_LIGHT,
    BLEND_HARD_MIX,
    BLEND_DIFFERENCE,
    BLEND_EXCLUSION,
    BLEND_SUBTRACT,
    BLEND_DIVIDE,
    BLEND_HUE,
    BLEND_SATURATION,
    BLEND_COLOR,
    BLEND_LUMINOSITY,
    BLEND_MODE_COUNT
};

// The four-character key of a blend mode ("norm" for values out of range).
const char* blend_key(BLEND_MODE mode);

class header : public qrx_image_file::header {
public:
    header() = default;
    header(uint32_t w, uint32_t h) : width(w), height(h) {}

    // Reads the 26 bytes at the start; accepts only "8BPS", version 1, depth 8
    // and colour mode 3 (RGB).
    [[nodiscard]] bool read(FILE* file) override;
    // The same 26 bytes at any depth and colour mode; only "8BPS" and
    // version 1 are checked.
    [[nodiscard]] bool read_as_it_stands(FILE* file);
    // Writes the 26-byte header with 4 channels, then empty colour-mode data
    // and image resources: 34 bytes.
    [[nodiscard]] bool write(FILE* file) const override;

    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t reserved = 0;
    uint16_t channels = 0;
    uint16_t depth = 0;
    uint16_t mode = 0;
};

// What the header and section lengths of the PSD file at `path` tell, at any
// depth and colour mode (the reader decodes 8-bit RGB only): size, channels,
// bits, alpha (channels beyond the mode's colours) and layer count.
[[nodiscard]] bool describe(const std::string& path, qrx_image_layout& file);

// The outcome of reading a merged picture.
// too_large: more pixels than the process allows (qrx_pixel_limit.h).
enum class read_result { ok, corrupted, cannot_allocate, too_large };

class reader : public qrx_image_file::handle {
public:
    // Fails when already open; reads the header.
    bool open(const std::string& path);
    // Reads the merged picture into `image` (top-down RGBA); a document of
    // three channels gets opaque alpha.
    bool read(qrx_image_RGBAn8& image);
    // As read(), telling corrupt data from a failed allocation.
    read_result read_merged(qrx_image_RGBAn8& image);
    // The merged picture averaged down, as it is decoded band by band, to
    // the size that fits into a square of `side` (the shape kept; a picture
    // that fits keeps its size): the whole picture is never held. Colours
    // are weighted by alpha (qrx_area_reducer::add_rgba_row).
    read_result read_merged_reduced(unsigned side, qrx_image_RGBAn8& image);
    // The layer records of the open document, from the section lengths
    // (negative counts, which mark merged transparency, as positive); 0
    // without a layer section, -1 when the file is shorter than its sections say.
    int layer_count();

    const qrx_psd::header* psd_header() const {
        return static_cast<const qrx_psd::header*>(header());
    }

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

// Writes layered documents. Layers are added in order; the file lists the
// last added first, and the merged picture is the first added layer.
class writer : public qrx_image_file::handle {
public:
    writer();

    // Appends a layer; false beyond 32767 layers.
    bool add(const std::string& tga_path, BLEND_MODE mode, uint8_t opacity);
    // Appends a layer held in memory (top-down, straight alpha) under `name`;
    // the image is not copied and must outlive write().
    bool add(const qrx_image_RGBAn8& image, const std::string& name, BLEND_MODE mode,
             uint8_t opacity);
    // Writes the document. False when a layer cannot be read, layers differ in
    // size, a name is longer than 255 bytes, there is no layer, or a write
    // fails. Throws std::runtime_error("PSD file too big") when a section
    // length passes 2147483647 bytes.
    bool write(const std::string& path);

    // 0 raw, 1 PackBits.
    uint32_t compression = 0;

    bool write16(uint16_t value);
    bool write32(uint32_t value);
    // Moves the file position forward; answers the position before the move,
    // or -1.
    int64_t skip_bytes(int64_t count);
    // Codes `length` bytes with PackBits and writes them; answers the coded
    // length, or -1 when the write fails.
    int64_t write_packbits(const uint8_t* data, size_t length);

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
