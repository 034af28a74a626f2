// Loading and saving picture files for vexlor-image through the codec table
// the image services use (image/ImageCodecs.h), so that the command and the
// application read every file alike. Outputs are written to a temporary file
// beside the target and renamed over it, so a failed conversion leaves an
// existing target untouched; a target that is a device or a FIFO is written
// in place.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "foundation/qrx_log.h"
#include "image/ImageCodecs.h"
#include "image/qrx_timage.h"

namespace vexlorimage {

struct Picture {
    // 8-bit RGBA pixels, or RGBE pixels (a QRX::qrx_image_hdr) when `hdr`.
    std::unique_ptr<QRX::qrx_image_RGBAn8> image;
    bool hdr = false;
    std::string format;  // the reading codec's name of the format
    bool alpha = false;  // the file carries an alpha channel or transparency
};

// Why `path` cannot be opened as an input (the system's text for a missing
// file or a folder), or an empty text when it can.
[[nodiscard]] std::string InputProblem(const std::string& path);

// Loads `path`; answers an image result code (0 on success).
[[nodiscard]] unsigned LoadPicture(const std::string& path, Picture& out, const QRX::qrx_log* log);

// Format, size and alpha of `path` from its header where the codec allows it;
// answers an image result code.
[[nodiscard]] unsigned ReadPictureInfo(const std::string& path, Korvel::ImageFileInfo& out);

// What `info` prints of a file, from its header alone.
struct PictureDetails {
    Korvel::ImageFileInfo header;  // format, width, height, alpha
    unsigned channels = 0;         // as stored; 0 when the header does not tell
    unsigned bitsPerChannel = 0;   // 32 for HDR's floating-point colours
    int layers = -1;               // PSD only: the layer records, -1 elsewhere
    unsigned long long fileSize = 0;
};

// The details of `path`; answers an image result code.
[[nodiscard]] unsigned ReadPictureDetails(const std::string& path, PictureDetails& out);

// Whether an output extension (with or without its dot, any case) is written.
[[nodiscard]] bool IsWritableExtension(std::string extension);
// The written extensions, comma-separated, for the help text.
[[nodiscard]] std::string WrittenExtensions();

// How a picture is written.
struct SaveOptions {
    int jpegQuality = 0;   // 1 to 100; 0 keeps the writer's own (98)
    bool toneMap = false;  // HDR to 8 bits tone-mapped rather than clamped
};

// Saves by the extension of `path`, through the table's writer for it;
// answers an image result code.
[[nodiscard]] unsigned SavePicture(const std::string& path, const Picture& picture,
                                   const QRX::qrx_log* log, const SaveOptions& options = {});

// Whether an output extension names JPEG.
[[nodiscard]] bool IsJpegExtension(std::string_view extension);

// The picture as 8-bit RGBA rows, top row first. HDR colours are clamped to
// 0..1 and scaled to 0..255 with opaque alpha; with `toneMap` they go through
// the HDR picture's displayable image instead, tone-mapped to key 0.18, which
// is a 2:1 panorama of the picture's width. Null when memory runs out.
[[nodiscard]] std::unique_ptr<QRX::qrx_image_RGBAn8> ToRGBA8(const Picture& picture,
                                                             bool toneMap = false);

// A short English text for an image result code.
std::string ResultText(unsigned code);

}  // namespace vexlorimage
