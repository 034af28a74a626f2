#include "platform/media/ImageDestination.h"

#include <stdlib.h>
#include <unistd.h>
#include <QBuffer>
#include <QImageWriter>

#include <cstring>
#include <optional>
#include <stdexcept>

#include "foundation/AtomicFile.h"
#include "image/psd/qrx_psd.h"
#include "image/tga/qrx_tgatool.h"
#include "platform/media/FreeImageFiles.h"

namespace platform::media {

namespace {

struct Destination {
    std::string_view identifier;
    const char* qtFormat;  // the toolkit's writer, when it has one
    std::optional<FreeImageFormat> freeImageFormat;
};

const Destination kDestinations[] = {
    {"public.jpeg", "jpeg", FreeImageFormat::kJPEG},
    {"public.png", "png", std::nullopt},
    {"com.microsoft.bmp", "bmp", std::nullopt},
    {"public.tiff", "tiff", FreeImageFormat::kTIFF},
    {"com.truevision.tga-image", nullptr, FreeImageFormat::kTGA},
    {"com.compuserve.gif", nullptr, FreeImageFormat::kGIF},
    {"com.adobe.photoshop-image", nullptr, std::nullopt},
};

const Destination* findDestination(std::string_view identifier) {
    for (const Destination& d : kDestinations)
        if (d.identifier == identifier) return &d;
    return nullptr;
}

bool toolkitCanWrite(const char* format) {
    if (!format) return false;
    static const QList<QByteArray> formats = QImageWriter::supportedImageFormats();
    return formats.contains(QByteArray(format));
}

// A Photoshop document of one layer, "Background", written by the system's own
// PSD writer, which takes its layers from TGA files: the picture goes through
// a TGA file in a private temporary folder.
bool writePhotoshop(const QImage& image, const std::string& path) {
    const QImage straight = image.convertToFormat(QImage::Format_RGBA8888);
    if (straight.isNull()) return false;
    QRX::qrx_image_RGBAn8 picture(static_cast<unsigned>(straight.width()),
                                  static_cast<unsigned>(straight.height()));
    if (!picture.pixels) return false;
    for (int y = 0; y < straight.height(); ++y)
        std::memcpy(picture.pixels + uint64_t{static_cast<unsigned>(y)} * picture.width,
                    straight.constScanLine(y), size_t{picture.width} * 4);

    const char* tmp = getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/korvel_psd_XXXXXX";
    if (!mkdtemp(folder.data())) return false;
    const std::string layer = folder + "/Background.tga";
    bool written = false;
    if (QRX::qrx_tgatool().save(layer, picture) == QRX::QRX_IMAGE_OK) {
        QRX::qrx_psd::writer writer;
        writer.compression = 1;
        try {
            written = writer.add(layer, QRX::qrx_psd::BLEND_NORMAL, 255) && writer.write(path);
        } catch (const std::runtime_error&) {
            written = false;
        }
    }
    unlink(layer.c_str());
    rmdir(folder.c_str());
    return written;
}

}  // namespace

bool isWritableTypeIdentifier(std::string_view typeIdentifier) {
    const Destination* d = findDestination(typeIdentifier);
    return d && (d->identifier == "com.adobe.photoshop-image" || d->freeImageFormat ||
                 toolkitCanWrite(d->qtFormat));
}

DestinationResult writeImageToFile(const QImage& image, const std::string& path,
                                   std::string_view typeIdentifier) {
    const Destination* d = findDestination(typeIdentifier);
    if (!d || path.empty() || !isWritableTypeIdentifier(typeIdentifier))
        return DestinationResult::kCannotCreate;
    if (image.isNull()) return DestinationResult::kCannotFinalize;
    bool written = false;
    if (d->identifier == "com.adobe.photoshop-image") {
        written = writePhotoshop(image, path);
    } else if (toolkitCanWrite(d->qtFormat)) {
        // Encoded in memory, then written beside the target and renamed over
        // it only when complete (a device or a FIFO is written in place).
        QByteArray bytes;
        QBuffer buffer(&bytes);
        QImageWriter writer(&buffer, QByteArray(d->qtFormat));
        written = buffer.open(QIODevice::WriteOnly) && writer.write(image) &&
                  Korvel::AtomicFile::WriteFile(path, bytes.constData(),
                                                static_cast<size_t>(bytes.size()));
    } else {
        written = writeWithFreeImage(image, path, *d->freeImageFormat);
    }
    return written ? DestinationResult::kWritten : DestinationResult::kCannotFinalize;
}

}  // namespace platform::media
