// Loads, saves, converts, scales and previews image files for the image
// services. Made by the rendering-product factory; the caller keeps it.
// Images returned are new and owned by the caller. Main thread only.
#pragma once

#include <cstddef>

#include "image/XCExtensionTool.h"
#include "image/qrx_timage.h"
#include "image/services/XIObserverImage.h"

/// Loads, saves, converts, scales and previews image files for the image
/// services (see XCImageTool, which forwards to it and states the alpha
/// rules). Made by the rendering-product factory; the caller keeps it.
/// Images returned are new and owned by the caller, or null on failure;
/// target images are the caller's. Main thread only.
class XIImageReaderWriter {
public:
    /// Virtual, for the platforms' implementations.
    virtual ~XIImageReaderWriter() = default;
    /// A new image of the file, top row first, colours premultiplied when
    /// asked; null on failure.
    virtual QRX::qrx_image_RGBAn8* LoadImageFromFilePath(const char* path, bool premultiply) = 0;
    /// A new image of `size` bytes at `data`, decoded by content, colours
    /// premultiplied; null on failure.
    virtual QRX::qrx_image_RGBAn8* LoadImageFromBuffer(const char* data, size_t size) = 0;
    /// Writes straight-alpha pixels to `path` as a file of `type`; false on
    /// failure.
    virtual bool SaveImageToFile(const QRX::qrx_image_RGBAn8& image, const char* path,
                                 Korvel::XCExtensionTool::EFileType type) = 0;
    /// A new preview of the file (picture, HDR picture or a movie's frame)
    /// fitted into width x height; null on failure.
    virtual QRX::qrx_image_RGBAn8* LoadPreviewFromFile(const char* path, int width, int height) = 0;
    /// Draws `source` into `target` at width x height, or within it when
    /// `keepAspect`.
    virtual void StretchImage(const QRX::qrx_image_RGBAn8& source, QRX::qrx_image_RGBAn8* target,
                              int width, int height, bool keepAspect) = 0;
    /// StretchImage() of an observer image.
    virtual void StretchEngineImage(const XIObserverImage& image, QRX::qrx_image_RGBAn8* target,
                                    int width, int height, bool keepAspect) = 0;
    /// Lays `source`, centred, over a white card of width x height in
    /// `target`.
    virtual void MakeSnapleafImage(const QRX::qrx_image_RGBAn8& source,
                                   QRX::qrx_image_RGBAn8* target, int width, int height) = 0;
    /// Rewrites `sourcePath` as a file of `type` at `targetPath`; false on
    /// failure.
    virtual bool ConvertImageFileFormat(const char* sourcePath, const char* targetPath,
                                        Korvel::XCExtensionTool::EFileType type) = 0;
    /// The size of an image file; false when it cannot be told.
    virtual bool GetImageWidthAndHeightWithFilePath(const char* path, int& width, int& height) = 0;
    /// Whether the file has an alpha channel or a transparent colour.
    virtual bool HasAlphaChannel(const char* path) = 0;
};
