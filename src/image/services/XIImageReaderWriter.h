// Loads, saves, converts, scales and previews image files for the image
// services. Made by the rendering-product factory; the caller keeps it.
// Images returned are new and owned by the caller. Main thread only.
#pragma once

#include <cstddef>

#include "image/XCExtensionTool.h"
#include "image/qrx_timage.h"
#include "image/services/XIObserverImage.h"

class XIImageReaderWriter {
public:
    virtual ~XIImageReaderWriter() = default;
    virtual QRX::qrx_image_RGBAn8* LoadImageFromFilePath(const char* path, bool premultiply) = 0;
    virtual QRX::qrx_image_RGBAn8* LoadImageFromBuffer(const char* data, size_t size) = 0;
    virtual bool SaveImageToFile(const QRX::qrx_image_RGBAn8& image, const char* path,
                                 Korvel::XCExtensionTool::EFileType type) = 0;
    virtual QRX::qrx_image_RGBAn8* LoadPreviewFromFile(const char* path, int width, int height) = 0;
    virtual void StretchImage(const QRX::qrx_image_RGBAn8& source, QRX::qrx_image_RGBAn8* target,
                              int width, int height, bool keepAspect) = 0;
    virtual void StretchEngineImage(const XIObserverImage& image, QRX::qrx_image_RGBAn8* target,
                                    int width, int height, bool keepAspect) = 0;
    virtual void MakeSnapleafImage(const QRX::qrx_image_RGBAn8& source,
                                   QRX::qrx_image_RGBAn8* target, int width, int height) = 0;
    virtual bool ConvertImageFileFormat(const char* sourcePath, const char* targetPath,
                                        Korvel::XCExtensionTool::EFileType type) = 0;
    virtual bool GetImageWidthAndHeightWithFilePath(const char* path, int& width, int& height) = 0;
    virtual bool HasAlphaChannel(const char* path) = 0;
};
