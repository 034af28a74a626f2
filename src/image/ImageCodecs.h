// The one table that decides which codec reads or writes a file: one row per
// codec and file type, with its extensions, its load, its header-only size and
// alpha query and its save (or none). The image layer registers our TGA, HDR
// and PSD codecs and the FreeImage front end; the platform layer adds its
// fallbacks behind them at start-up. The image services, the platform proxy,
// bitmap and image destination and vexlor-image all ask this table; nothing
// else maps an extension to a codec.
//
// Alpha: every row loads 8-bit RGBA with straight (unpremultiplied) alpha, top
// row first, and saves such pixels; HDR rows load RGBE pixels instead. The
// table is filled at start-up and read afterwards; rows are added from one
// thread before any file is read.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/qrx_log.h"
#include "image/XCExtensionTool.h"
#include "image/qrx_timage.h"

namespace Korvel {

/// What a file's header tells, read without decoding its pixels.
struct ImageFileInfo {
    std::string format;           ///< the codec's name of the format ("TGA", "PNG", ...)
    unsigned width = 0;           ///< pixels per row
    unsigned height = 0;          ///< rows
    bool alpha = false;           ///< an alpha channel or a transparent colour
    unsigned channels = 0;        ///< as stored, a palette as its entries; 0: not told
    unsigned bitsPerChannel = 0;  ///< 32 for HDR's floating-point colours; 0: not told
    int layers = -1;              ///< PSD: the layer records; -1 elsewhere
};

struct ImageCodec;
/// A decoded file. `image` is a `QRX::qrx_image_hdr` holding RGBE pixels when
/// `hdr`, else 8-bit RGBA with straight alpha; top row first either way.
/// `file` is what the reading codec learnt of the file while loading it, so
/// that nobody opens the file again to ask.
struct LoadedImage {
    std::unique_ptr<QRX::qrx_image_RGBAn8> image;  ///< the pixels, owned
    bool hdr = false;                              ///< whether `image` holds RGBE pixels
    ImageFileInfo file;                            ///< what the codec learnt of the file
    const ImageCodec* codec = nullptr;             ///< the row that read it (owned by the table)
};

/// What a writer may be asked beyond the pixels; a row says which it takes.
struct CodecOptions {
    int quality = 0;  ///< 1 to 100 for a row that takes a quality; 0: its own
};

/// What a row reads.
enum class CodecKind {
    kPicture,  ///< still pictures
    kHdr,      ///< high-dynamic-range pictures (RGBE pixels)
    kMovie,    ///< movies: `load` gives the first frame, `info` the shown size
};

/// One row of the codec table: a codec for one file type, with its
/// extensions and the functions that load, query and save. A plain value;
/// once added, the table owns its copy.
struct ImageCodec {
    /// Decodes `path` into `out`, reporting through `log` when set; answers an
    /// image result code (0 on success).
    using Load =
        std::function<unsigned(const std::string& path, LoadedImage& out, const QRX::qrx_log* log)>;
    /// Reads the header of `path` into `out`; false when the codec does not
    /// know the file.
    using Info = std::function<bool(const std::string& path, ImageFileInfo& out)>;
    /// Writes straight-alpha, top-down pixels to `path` with the options the
    /// row takes; answers an image result code (0 on success).
    using Save = std::function<unsigned(const std::string& path, const QRX::qrx_image_RGBAn8& image,
                                        const QRX::qrx_log* log, const CodecOptions& options)>;

