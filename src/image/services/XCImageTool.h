// The one entry point of the image services: loads, saves, converts, scales
// and previews images and answers image and movie sizes, through the three
// platform products its factory makes (SetRenderingProductFactory, once at
// start-up). Operations that need a missing product raise std::runtime_error.
// Images returned are new and owned by the caller. A process-wide singleton,
// made by Create() and kept until the process ends; main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "image/XCExtensionTool.h"
#include "image/qrx_timage.h"
#include "image/services/XIObserverImage.h"
#include "image/services/XIRenderingProductFactory.h"

/// The one entry point of the image services: loads, saves, converts, scales
/// and previews images and answers image and movie sizes, through the three
/// platform products its factory makes (SetRenderingProductFactory(), once at
/// start-up). Operations that need a missing product raise std::runtime_error
/// (`"XCImageTool::<operation> : no image reader writer"`, or the same
/// ending in `"no movie reader"` or `"no movie  writer"`). Images returned are
/// new and owned by the
/// caller; null when the operation fails. A process-wide singleton, made by
/// Create() and kept until the process ends; main thread only.
class XCImageTool {
public:
    /// The file types of the file-type table.
    using EFileType = Korvel::XCExtensionTool::EFileType;

    /// The singleton, made without products on the first call; never deleted.
    static XCImageTool* Create();

    /// Takes a new image reader-writer, movie reader and movie writer from the
    /// factory (not kept); the products it held before are deleted. A null
    /// factory leaves the services without products.
    void SetRenderingProductFactory(XIRenderingProductFactory* factory);

    /// Loads a file through the reader-writer: a new image, top row first, or
    /// null. Alpha, at this facade and its reader-writer: every image handed
    /// in or out holds straight (unpremultiplied) alpha, except the two loads
    /// that say otherwise: this one with `premultiply`, and
    /// LoadImageFromBuffer(), whose colours are premultiplied. HDR files load
    /// as RGBE pixels.
    QRX::qrx_image_RGBAn8* LoadImageFromFilePath(const char* path, bool premultiply);
    /// Decodes `size` bytes at `data` by their content: a new image with
    /// premultiplied colours, or null.
    QRX::qrx_image_RGBAn8* LoadImageFromBuffer(const char* data, size_t size);
    /// Writes straight-alpha pixels to `path` as a file of `type`; false on
    /// failure.
    bool SaveImageToFile(const QRX::qrx_image_RGBAn8& image, const char* path, EFileType type);
    /// The loader's picture of the path when it has one (not for HDR files),
    /// stretched to width x height keeping its aspect, else HDR files
    /// tone-mapped (a 2:1 panorama of width x height), else the
    /// reader-writer's preview. Pixels have straight alpha; null on failure.
    /// The loader is not kept.
    QRX::qrx_image_RGBAn8* LoadPreviewFromFile(const char* path, int width, int height,
                                               XIMipMapLoader* loader = nullptr);
    /// Draws `source` into `target` (not owned) at width x height, or within
    /// it when `keepAspect`; nothing for a null target or an empty source.
    void StretchImage(const QRX::qrx_image_RGBAn8& source, QRX::qrx_image_RGBAn8* target, int width,
                      int height, bool keepAspect);
    /// StretchImage() of an observer image.
    void StretchEngineImage(const XIObserverImage& image, QRX::qrx_image_RGBAn8* target, int width,
                            int height, bool keepAspect);
    /// Lays `source`, centred, over a white card of width x height in
    /// `target` (not owned).
    void MakeSnapleafImage(const QRX::qrx_image_RGBAn8& source, QRX::qrx_image_RGBAn8* target,
                           int width, int height);
    /// The size of an image file: the loader's picture when it has one (asked
    /// by the file's URL), else the reader-writer's answer from the header;
    /// false when neither knows the file.
    bool GetImageWidthAndHeightWithFilePath(const char* path, int& width, int& height,
                                            XIMipMapLoader* loader = nullptr);
    /// False for a missing file; movies answer their size, images theirs.
    bool GetImageFileWidthAndHeight(const char* path, int& width, int& height,
                                    XIMipMapLoader* loader = nullptr);
    /// A movie's size and duration in milliseconds. All three outputs 0 first;
    /// false for files the codec table does not read as movies, whatever
    /// their extension, or when the reader tells no size.
    bool GetMovieSizeAndDuration(const char* path, int& width, int& height, int& duration);
    /// Rewrites `sourcePath` as a file of `type` at `targetPath`, alpha kept
    /// straight; false on failure.
    bool ConvertImageFileFormat(const char* sourcePath, const char* targetPath, EFileType type);
    /// Whether the file has an alpha channel or a transparent colour.
    bool ImageFileHasAlphaChannel(const char* path);
    /// The movie writer's codecs: display names and types, in parallel lists.
    bool GetCodecListAndTypes(std::vector<std::string>& names, std::vector<long>& types);

    /// A new owning copy: same size, pixels and y_inverted flag; null when the
    /// pixels cannot be allocated.
    static QRX::qrx_image_RGBAn8* CloneImage(const QRX::qrx_image_RGBAn8& image);
    /// A new image holding a copy of the observer's pixels; null when its width,
    /// height or pixels are missing.
    static QRX::qrx_image_RGBAn8* Convert(const XIObserverImage& image);
    /// A new image of the engine picture's pixels (each 32-bit word as it lies
    /// in memory), every alpha set to 255; null when its width, height or
    /// pixels are missing.
    static QRX::qrx_image_RGBAn8* Convert(const KvVxl::IVxlImage& image);
    /// Copies onto every target pixel the source pixel at the same relative
    /// place when that one is fully opaque; nothing when either is empty.
    static void PasteImageOnAnother(const QRX::qrx_image_RGBAn8& source,
                                    QRX::qrx_image_RGBAn8* target);

    XCImageTool(const XCImageTool&) = delete;
    XCImageTool& operator=(const XCImageTool&) = delete;

private:
    XCImageTool() = default;
    ~XCImageTool() = default;

    std::unique_ptr<XIImageReaderWriter> mImageReaderWriter;
    std::unique_ptr<XIMovieReader> mMovieReader;
    std::unique_ptr<XIMovieWriter> mMovieWriter;
};
