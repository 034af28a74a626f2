// Loads and saves the common image formats through the FreeImage library into
// and from top-down RGBA images, and keeps decoded pictures in the shared
// ImageCache. Images filled by load_nocache() own their pixels; images filled
// by load() share the cached pixels without owning them. Each tool brackets
// FreeImage's initialisation; the log pointer of the last tool constructed is
// shared by every tool and by FreeImage's message handler, until that tool is
// destroyed (the log is not owned). No locks: used from one thread at a time.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/qrx_log.h"
#include "image/qrx_timage.h"

namespace Korvel {

/// Result codes of the tool besides the image result codes.
enum image_tool_result : unsigned {
    IMAGE_TOOL_UNKNOWN_FORMAT = 17,  ///< the extension names no format the tool writes
    IMAGE_TOOL_CANNOT_CONVERT = 80   ///< no 24- or 32-bit form, or the cache cannot be cleared
};

/// Loads and saves the common image formats through the FreeImage library
/// into and from top-down RGBA images, and keeps decoded pictures in the
/// shared ImageCache. Images filled by load_nocache() own their pixels;
/// images filled by load() share the cached pixels without owning them.
/// Failures are reported to the shared log (the log of the last tool
/// constructed). Not copyable; no locks: used from one thread at a time.
class ImageTool {
public:
    /// Initialises FreeImage, makes `log` (may be null, not owned) the shared log
    /// and installs the message handlers (FreeImage's and libtiff's, whose
    /// lines would otherwise reach standard error).
    explicit ImageTool(const QRX::qrx_log* log = nullptr);
    /// Leaves FreeImage; drops the shared log when it is still this tool's, so
    /// that no tool writes to a log that may be gone.
    virtual ~ImageTool();

    ImageTool(const ImageTool&) = delete;
    ImageTool& operator=(const ImageTool&) = delete;

