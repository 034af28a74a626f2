// File-level TGA entry: loads any supported TGA file into a top-down RGBA
// image, saves an image as 32-bit uncompressed TGA, and answers size and alpha
// questions. Operations return the image result codes; the tool holds an
// optional log it does not own and may be used from one thread at a time.
#pragma once

#include <string>

#include "foundation/qrx_log.h"
#include "image/qrx_timage.h"

namespace QRX {

class qrx_tgatool {
public:
    explicit qrx_tgatool(const qrx_log* tool_log = nullptr) : log(tool_log) {}

    // 0, 32 (cannot open, header refused), 33 (pixel data corrupt, truncated
    // or of an unsupported depth) or 64 (allocation). On 0 the image holds the
    // picture top-down, RGBA.
    [[nodiscard]] unsigned load(const std::string& path, qrx_image_RGBAn8& image) const;
    // The same, also telling the layout of the header it read (on 0).
    [[nodiscard]] unsigned load(const std::string& path, qrx_image_RGBAn8& image,
                                qrx_image_layout& file) const;
    // The layout from the header alone: 0 or 32.
    [[nodiscard]] unsigned read_header(const std::string& path, qrx_image_layout& file) const;
    // 0, 48 (cannot create, or a size beyond 65535) or 49 (pixel write failed).
    [[nodiscard]] unsigned save(const std::string& path, const qrx_image_RGBAn8& image) const;
    // 0 with the size, or 32.
    [[nodiscard]] unsigned getSize(const std::string& path, int& width, int& height) const;
    // True when the header reads and declares 32-bit pixels or palette entries.
    [[nodiscard]] bool has_alpha_channel(const std::string& path) const;

    const qrx_log* log;
};

}  // namespace QRX
