#include "platform/media/ImageDestination.h"

#include <cstring>
#include <memory>

#include "image/ImageCodecs.h"
#include "image/XCExtensionTool.h"
#include "platform/media/PlatformCodecs.h"

namespace platform::media {

namespace {

using Korvel::XCExtensionTool;

struct Destination {
    std::string_view identifier;
    XCExtensionTool::EFileType type;
};

// Type identifiers and the file types of the codec table they name.
constexpr Destination kDestinations[] = {
    {"public.jpeg", XCExtensionTool::eFileTypeJPEG},
    {"public.png", XCExtensionTool::eFileTypePNG},
    {"com.microsoft.bmp", XCExtensionTool::eFileTypeBMP},
    {"public.tiff", XCExtensionTool::eFileTypeTIFF},
    {"com.truevision.tga-image", XCExtensionTool::eFileTypeTGA},
    {"com.compuserve.gif", XCExtensionTool::eFileTypeGIF},
    {"com.adobe.photoshop-image", XCExtensionTool::eFileTypePhotoshop},
};

const Destination* findDestination(std::string_view identifier) {
    for (const Destination& d : kDestinations)
        if (d.identifier == identifier) return &d;
    return nullptr;
}

}  // namespace

bool isWritableTypeIdentifier(std::string_view typeIdentifier) {
    const Destination* d = findDestination(typeIdentifier);
    return d && Korvel::ImageCodecs::shared().writer(d->type);
}

DestinationResult writeImageToFile(const QImage& image, const std::string& path,
                                   std::string_view typeIdentifier) {
    const Destination* d = findDestination(typeIdentifier);
    if (!d || path.empty() || !isWritableTypeIdentifier(typeIdentifier))
        return DestinationResult::kCannotCreate;
    if (image.isNull()) return DestinationResult::kCannotFinalize;
    // The table's writers take straight alpha: the toolkit un-premultiplies
    // once, here.
    const std::unique_ptr<QRX::qrx_image_RGBAn8> straight(straightImageOf(image));
    if (!straight) return DestinationResult::kCannotFinalize;
    const unsigned code = Korvel::ImageCodecs::shared().saveAs(path, *straight, d->type);
    if (code == QRX::QRX_IMAGE_OK) return DestinationResult::kWritten;
    return code == QRX::QRX_IMAGE_CANNOT_CREATE ? DestinationResult::kCannotCreate
                                                : DestinationResult::kCannotFinalize;
}

}  // namespace platform::media
