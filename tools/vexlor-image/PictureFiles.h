// Loading and saving picture files for vexlor-image, routed by extension as the
// image services route them: HDR extensions to the HDR codec, ".tga" to the TGA
// codec, ".psd" to the PSD reader, anything else through FreeImage. Outputs are
// written to a temporary file beside the target and renamed over it, so a
// failed conversion leaves an existing target untouched; a target that is a
// device or a FIFO is written in place.
#pragma once

#include <memory>
#include <string>

#include "foundation/qrx_log.h"
#include "image/qrx_timage.h"

namespace vexlorimage {

struct Picture {
    // 8-bit RGBA pixels, or RGBE pixels (a QRX::qrx_image_hdr) when `hdr`.
    std::unique_ptr<QRX::qrx_image_RGBAn8> image;
    bool hdr = false;
    std::string format;  // "HDR", "TGA", "PSD", or FreeImage's format name
    bool alpha = false;  // the file carries an alpha channel or transparency
};

// Why `path` cannot be opened as an input (the system's text for a missing
// file or a folder), or an empty text when it can.
[[nodiscard]] std::string InputProblem(const std::string& path);

// Loads `path`; answers an image result code (0 on success).
[[nodiscard]] unsigned LoadPicture(const std::string& path, Picture& out, const QRX::qrx_log* log);

// Whether an output extension (with or without its dot, any case) is written.
[[nodiscard]] bool IsWritableExtension(std::string extension);

// Saves by the extension of `path` (".tga" and ".hdr" through our codecs,
// others through FreeImage); answers an image result code.
[[nodiscard]] unsigned SavePicture(const std::string& path, const Picture& picture,
                                   const QRX::qrx_log* log);

// The picture as 8-bit RGBA rows, top row first: HDR colours are clamped to
// 0..1 and scaled to 0..255 with opaque alpha. Null when memory runs out.
[[nodiscard]] std::unique_ptr<QRX::qrx_image_RGBAn8> ToRGBA8(const Picture& picture);

// A short English text for an image result code.
const char* ResultText(unsigned code);

}  // namespace vexlorimage
