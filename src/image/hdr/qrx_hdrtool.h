// File-level Radiance HDR entry: loads a picture as RGBE bytes, saves one flat,
// and reads a file's size. Operations return the image result codes and write
// no messages; the tool holds an optional log it does not own.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/qrx_log.h"
#include "image/hdr/qrx_image_hdr.h"

namespace QRX {

class qrx_hdrtool {
public:
    explicit qrx_hdrtool(const qrx_log* tool_log = nullptr) : log(tool_log) {}

    // 0, 32 (cannot open, no size line, size beyond 32-bit pixel counts), 33
    // (pixel data corrupt, or more than the file can hold) or 64 (allocation).
    [[nodiscard]] unsigned load(const std::string& path, qrx_image_hdr& image) const;
    // load() reduced while decoding, one scanline at a time, to the size
    // that fits into a square of `side` (the shape kept; a picture that fits
    // keeps its size), averaging the areas each pixel covers: the whole
    // picture is never held. The same codes; `file_width` and `file_height`
    // tell the file's size.
    [[nodiscard]] unsigned load_reduced(const std::string& path, unsigned side,
                                        qrx_image_hdr& image) const;
    // 0, 48 (cannot create or write the header) or 49 (pixel write failed).
    [[nodiscard]] unsigned save(const std::string& path, const qrx_image_hdr& image) const;
    // 0 with the size, or 32 leaving the out-parameters alone.
    [[nodiscard]] unsigned size(const std::string& path, uint32_t& width, uint32_t& height) const;

    const qrx_log* log;
};

}  // namespace QRX