    std::string name;  ///< who decodes: "TGA", "FreeImage", "toolkit", ...
    /// The file type of the row; none for a row open to any file.
    XCExtensionTool::EFileType type = XCExtensionTool::eFileTypeNone;
    CodecKind kind = CodecKind::kPicture;  ///< what the row reads
    std::vector<std::string> extensions;   ///< lower case, without dot
    /// Also offered, by content, files whose extension no row names.
    bool anyFile = false;
    /// A refusal is the answer: no later row of the same extension tries.
    bool final = false;
    Load load;  ///< null when the row only writes
    Info info;  ///< null: sizes come from a full load
    Save save;  ///< null when the row does not write
    /// A load asked to premultiply (`XCImageTool::LoadImageFromFilePath`) still
    /// hands out this codec's pixels straight, as the TGA and PSD codecs do.
    bool alwaysStraight = false;
    /// The save takes `CodecOptions::quality` (JPEG's).
    bool takesQuality = false;
    /// A load for a picture wanted no larger than `side` on its longer side,
    /// where the codec can do it for less than a whole decode: a picture at
    /// least that large (or the fitted size itself), which the caller fits.
    using LoadReduced = std::function<unsigned(const std::string& path, unsigned side,
                                               LoadedImage& out, const QRX::qrx_log* log)>;
    /// The row's reduced load; null: `load` serves.
    LoadReduced loadReduced = nullptr;
};

/// The one table that decides which codec reads or writes a file: rows in
/// the order they are tried. Filled at start-up from one thread, before any
/// file is read; after that its const members may be called from any thread.
class ImageCodecs {
public:
    /// The process's table, made on first use with the image layer's own rows
    /// (HDR, TGA, PSD, then the FreeImage rows and its any-file row); kept for
    /// the life of the process.
    static ImageCodecs& shared();

    /// Appends a row behind the rows already there (fallbacks come after the
    /// codecs they back up); its extensions are lower-cased. A row of the
    /// same name and type replaces nothing: adding twice is a mistake the
    /// caller avoids (see has()).
    void add(ImageCodec codec);
    /// Whether a row of that name exists.
    [[nodiscard]] bool has(std::string_view name) const;
    /// Whether a row names the extension (lower case, without dot).
    [[nodiscard]] bool namesExtension(std::string_view extension) const { return named(extension); }
    /// A fallback behind every row named `behind`: one row per such row, with
    /// its type, kind, extensions and any-file flag, and the fallback's name,
    /// load and header query (saving stays with the row it backs up). The new
    /// rows go at the end of the table.
    void addBehind(std::string_view behind, const ImageCodec& fallback);

    /// The platform's readers, which back up the image layer's rows.
    struct PlatformReaders {
        ImageCodec::Load picture;      ///< the toolkit's readers
        ImageCodec::Info pictureInfo;  ///< the toolkit's header query
        ImageCodec::Load movie;        ///< a movie's first frame
        ImageCodec::Info movieInfo;    ///< a movie's shown size
    };
    /// Adds the platform's rows, once (later calls, or any call once a
    /// "toolkit" row exists, do nothing): a "toolkit" row behind every
    /// FreeImage row, then one "FFmpeg" row per movie type of the file-type
    /// table and one for any file.
    void addPlatformReaders(const PlatformReaders& readers);

    /// The rows that may read `path`, in the order to try them: the rows whose
    /// extension matches, up to and including the first final one; or, when no
    /// row names the extension, the rows open to any file. Only rows that
    /// load; movie rows only with `movies`. The pointers stay owned by the
    /// table.
    [[nodiscard]] std::vector<const ImageCodec*> readers(const std::string& path,
                                                         bool movies) const;
    /// The kind of the first row that names the extension of `path`, or of the
    /// first any-file row whose header query accepts the file; false when none.
    [[nodiscard]] bool kindOf(const std::string& path, CodecKind& kind) const;

