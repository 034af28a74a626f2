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

class XCImageTool {
public:
    using EFileType = Korvel::XCExtensionTool::EFileType;

    // The singleton, made without products on the first call.
    static XCImageTool* Create();

    // Takes a new image reader-writer, movie reader and movie writer from the
    // factory (not kept); the products it held before are deleted. A null
    // factory leaves the services without products.
    void SetRenderingProductFactory(XIRenderingProductFactory* factory);

    // Alpha, at this facade and its reader-writer: every image handed in or
    // out holds straight (unpremultiplied) alpha, except the two loads that
    // say otherwise: LoadImageFromFilePath with `premultiply`, and
    // LoadImageFromBuffer, whose colours are premultiplied. HDR files load as
    // RGBE pixels.
    QRX::qrx_image_RGBAn8* LoadImageFromFilePath(const char* path, bool premultiply);
    QRX::qrx_image_RGBAn8* LoadImageFromBuffer(const char* data, size_t size);
    bool SaveImageToFile(const QRX::qrx_image_RGBAn8& image, const char* path, EFileType type);
    // The loader's picture of the path when it has one (not for HDR files),
    // else HDR files tone-mapped (a 2:1 panorama of width x height), else the
    // reader-writer's preview. Pixels have straight alpha.
    QRX::qrx_image_RGBAn8* LoadPreviewFromFile(const char* path, int width, int height,
                                               XIMipMapLoader* loader = nullptr);
    void StretchImage(const QRX::qrx_image_RGBAn8& source, QRX::qrx_image_RGBAn8* target, int width,
                      int height, bool keepAspect);
    void StretchEngineImage(const XIObserverImage& image, QRX::qrx_image_RGBAn8* target, int width,
                            int height, bool keepAspect);
    void MakeSnapleafImage(const QRX::qrx_image_RGBAn8& source, QRX::qrx_image_RGBAn8* target,
                           int width, int height);
    bool GetImageWidthAndHeightWithFilePath(const char* path, int& width, int& height,
                                            XIMipMapLoader* loader = nullptr);
    // False for a missing file; movies answer their size, images theirs.
    bool GetImageFileWidthAndHeight(const char* path, int& width, int& height,
                                    XIMipMapLoader* loader = nullptr);
    // All three outputs 0 first; false for files the codec table does not
    // read as movies, whatever their extension.
    bool GetMovieSizeAndDuration(const char* path, int& width, int& height, int& duration);
    bool ConvertImageFileFormat(const char* sourcePath, const char* targetPath, EFileType type);
    bool ImageFileHasAlphaChannel(const char* path);
    bool GetCodecListAndTypes(std::vector<std::string>& names, std::vector<long>& types);

    // A new owning copy: same size, pixels and y_inverted flag.
    static QRX::qrx_image_RGBAn8* CloneImage(const QRX::qrx_image_RGBAn8& image);
    // A new image holding a copy of the observer's pixels; null when its width,
    // height or pixels are missing.
    static QRX::qrx_image_RGBAn8* Convert(const XIObserverImage& image);
    // A new image of the engine picture's pixels, every alpha set to 255;
    // null when its width, height or pixels are missing.
    static QRX::qrx_image_RGBAn8* Convert(const KvVxl::IVxlImage& image);
    // Copies onto every target pixel the source pixel at the same relative
    // place when that one is fully opaque.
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
