// Loading, saving, converting and inspecting files; the drawing operations
// are in MCProxyImageReaderWriterDrawing.cpp.
#include "platform/media/MCProxyImageReaderWriter.h"

#include <memory>

#include "foundation/XCReporter.h"
#include "foundation/qrx_path.h"
#include "image/ImageCodecs.h"
#include "image/XCExtensionTool.h"
#include "image/freeimage/ImageTool.h"
#include "platform/UserFolders.h"
#include "platform/media/MCImageTool.h"
#include "platform/media/PlatformCodecs.h"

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

MCProxyImageReaderWriter::MCProxyImageReaderWriter() {
    platform::media::registerPlatformCodecs();
}

const std::string& MCProxyImageReaderWriter::LastPath() {
    return lastPath();
}

std::string MCProxyImageReaderWriter::GetFileUTTypeFromFileType(XCExtensionTool::EFileType type) {
    std::string identifier = XCExtensionTool::TypeIdentifierOf(type);
    if (identifier.empty()) {
        platform::PlatformLog("GetFileUTTypeFromFileType: unknown type: %d using jpeg",
                              static_cast<int>(type));
        identifier = XCExtensionTool::TypeIdentifierOf(XCExtensionTool::eFileTypeJPEG);
    }
    return identifier;
}

qrx_image_RGBAn8* MCProxyImageReaderWriter::LoadImageFromFilePath(const char* path,
                                                                  bool premultiply) {
    if (!path) return nullptr;
    lastPath() = path;
    const Korvel::ImageCodecs& codecs = Korvel::ImageCodecs::shared();
    const auto readers = codecs.readers(path, false);
    Korvel::LoadedImage loaded;
    const unsigned code = codecs.load(path, loaded);
    if (code != QRX::QRX_IMAGE_OK) {
        if (!readers.empty() && readers.front()->kind == Korvel::CodecKind::kHdr)
            XCReporter::Message(XIReporter::kMessage,
                                "MCProxyImageReaderWriter::LoadImageFromFilePath qrx_hdrtool::load "
                                "failed with error  %d for file: %s\n",
                                static_cast<int>(code), path);
        return nullptr;
    }
    // The table gives straight alpha; premultiplying is this boundary's one conversion.
    if (premultiply && !loaded.hdr && !loaded.codec->alwaysStraight)
        Korvel::PremultiplyAlpha(*loaded.image);
    loaded.image->y_inverted = false;
    return loaded.image.release();
}

qrx_image_RGBAn8* MCProxyImageReaderWriter::LoadImageFromBuffer(const char* data, size_t size) {
    // By content through the table, as a file is read; premultiplied as the
    // file loads that ask for it are (TGA and PSD pixels stay straight).
    Korvel::LoadedImage loaded;
    if (platform::media::loadBytes(data, size, loaded) != QRX::QRX_IMAGE_OK || loaded.hdr)
        return nullptr;
    if (!loaded.codec->alwaysStraight) Korvel::PremultiplyAlpha(*loaded.image);
    loaded.image->y_inverted = false;
    return loaded.image.release();
}

namespace {

// The file type written for a type: those with a type identifier, else JPEG
// (GetFileUTTypeFromFileType has said so on the platform log).
XCExtensionTool::EFileType WrittenType(XCExtensionTool::EFileType type) {
    const std::string identifier = MCProxyImageReaderWriter::GetFileUTTypeFromFileType(type);
    return identifier == "public.jpeg" ? XCExtensionTool::eFileTypeJPEG : type;
}

}  // namespace

bool MCProxyImageReaderWriter::SaveImageToFile(const qrx_image_RGBAn8& image, const char* path,
                                               XCExtensionTool::EFileType type) {
    const std::string identifier = GetFileUTTypeFromFileType(type);
    XCReporter::Message(XIReporter::kMessage,
                        "MCProxyImageReaderWriter::SaveImageToFile: filePathAsNSString = %s "
                        "newUTType = %s",
                        path ? path : "", identifier.c_str());
    const XCExtensionTool::EFileType written =
        identifier == "public.jpeg" ? XCExtensionTool::eFileTypeJPEG : type;
    const unsigned code = path && *path ? Korvel::ImageCodecs::shared().saveAs(path, image, written)
                                        : static_cast<unsigned>(QRX::QRX_IMAGE_CANNOT_CREATE);
    if (code == QRX::QRX_IMAGE_OK) return true;
    if (code == QRX::QRX_IMAGE_CANNOT_CREATE || code == Korvel::IMAGE_TOOL_UNKNOWN_FORMAT) {
        XCReporter::Message(XIReporter::kWarning,
                            "MCProxyImageReaderWriter::SaveImageToFile "
                            "CGImageDestinationCreateWithURL could not create %s",
                            path ? path : "");
        return false;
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
    // Straight pixels from the table's reader to its writer: no premultiplied
    // step in between, so translucent colours keep their values.
    const Korvel::ImageCodecs& codecs = Korvel::ImageCodecs::shared();
    Korvel::LoadedImage loaded;
    if (!sourcePath || codecs.load(sourcePath, loaded) != QRX::QRX_IMAGE_OK || loaded.hdr) {
        XCReporter::Message(XIReporter::kWarning,
                            "MCProxyImageReaderWriter::ConvertImageFileFormat LoadBitmap could not "
                            "load %s",
                            sourcePath ? sourcePath : "");
        return false;
    }
    const bool written =
        targetPath && *targetPath &&
        codecs.saveAs(targetPath, *loaded.image, WrittenType(type)) == QRX::QRX_IMAGE_OK;
    if (!written)
        XCReporter::Message(XIReporter::kWarning,
                            "MCProxyImageReaderWriter::ConvertImageFileFormat BitmapToFile could "
                            "not write %s",
                            targetPath ? targetPath : "");
    return written;
}

bool MCProxyImageReaderWriter::GetImageWidthAndHeightWithFilePath(const char* path, int& width,
                                                                  int& height) {
    if (!path) return false;
    lastPath() = path;
    // The header alone: no pixels are decoded to answer a size.
    Korvel::ImageFileInfo info;
    if (!Korvel::ImageCodecs::shared().info(path, info) || info.width > INT32_MAX ||
        info.height > INT32_MAX)
        return false;
    width = static_cast<int>(info.width);
    height = static_cast<int>(info.height);
    return true;
}

bool MCProxyImageReaderWriter::HasAlphaChannel(const char* path) {
    if (!path) return false;
    lastPath() = path;
    Korvel::ImageFileInfo info;
    return Korvel::ImageCodecs::shared().info(path, info) && info.alpha;
}
