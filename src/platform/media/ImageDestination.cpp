#include "platform/media/ImageDestination.h"

#include <cstring>
#include <memory>

#include "image/ImageCodecs.h"
#include "image/XCExtensionTool.h"
#include "platform/media/PlatformCodecs.h"

namespace platform::media {

using Korvel::XCExtensionTool;

bool isWritableTypeIdentifier(std::string_view typeIdentifier) {
    const XCExtensionTool::EFileType type = XCExtensionTool::FileTypeOfIdentifier(typeIdentifier);
    return type != XCExtensionTool::eFileTypeNone && Korvel::ImageCodecs::shared().writer(type);
}

DestinationResult writeImageToFile(const QImage& image, const std::string& path,
                                   std::string_view typeIdentifier) {
    const XCExtensionTool::EFileType type = XCExtensionTool::FileTypeOfIdentifier(typeIdentifier);
    if (path.empty() || !isWritableTypeIdentifier(typeIdentifier))
        return DestinationResult::kCannotCreate;
    if (image.isNull()) return DestinationResult::kCannotFinalize;
    // The table's writers take straight alpha: the toolkit un-premultiplies
    // once, here.
    const std::unique_ptr<QRX::qrx_image_RGBAn8> straight(straightImageOf(image));
    if (!straight) return DestinationResult::kCannotFinalize;
    const unsigned code = Korvel::ImageCodecs::shared().saveAs(path, *straight, type);
    if (code == QRX::QRX_IMAGE_OK) return DestinationResult::kWritten;
    return code == QRX::QRX_IMAGE_CANNOT_CREATE ? DestinationResult::kCannotCreate
                                                : DestinationResult::kCannotFinalize;
}

}  // namespace platform::media