    /// Loads through the readers in order, giving the first success to `out`
    /// with `out.codec` set: 0, or the first reader's code (the image result
    /// codes) when none succeeds; `QRX_IMAGE_CANNOT_OPEN` when no row may read
    /// the file. A reader answering `QRX_IMAGE_TOO_LARGE` stops the search
    /// with that code. Bottom-up pixels are turned top-down (a copy that
    /// cannot be allocated answers `QRX_IMAGE_CANNOT_ALLOCATE`).
    [[nodiscard]] unsigned load(const std::string& path, LoadedImage& out,
                                const QRX::qrx_log* log = nullptr, bool movies = false) const;
    /// load() for a picture wanted no larger than `side` on its longer side:
    /// rows with a reduced load decode less (see `ImageCodec::loadReduced`), the
    /// others whole; the picture may be larger than `side`.
    [[nodiscard]] unsigned loadReduced(const std::string& path, unsigned side, LoadedImage& out,
                                       const QRX::qrx_log* log = nullptr,
                                       bool movies = false) const;
    /// Loads `path` whatever its name says (bytes held in a file without a
    /// name, say): first the codecs that have the last word on their types
    /// (HDR, TGA, PSD) whose header query accepts the file, then the rows open
    /// to any file (movies excepted). The codes of load().
    [[nodiscard]] unsigned loadByContent(const std::string& path, LoadedImage& out,
                                         const QRX::qrx_log* log = nullptr) const;
    /// Fills `out` from the first reader that knows the file: its header
    /// query, or a full load for a row without one. False when no reader
    /// knows the file.
    [[nodiscard]] bool info(const std::string& path, ImageFileInfo& out, bool movies = false) const;

    /// The first row that writes a file type, or null (always for none).
    [[nodiscard]] const ImageCodec* writer(XCExtensionTool::EFileType type) const;
    /// The first row that writes files of an extension (with or without
    /// dot, any case), or null.
    [[nodiscard]] const ImageCodec* writerForExtension(std::string_view extension) const;
    /// Saves by the extension of `path`: 17 (`IMAGE_TOOL_UNKNOWN_FORMAT`) when no
    /// row writes it, else the writer's code. A bottom-up image (other than
    /// RGBE pixels) is written from a top-down copy.
    [[nodiscard]] unsigned save(const std::string& path, const QRX::qrx_image_RGBAn8& image,
                                const QRX::qrx_log* log = nullptr,
                                const CodecOptions& options = {}) const;
    /// Saves as a file type whatever the extension of `path`, with default
    /// options: 17 when no row writes the type, else the writer's code.
    [[nodiscard]] unsigned saveAs(const std::string& path, const QRX::qrx_image_RGBAn8& image,
                                  XCExtensionTool::EFileType type,
                                  const QRX::qrx_log* log = nullptr) const;
    /// Every extension written, in the order of the writers, once each, for
    /// help texts.
    [[nodiscard]] std::vector<std::string> writtenExtensions() const;
    /// Every extension read, in the order of the readers, once each (movie
    /// rows only with `movies`), for open dialogs and folder browsing.
    [[nodiscard]] std::vector<std::string> readExtensions(bool movies) const;

    /// Lower case extension of a path after its last dot, without the dot
    /// (empty without one).
    static std::string ExtensionOf(std::string_view path);

    ImageCodecs(const ImageCodecs&) = delete;
    ImageCodecs& operator=(const ImageCodecs&) = delete;

private:
    ImageCodecs();
    bool named(std::string_view extension) const;
    std::vector<std::string> extensionsOfRows(
        const std::function<bool(const ImageCodec&)>& wanted) const;
    unsigned loadWith(const std::vector<const ImageCodec*>& rows, const std::string& path,
                      LoadedImage& out, const QRX::qrx_log* log, unsigned side = 0) const;
    static unsigned SaveWith(const ImageCodec& row, const std::string& path,
                             const QRX::qrx_image_RGBAn8& image, const QRX::qrx_log* log,
                             const CodecOptions& options = {});

    std::vector<std::unique_ptr<ImageCodec>> mRows;
};

/// Straight alpha to premultiplied, in place: each colour times alpha x
/// 0.003921569, truncated, as the FreeImage front end does; opaque pixels
/// are left alone.
void PremultiplyAlpha(QRX::qrx_image_RGBAn8& image);

}  // namespace Korvel
