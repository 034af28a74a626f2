#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "image/psd/qrx_psd.h"
#include "image/qrx_area_reducer.h"
#include "image/qrx_byte_source.h"
#include "image/qrx_compression.h"
#include "image/qrx_pixel_limit.h"

namespace QRX {
namespace qrx_psd {

namespace {

uint32_t Be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

unsigned Be16(const uint8_t* p) {
    return (unsigned{p[0]} << 8) | p[1];
}

bool ReadBe32(FILE* file, uint32_t& value) {
    uint8_t raw[4];
    if (fread(raw, 1, 4, file) != 4) return false;
    value = Be32(raw);
    return true;
}

bool Skip(FILE* file, uint32_t length) {
    return fseeko(file, static_cast<off_t>(length), SEEK_CUR) == 0;
}

// The layer records of the document whose sections start at `dataOffset`.
int LayerCountAt(FILE* file, int64_t dataOffset) {
    if (fseeko(file, dataOffset, SEEK_SET) != 0) return -1;
    uint32_t length = 0;
    // Colour-mode data and image resources, passed over by their lengths.
    for (int section = 0; section < 2; ++section)
        if (!ReadBe32(file, length) || !Skip(file, length)) return -1;
    if (!ReadBe32(file, length)) return -1;
    if (length == 0) return 0;
    if (!ReadBe32(file, length)) return -1;  // the layer info's own length
    if (length == 0) return 0;
    uint8_t count[2];
    if (fread(count, 1, 2, file) != 2) return -1;
    const auto layers = static_cast<int16_t>(Be16(count));
    return layers < 0 ? -layers : layers;
}

// Interleaves the planes of `rows` rows into RGBA pixels; planes beyond the
// document's channels give 0, or an opaque alpha for three-channel documents.
void Interleave(const uint8_t* band, size_t planeBytes, unsigned channels, qrx_RGBAn8* out,
                size_t count) {
    const uint8_t* r = band;
    const uint8_t* g = band + planeBytes;
    const uint8_t* b = band + 2 * planeBytes;
    const uint8_t* a = band + 3 * planeBytes;
    if (channels >= 4) {
        for (size_t i = 0; i < count; ++i)
            out[i] = qrx_RGBAn8(r[i], g[i], b[i], a[i]);
    } else if (channels == 3) {
        for (size_t i = 0; i < count; ++i)
            out[i] = qrx_RGBAn8(r[i], g[i], b[i], 255);
    } else {
        for (size_t i = 0; i < count; ++i)
            out[i] = qrx_RGBAn8(channels > 0 ? r[i] : 0, channels > 1 ? g[i] : 0, 0, 0);
    }
}

}  // namespace

// The header's bytes; the sections follow them.
constexpr int64_t kHeaderBytes = 26;

bool header::read_as_it_stands(FILE* file) {
    uint8_t raw[kHeaderBytes];
    if (!file || fseeko(file, 0, SEEK_SET) != 0 || fread(raw, 1, sizeof raw, file) != sizeof raw)
        return false;
    if (std::memcmp(raw, "8BPS", 4) != 0 || Be16(raw + 4) != 1) return false;
    channels = static_cast<uint16_t>(Be16(raw + 12));
    height = Be32(raw + 14);
    width = Be32(raw + 18);
    depth = static_cast<uint16_t>(Be16(raw + 22));
    mode = static_cast<uint16_t>(Be16(raw + 24));
    return true;
}

bool header::read(FILE* file) {
    return read_as_it_stands(file) && depth == 8 && mode == 3;
}

bool describe(const std::string& path, qrx_image_layout& file) {
    FILE* in = qrx_path::open_regular(path);
    if (!in) return false;
    header h;
    const bool read = h.read_as_it_stands(in);
    if (read) {
        // The colour channels of the mode; any further channel is an alpha
        // one. Bitmap, greyscale, indexed and duotone have one, CMYK four, RGB
        // and Lab three; a multichannel file's channels are all colours.
        const unsigned colours = h.mode == 4                  ? 4
                                 : h.mode == 3 || h.mode == 9 ? 3
                                 : h.mode == 7                ? h.channels
                                                              : 1;
        file = qrx_image_layout();
        file.width = h.width;
        file.height = h.height;
        file.channels = h.channels;
        file.bits = h.depth;
        file.alpha = h.channels > colours;
        file.layers = LayerCountAt(in, kHeaderBytes);
    }
    fclose(in);
    return read;
}

bool header::write(FILE* file) const {
    uint8_t raw[34] = {'8', 'B', 'P', 'S', 0, 1};
    const auto put16 = [&](size_t at, unsigned v) {
        raw[at] = static_cast<uint8_t>(v >> 8);
        raw[at + 1] = static_cast<uint8_t>(v);
    };
    const auto put32 = [&](size_t at, uint32_t v) {
        put16(at, v >> 16);
        put16(at + 2, v & 0xFFFF);
    };
    put16(12, 4);
    put32(14, height);
    put32(18, width);
    put16(22, 8);
    put16(24, 3);
    // Then empty colour-mode data and image resources (two zero lengths).
    return file && fseeko(file, 0, SEEK_SET) == 0 && fwrite(raw, 1, sizeof raw, file) == sizeof raw;
}

bool reader::open(const std::string& path) {
    if (valid()) return false;
    set_header(std::make_unique<qrx_psd::header>());
    return open_mode(path, qrx_path::read);
}

int reader::layer_count() {
    return valid() ? LayerCountAt(_file, _data_offset) : -1;
}

bool reader::read(qrx_image_RGBAn8& image) {
    return read_merged(image) == read_result::ok;
}

read_result reader::read_merged(qrx_image_RGBAn8& image) {
    unsigned width = 0;
    return decode_bands(
        [&](unsigned w, unsigned h) {
            width = w;
            const uint64_t count = uint64_t{w} * h;
            // Borrowed pixels (a cached picture, say) are never overwritten.
            if (image.width != w || image.height != h ||
                (count > 0 && (!image.pixels || !image.owns_pixels))) {
                qrx_RGBAn8* block = qrx_image_RGBAn8::allocate(count, false);
                if (!block && count > 0) return false;
                image.resize(w, h, block, true);
            }
            image.y_inverted = false;
            return true;
        },
        [&](unsigned y0, unsigned rows, const uint8_t* band, size_t planeBytes, unsigned channels) {
            Interleave(band, planeBytes, channels, image.pixels + size_t{y0} * width,
                       size_t{rows} * width);
        });
}

read_result reader::read_merged_reduced(unsigned side, qrx_image_RGBAn8& image) {
    std::unique_ptr<qrx_area_reducer> reducer;
    std::vector<qrx_RGBAn8> rows;
    unsigned width = 0;
    const read_result result = decode_bands(
        [&](unsigned w, unsigned h) {
            unsigned tw = 0, th = 0;
            qrx_area_reducer::fit(w, h, side, tw, th);
            reducer = std::make_unique<qrx_area_reducer>(w, h, tw, th, 4);
            width = w;
            return true;
        },
        [&](unsigned, unsigned count, const uint8_t* band, size_t planeBytes, unsigned channels) {
            rows.resize(size_t{count} * width);
            Interleave(band, planeBytes, channels, rows.data(), rows.size());
            for (unsigned r = 0; r < count; ++r)
                reducer->add_rgba_row(rows.data() + size_t{r} * width);
        });
    if (result != read_result::ok) return result;
    qrx_RGBAn8* block =
        qrx_image_RGBAn8::allocate(uint64_t{reducer->width()} * reducer->height(), false);
    if (!block && reducer->width() * reducer->height() > 0) return read_result::cannot_allocate;
    image.resize(reducer->width(), reducer->height(), block, true);
    image.y_inverted = false;
    if (block) reducer->rgba_result(block);
    return read_result::ok;
}

read_result reader::decode_bands(const BandsStart& start, const BandDecoded& decoded) {
    if (!valid()) return read_result::corrupted;
    const qrx_psd::header& h = *psd_header();
    const unsigned width = h.width;
    const unsigned height = h.height;
    const unsigned channels = h.channels;
    const unsigned used = std::min(channels, 4u);
    const uint64_t count = uint64_t{width} * height;
    if (count > UINT32_MAX) return read_result::corrupted;

    // Colour-mode data, image resources, layer and mask information: skipped.
    if (fseeko(_file, _data_offset, SEEK_SET) != 0) return read_result::corrupted;
    for (int section = 0; section < 3; ++section) {
        uint32_t length = 0;
        if (!ReadBe32(_file, length) || !Skip(_file, length)) return read_result::corrupted;
    }
    uint8_t code[2];
    if (fread(code, 1, 2, _file) != 2) return read_result::corrupted;
    const unsigned compression = Be16(code);
    if (compression > 1 || channels == 0) return read_result::corrupted;

    // Where each row of the channels read starts, relative to the data start,
    // and how long it is; checked against the rest of the file before the
    // picture is allocated.
    int64_t remaining = qrx_remaining_bytes(_file);
    if (remaining < 0) return read_result::corrupted;
    std::vector<uint64_t> starts;
    std::vector<uint32_t> lengths;
    const uint64_t rowsUsed = uint64_t{used} * height;
    if (compression == 0) {
        if (rowsUsed * width > static_cast<uint64_t>(remaining)) return read_result::corrupted;
    } else {
        const uint64_t tableBytes = uint64_t{channels} * height * 2;
        if (tableBytes > static_cast<uint64_t>(remaining)) return read_result::corrupted;
        std::vector<uint8_t> table(rowsUsed * 2);
        if (!table.empty() && fread(table.data(), 1, table.size(), _file) != table.size())
            return read_result::corrupted;
        if (fseeko(_file, static_cast<off_t>(tableBytes - table.size()), SEEK_CUR) != 0)
            return read_result::corrupted;
        remaining -= static_cast<int64_t>(tableBytes);
        starts.resize(rowsUsed);
        lengths.resize(rowsUsed);
        uint64_t offset = 0;
        for (uint64_t row = 0; row < rowsUsed; ++row) {
            starts[row] = offset;
            lengths[row] = Be16(table.data() + row * 2);
            offset += lengths[row];
        }
        // The table may not promise more than the file holds, nor less than a
        // row needs at best (a 2-byte run gives 128 bytes).
        if (offset > static_cast<uint64_t>(remaining) || rowsUsed * width > offset * 64)
            return read_result::corrupted;
    }
    const off_t dataStart = ftello(_file);
    if (dataStart < 0) return read_result::corrupted;
    if (!pixels_allowed(width, height)) return read_result::too_large;

    if (!start(width, height)) return read_result::cannot_allocate;
    if (count == 0) return read_result::ok;

    // Bands of rows: each channel's part of the band is read in one piece and
    // decoded into its plane, then the planes are interleaved.
    const unsigned bandRows =
        static_cast<unsigned>(std::clamp<uint64_t>((uint64_t{1} << 18) / width, 1, height));
    const size_t planeBytes = size_t{bandRows} * width;
    std::vector<uint8_t> band(planeBytes * 4);
    std::vector<uint8_t> coded;
    bool ok = true;
    for (unsigned y0 = 0; y0 < height; y0 += bandRows) {
        const unsigned rows = std::min(bandRows, height - y0);
        std::fill(band.begin(), band.end(), 0);
        for (unsigned c = 0; c < used; ++c) {
            uint8_t* plane = band.data() + c * planeBytes;
            const uint64_t firstRow = uint64_t{c} * height + y0;
            if (compression == 0) {
                const uint64_t offset = firstRow * width;
                const size_t bytes = size_t{rows} * width;
                if (fseeko(_file, dataStart + static_cast<off_t>(offset), SEEK_SET) != 0) {
                    ok = false;
                    continue;
                }
                const size_t got = fread(plane, 1, bytes, _file);
                if (got < bytes) {
                    ok = false;
                    // Only whole rows count as read.
                    std::memset(plane + got / width * width, 0, bytes - got / width * width);
                }
            } else {
                const uint64_t offset = starts[firstRow];
                const uint64_t last = firstRow + rows - 1;
                const size_t bytes = static_cast<size_t>(starts[last] + lengths[last] - offset);
                coded.resize(bytes);
                size_t got = 0;
                if (fseeko(_file, dataStart + static_cast<off_t>(offset), SEEK_SET) == 0)
                    got = fread(coded.data(), 1, bytes, _file);
                for (unsigned r = 0; r < rows; ++r) {
                    const uint64_t at = starts[firstRow + r] - offset;
                    const uint32_t length = lengths[firstRow + r];
                    uint8_t* out = plane + size_t{r} * width;
                    if (at + length > got ||
                        !qrx_compression::unpackbits(out, width, coded.data() + at, length))
                        ok = false;
                }
            }
        }
        decoded(y0, rows, band.data(), planeBytes, channels);
    }
    // Damage in any row is reported, not only in the last one.
    return ok ? read_result::ok : read_result::corrupted;
}

}  // namespace qrx_psd
}  // namespace QRX
