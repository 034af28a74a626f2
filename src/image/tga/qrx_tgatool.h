// File-level TGA entry: loads any supported TGA file into a top-down RGBA
// image, saves an image as 32-bit uncompressed TGA, and answers size and alpha
// questions. Operations return the image result codes; the tool holds an
// optional log it does not own and may be used from one thread at a time.
#pragma once

#include <string>

#include "foundation/qrx_log.h"
#include "image/qrx_timage.h"

namespace QRX {

/// File-level TGA entry: loads any supported TGA file into a top-down RGBA
/// image, saves an image as 32-bit uncompressed TGA, and answers size and
/// alpha questions. Operations return the image result codes; load failures
/// are reported to the optional log. A plain value; one thread at a time per
/// image.
class qrx_tgatool {
public:
    /// A tool reporting to `tool_log` when set; the log is kept, not owned.
    explicit qrx_tgatool(const qrx_log* tool_log = nullptr) : log(tool_log) {}

    /// 0, 32 (cannot open, header refused), 33 (pixel data corrupt, truncated,
    /// more than the file can hold, or of an unsupported depth, logging
    /// "Corrupted TGA file"), 64 (allocation) or 65 (over the pixel limit,
    /// logging the refusal). On 0 the image holds the picture top-down, RGBA
    /// with straight alpha. An owned array of the right size is reused,
    /// borrowed pixels replaced.
    [[nodiscard]] unsigned load(const std::string& path, qrx_image_RGBAn8& image) const;
    /// The same, also telling the layout of the header it read (on 0).
    [[nodiscard]] unsigned load(const std::string& path, qrx_image_RGBAn8& image,
                                qrx_image_layout& file) const;
    /// The layout from the header alone: 0 or 32.
    [[nodiscard]] unsigned read_header(const std::string& path, qrx_image_layout& file) const;
    /// Writes `image` to `path`, replacing it only when complete (bottom-up
    /// images keep their row order): 0, 48 (cannot create, a size beyond
    /// 65535, or no pixels) or 49 (pixel write failed).
    [[nodiscard]] unsigned save(const std::string& path, const qrx_image_RGBAn8& image) const;
    /// 0 with the size from the header, or 32 leaving the out-parameters alone.
    [[nodiscard]] unsigned getSize(const std::string& path, int& width, int& height) const;
    /// True when the header reads and declares 32-bit pixels or palette entries.
    [[nodiscard]] bool has_alpha_channel(const std::string& path) const;

    const qrx_log* log;  ///< where load failures are reported; not owned, may be null
};

}  // namespace QRX
