// File-level Radiance HDR entry: loads a picture as RGBE bytes, saves one flat,
// and reads a file's size. Operations return the image result codes; only a
// refusal by the pixel limit is reported to the tool's optional log, which it
// does not own.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/qrx_log.h"
#include "image/hdr/qrx_image_hdr.h"

namespace QRX {

/// File-level Radiance HDR entry: loads a picture as RGBE bytes, saves one
/// flat, and reads a file's size. Operations return the image result codes;
/// only a refusal by the pixel limit is reported, to the log. A plain value;
/// one thread at a time per image.
class qrx_hdrtool {
public:
    /// A tool reporting to `tool_log` when set; the log is kept, not owned.
    explicit qrx_hdrtool(const qrx_log* tool_log = nullptr) : log(tool_log) {}

    /// Loads `path` into `image` (top row first): 0, 32 (cannot open, no size
    /// line, size beyond 32-bit pixel counts), 33 (pixel data corrupt, or more
    /// than the file can hold; what was decoded stays, the rest of a fresh
    /// array zeroed), 64 (allocation) or 65 (over the pixel limit, reported
    /// to the log). An owned array of the right size is reused; borrowed
    /// pixels are replaced, never overwritten.
    [[nodiscard]] unsigned load(const std::string& path, qrx_image_hdr& image) const;
    /// load() reduced while decoding, one scanline at a time, to the size
    /// that fits into a square of `side` (the shape kept; a picture that fits
    /// keeps its size), averaging the areas each pixel covers: the whole
    /// picture is never held. The same codes; `file_width` and `file_height`
    /// tell the file's size.
    [[nodiscard]] unsigned load_reduced(const std::string& path, unsigned side,
                                        qrx_image_hdr& image) const;
    /// Writes `image` (RGBE bytes, top row first) to `path`, replacing it only
    /// when complete: 0, 48 (cannot create or write the header) or 49 (no
    /// pixels, or the pixel write failed).
    [[nodiscard]] unsigned save(const std::string& path, const qrx_image_hdr& image) const;
    /// 0 with the size from the header, or 32 leaving the out-parameters alone.
    [[nodiscard]] unsigned size(const std::string& path, uint32_t& width, uint32_t& height) const;

    const qrx_log* log;  ///< where refusals are reported; not owned, may be null
};

}  // namespace QRX
