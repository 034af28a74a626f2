// Loading, saving, converting and inspecting files; the drawing operations
// are in MCProxyImageReaderWriterDrawing.cpp.
#include "platform/media/MCProxyImageReaderWriter.h"

#include <cstring>
#include <memory>

#include "foundation/XCReporter.h"
#include "foundation/qrx_path.h"
#include "image/XCExtensionTool.h"
#include "image/freeimage/ImageTool.h"
#include "image/hdr/qrx_hdrtool.h"
#include "image/psd/qrx_psdtool.h"
#include "image/tga/qrx_tgatool.h"
#include "platform/UserFolders.h"
#include "platform/media/Bitmap.h"
#include "platform/media/ImageDestination.h"
#include "platform/media/MCImageTool.h"

using Korvel::XCExtensionTool;
using Korvel::XCReporter;
using Korvel::XIReporter;
using QRX::qrx_image_RGBAn8;

namespace {

std::string& lastPath() {
    static std::string* path = new std::string;
    return *path;
}

}  // namespace

const std::string& MCProxyImageReaderWriter::LastPath() {
    return lastPath();
}

std::string MCProxyImageReaderWriter::GetFileUTTypeFromFileType(XCExtensionTool::EFileType type) {
    switch (type) {
        case XCExtensionTool::eFileTypeJPEG:
            return "public.jpeg";
        case XCExtensionTool::eFileTypeBMP:
            return "com.microsoft.bmp";
        case XCExtensionTool::eFileTypePNG:
            return "public.png";
        case XCExtensionTool::eFileTypeTGA:
            return "com.truevision.tga-image";
        case XCExtensionTool::eFileTypeTIFF:
            return "public.tiff";
        case XCExtensionTool::eFileTypeGIF:
            return "com.compuserve.gif";
        case XCExtensionTool::eFileTypePhotoshop:
            return "com.adobe.photoshop-image";
        default:
            platform::PlatformLog("GetFileUTTypeFromFileType: unknown type: %d using jpeg",
                                  static_cast<int>(type));
            return "public.jpeg";
    }
}

qrx_image_RGBAn8* MCProxyImageReaderWriter::LoadImageFromFilePath(const char* path,
                                                                  bool premultiply) {
    if (!path) return nullptr;
    lastPath() = path;
    const QRX::qrx_path file(path);
    if (XCExtensionTool::IsHDRExtension(path)) {
        auto picture = std::make_unique<QRX::qrx_image_hdr>();
        const unsigned code = QRX::qrx_hdrtool().load(path, *picture);
        if (code != QRX::QRX_IMAGE_OK) {
            XCReporter::Message(XIReporter::kMessage,
                                "MCProxyImageReaderWriter::LoadImageFromFilePath qrx_hdrtool::load "
                                "failed with error  %d for file: %s\n",
                                static_cast<int>(code), path);
            return nullptr;
        }
        return picture.release();
    }
    auto image = std::make_unique<qrx_image_RGBAn8>();
    if (file.use_extension(".tga")) {
        // A TGA file the codec refuses is not tried elsewhere.
        if (QRX::qrx_tgatool().load(path, *image) != QRX::QRX_IMAGE_OK) return nullptr;
    } else if (file.use_extension(".psd")) {
        if (QRX::qrx_psdtool().load(path, *image) != QRX::QRX_IMAGE_OK) return nullptr;
    } else {
        const Korvel::ImageTool tool;
        if (tool.load_nocache(path, *image, premultiply) != QRX::QRX_IMAGE_OK) {
            // FreeImage could not: the toolkit's own decoders get the file.
            image = std::make_unique<qrx_image_RGBAn8>();
            const auto picture = platform::media::PlatformImage::fromFile(lastPath());
            if (picture.isNull() || !MCImageTool::convertNSImage(picture, image.get()))
                return nullptr;
        }
    }
    image->y_inverted = false;
    return image.release();
}

qrx_image_RGBAn8* MCProxyImageReaderWriter::LoadImageFromBuffer(const char* data, size_t size) {
    OpenGL::Image::Bitmap bitmap;
    if (!bitmap.LoadBitmap(data, size)) return nullptr;
    auto image =
        std::make_unique<qrx_image_RGBAn8>(bitmap.GetBitmapWidth(), bitmap.GetBitmapHeight());
    if (!image->pixels) return nullptr;
    std::memcpy(image->pixels, bitmap.GetBitmapData(), image->pixel_count() * 4);
    return image.release();
}

bool MCProxyImageReaderWriter::SaveImageToFile(const qrx_image_RGBAn8& image, const char* path,
                                               XCExtensionTool::EFileType type) {
    const std::string identifier = GetFileUTTypeFromFileType(type);
    XCReporter::Message(XIReporter::kMessage,
                        "MCProxyImageReaderWriter::SaveImageToFile: filePathAsNSString = %s "
                        "newUTType = %s",
                        path ? path : "", identifier.c_str());
    const auto picture = MCImageTool::createNSImageFromQRXImage(&image);
    switch (platform::media::writeImageToFile(picture.qImage(), path ? path : "", identifier)) {
        case platform::media::DestinationResult::kWritten:
            return true;
        case platform::media::DestinationResult::kCannotCreate:
            XCReporter::Message(XIReporter::kWarning,
                                "MCProxyImageReaderWriter::SaveImageToFile "
                                "CGImageDestinationCreateWithURL could not create %s",
                                path ? path : "");
            return false;
        case platform::media::DestinationResult::kCannotFinalize:
            break;
    }
    XCReporter::Message(XIReporter::kWarning,
                        "MCProxyImageReaderWriter::SaveImageToFile CGImageDestinationFinalize "
                        "could not finalize %s",
                        path ? path : "");
    return false;
}

bool MCProxyImageReaderWriter::ConvertImageFileFormat(const char* sourcePath,
                                                      const char* targetPath,
                                                      XCExtensionTool::EFileType type) {
    OpenGL::Image::Bitmap bitmap;
    if (!sourcePath || !bitmap.LoadBitmap(sourcePath)) {
        XCReporter::Message(XIReporter::kWarning,
                            "MCProxyImageReaderWriter::ConvertImageFileFormat LoadBitmap could not "
                            "load %s",
                            sourcePath ? sourcePath : "");
        return false;
    }
    const bool written =
        targetPath && bitmap.BitmapToFile(targetPath, GetFileUTTypeFromFileType(type));
    if (!written)
        XCReporter::Message(XIReporter::kWarning,
                            "MCProxyImageReaderWriter::ConvertImageFileFormat BitmapToFile could "
                            "not write %s",
                            targetPath ? targetPath : "");
    return written;
}

bool MCProxyImageReaderWriter::GetImageWidthAndHeightWithFilePath(const char* path, int& width,
                                                                  int& height) {
    const std::unique_ptr<qrx_image_RGBAn8> image(LoadImageFromFilePath(path, false));
    if (!image) return false;
    width = static_cast<int>(image->width);
    height = static_cast<int>(image->height);
    return true;
}

bool MCProxyImageReaderWriter::HasAlphaChannel(const char* path) {
    if (!path || XCExtensionTool::IsHDRExtension(path)) return false;
    lastPath() = path;
    OpenGL::Image::Bitmap bitmap;
    if (!bitmap.LoadBitmap(path)) return false;
    return bitmap.GetBitmapAlphaInfo() != OpenGL::Image::Bitmap::kAlphaNone;
}