    /// The cached picture of `path`, or load_nocache() and caching; the codes
    /// of load_nocache(). The cache is keyed by the path alone: a cached
    /// picture is handed out as it was loaded, whatever `premultiply` asks
    /// now. When the cache cannot take the picture the image keeps its own
    /// pixels.
    [[nodiscard]] unsigned load(const std::string& path, QRX::qrx_image_RGBAn8& image,
                                bool premultiply) const;
    /// Decodes `path` into `image` (top row first, straight alpha): 0; 33 when
    /// FreeImage cannot read the file (also anything but a regular file: a
    /// FIFO or a device is refused, never waited on); 80 when the picture has
    /// no 32-bit form; 64 when the pixels cannot be allocated (the image
    /// unchanged); 65 over the pixel limit, checked from the header before
    /// the pixels are decoded where FreeImage can read it alone. Failures are
    /// logged. An owned array of the right size is reused, borrowed pixels
    /// replaced. With `premultiply` the colours of 32-bit pictures are scaled
    /// by alpha.
    [[nodiscard]] unsigned load_nocache(const std::string& path, QRX::qrx_image_RGBAn8& image,
                                        bool premultiply) const;
    /// load_nocache() without premultiplying, which also reads 16-bit grey
    /// pictures (their high byte), which load_nocache() refuses with 80.
    /// `format` and `file`, when given, receive FreeImage's name of the format
    /// and what the file holds, as get_header() tells them (on 0).
    [[nodiscard]] unsigned load_deep(const std::string& path, QRX::qrx_image_RGBAn8& image,
                                     std::string* format = nullptr,
                                     QRX::qrx_image_layout* file = nullptr) const;
    /// load_deep() averaged down to the size that fits into a square of
    /// `side` (the shape kept; a picture that fits keeps its size), straight
    /// from FreeImage's decoded rows, without a full-size copy: a JPEG is
    /// decoded at 1/2, 1/4 or 1/8 of its size where that is still at least
    /// `side`, and turned as its Exif orientation says; other formats are
    /// decoded whole. The pixel limit applies to the file's size. `file`
    /// tells the size as decoded (a JPEG's reduced size).
    [[nodiscard]] unsigned load_reduced(const std::string& path, unsigned side,
                                        QRX::qrx_image_RGBAn8& image, std::string* format = nullptr,
                                        QRX::qrx_image_layout* file = nullptr) const;
    /// Saves by the path's extension (".jpg", ".bmp", ".tga", ".png", ".tif",
    /// ".tiff", any case): 0, 17 (other extension, ".gif" included), 49
    /// (FreeImage cannot save, a write fails, or the image is empty) or 64 (no
    /// bitmap). The file is written beside the target and replaces it only
    /// when complete. Failures are logged.
    [[nodiscard]] unsigned save(const std::string& path, const QRX::qrx_image_RGBAn8& image) const;
    /// The same in the format an extension names (".jpg", ".bmp", ".tga",
    /// ".png", ".tif", ".tiff", or ".gif": reduced to 256 colours without
    /// alpha), whatever the path's own extension. A JPEG is written at
    /// `jpeg_quality` (1 to 100) when it is given, else at 98; progressive,
    /// optimised and without chroma subsampling either way. JPEG and BMP are
    /// written without alpha; BMP and TGA run-length encoded.
    [[nodiscard]] unsigned save_as(const std::string& path, const QRX::qrx_image_RGBAn8& image,
                                   const std::string& extension, int jpeg_quality = 0) const;
    /// Writes a PNG, 32-bit when `alpha` and 24-bit otherwise, with `texts`
    /// (key, value) as its plain text chunks right after the header chunk,
    /// beside `path` and then in its place, with the permission bits `mode`
    /// (by default an existing file's, or 0666 less the umask): 0, 49 (a write
    /// fails, the image is empty, or a key is empty, longer than 79 bytes or
    /// holds a NUL, or a value holds one) or 64.
    [[nodiscard]] unsigned save_png(const std::string& path, const QRX::qrx_image_RGBAn8& image,
                                    bool alpha,
                                    const std::vector<std::pair<std::string, std::string>>& texts,
                                    std::optional<mode_t> mode = std::nullopt) const;
    /// Bits per pixel of the file as FreeImage loads it (decoding it whole),
    /// or 0.
    [[nodiscard]] unsigned get_bpp(const std::string& path) const;
    /// FreeImage's name of the file's format ("PNG", "JPEG", ...) and whether the
    /// loaded picture carries transparency; false when it cannot be loaded.
    [[nodiscard]] bool get_info(const std::string& path, std::string& format,
                                bool& has_alpha) const;
    /// The same with the size, from the header alone where FreeImage can read
    /// it so (PNG, JPEG, TIFF, ...); false when the file cannot be read or
    /// tells no size.
    [[nodiscard]] bool get_header(const std::string& path, std::string& format, unsigned& width,
                                  unsigned& height, bool& has_alpha) const;

    /// Channels and bits per channel as the file stores them (a palette counts
    /// as its entries: 3 channels, or 4 with a transparent entry, of 8 bits),
    /// from the header alone where FreeImage can read it so; false when the
    /// file cannot be read.
    [[nodiscard]] bool get_layout(const std::string& path, unsigned& channels,
                                  unsigned& bits) const;
    /// Format, size, alpha, channels and bits at once, from the header alone
    /// where FreeImage can read it so; false when the file cannot be read or
    /// tells no size.
    [[nodiscard]] bool read_header(const std::string& path, std::string& format,
                                   QRX::qrx_image_layout& file) const;

    /// Empties the shared cache, leaving images filled from it dangling: 0,
    /// or 80 when that fails.
    static unsigned clear_cache();

private:
    unsigned load_pixels(const std::string& path, QRX::qrx_image_RGBAn8& image, bool premultiply,
                         bool deep, std::string* format = nullptr,
                         QRX::qrx_image_layout* file = nullptr, int jpegFlags = 0,
                         unsigned reduceTo = 0) const;

    const QRX::qrx_log* mLog;
};

}  // namespace Korvel
