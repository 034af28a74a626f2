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

class MCProxyImageReaderWriter : public XIImageReaderWriter {
public:
    /// Adds the platform's fallbacks to the codec table, once per process.
    MCProxyImageReaderWriter();
    QRX::qrx_image_RGBAn8* LoadImageFromFilePath(const char* path, bool premultiply) override;
    QRX::qrx_image_RGBAn8* LoadImageFromBuffer(const char* data, size_t size) override;
    bool SaveImageToFile(const QRX::qrx_image_RGBAn8& image, const char* path,
                         Korvel::XCExtensionTool::EFileType type) override;
    QRX::qrx_image_RGBAn8* LoadPreviewFromFile(const char* path, int width, int height) override;
    void StretchImage(const QRX::qrx_image_RGBAn8& source, QRX::qrx_image_RGBAn8* target, int width,
                      int height, bool keepAspect) override;
    void StretchEngineImage(const XIObserverImage& image, QRX::qrx_image_RGBAn8* target, int width,
                            int height, bool keepAspect) override;
    void MakeSnapleafImage(const QRX::qrx_image_RGBAn8& source, QRX::qrx_image_RGBAn8* target,
                           int width, int height) override;
    bool ConvertImageFileFormat(const char* sourcePath, const char* targetPath,
                                Korvel::XCExtensionTool::EFileType type) override;
    bool GetImageWidthAndHeightWithFilePath(const char* path, int& width, int& height) override;
    bool HasAlphaChannel(const char* path) override;

    /// The uniform type identifier a file type is written as; other types are
    /// told on the platform log and written as JPEG.
    static std::string GetFileUTTypeFromFileType(Korvel::XCExtensionTool::EFileType type);
    /// The path of the last file loaded or inspected.
    static const std::string& LastPath();
};
