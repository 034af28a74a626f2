// The platform's image reader-writer. Loading, saving, converting, sizes and
// the alpha test go through the codec table (image/ImageCodecs.h), which holds
// the platform's fallbacks too; scaling, previews and the Snapleaf card draw
// with the toolkit. Images in and out hold straight alpha, except loads asked
// to premultiply (see XCImageTool). Images returned are new and owned by the
// caller. Remembers the last file loaded or inspected, process-wide; main
// thread only.
#pragma once

#include <string>

#include "image/services/XIImageReaderWriter.h"

/// The platform's image reader-writer. Loading, saving, converting, sizes and
/// the alpha test go through the codec table; scaling, previews and the
/// Snapleaf card draw with the toolkit. Images in and out hold straight alpha,
/// except loads asked to premultiply. Images returned are new and owned by the
/// caller. Remembers the last file loaded or inspected, process-wide; main
/// thread only.
class MCProxyImageReaderWriter : public XIImageReaderWriter {
public:
    /// Adds the platform's fallbacks to the codec table, once per process.
    MCProxyImageReaderWriter();
    /// Loads the file through the codec table, top row first; premultiplied
    /// when asked, except for high-dynamic-range images and codecs whose
    /// pixels always stay straight. Null for a null path or a failed load (a
    /// failed HDR load is told on the reporter).
    QRX::qrx_image_RGBAn8* LoadImageFromFilePath(const char* path, bool premultiply) override;
    /// Loads a file's bytes held in memory, by content; premultiplied, except
    /// for codecs whose pixels always stay straight. Null when the bytes
    /// cannot be read or hold a high-dynamic-range image.
    QRX::qrx_image_RGBAn8* LoadImageFromBuffer(const char* data, size_t size) override;
    /// Writes `image` as a file of `type` (JPEG for a type without a type
    /// identifier). False, with a warning on the reporter, for a null or
    /// empty path or a failed write.
    bool SaveImageToFile(const QRX::qrx_image_RGBAn8& image, const char* path,
                         Korvel::XCExtensionTool::EFileType type) override;
    /// A preview of the file fitted inside width x height, its aspect kept;
    /// a movie's frame at its own size when either size is 0. Null for a
    /// missing file, a picture that cannot be read or a preview that could not
    /// be drawn; a file no picture codec claims, or a movie that cannot be
    /// opened, is also told on the reporter.
    QRX::qrx_image_RGBAn8* LoadPreviewFromFile(const char* path, int width, int height) override;
    /// Draws `source` (an HDR image through its displayable form) into
    /// `target` at width x height, or fitted inside it with `keepAspect`;
    /// straight alpha in and out, top row first. A null target or an empty
    /// source is told on the reporter; a size that is not positive does
    /// nothing.
    void StretchImage(const QRX::qrx_image_RGBAn8& source, QRX::qrx_image_RGBAn8* target, int width,
                      int height, bool keepAspect) override;
    /// StretchImage() for an observer image, whose rows are read in place,
    /// bottom row first.
    void StretchEngineImage(const XIObserverImage& image, QRX::qrx_image_RGBAn8* target, int width,
                            int height, bool keepAspect) override;
    /// Draws the Snapleaf card into `target`: a white card of width x height
    /// with `source` centred on it at its own size inside a black frame, a
    /// grey edge, and the card's text in the bottom-left corner (the text only
    /// once the toolkit's application exists). Nothing for a null target or a
    /// size that is not positive.
    void MakeSnapleafImage(const QRX::qrx_image_RGBAn8& source, QRX::qrx_image_RGBAn8* target,
                           int width, int height) override;
    /// Reads `sourcePath` and writes it to `targetPath` as `type` (JPEG for a
    /// type without a type identifier), straight pixels throughout. False,
    /// with a warning on the reporter, when the source cannot be loaded (HDR
    /// sources included) or the target cannot be written.
    bool ConvertImageFileFormat(const char* sourcePath, const char* targetPath,
                                Korvel::XCExtensionTool::EFileType type) override;
    /// The file's size in pixels, from its header alone; false, leaving
    /// `width` and `height` alone, when it cannot be read or is too large for
    /// an int.
    bool GetImageWidthAndHeightWithFilePath(const char* path, int& width, int& height) override;
    /// Whether the file's header says it has an alpha channel; false when it
    /// cannot be read.
    bool HasAlphaChannel(const char* path) override;

    /// The uniform type identifier a file type is written as; other types are
    /// told on the platform log and written as JPEG.
    static std::string GetFileUTTypeFromFileType(Korvel::XCExtensionTool::EFileType type);
    /// The path of the last file loaded or inspected.
    static const std::string& LastPath();
};
