#include "platform/media/PlatformCodecs.h"

#include <QImageReader>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/qrx_path.h"
#include "image/ImageCodecs.h"
#include "image/qrx_pixel_limit.h"
#include "platform/media/MovieInput.h"
#include "platform/media/PlatformImage.h"

namespace platform::media {

using Korvel::ImageCodecs;
using Korvel::ImageFileInfo;
using Korvel::LoadedImage;
using QRX::qrx_image_RGBAn8;

namespace {

// Regular files only: the toolkit's reader would wait for ever on a FIFO.
bool isRegular(const std::string& path) {
    FILE* probe = QRX::qrx_path::open_regular(path);
    if (!probe) return false;
    fclose(probe);
    return true;
}

// What a picture the toolkit decoded holds: channels and bits as its pixel
// format stores them (a palette as its entries of 8 bits).
ImageFileInfo describe(const QImage& picture, const std::string& format) {
    ImageFileInfo info;
    info.format = format;
    info.width = static_cast<unsigned>(picture.width());
    info.height = static_cast<unsigned>(picture.height());
    info.alpha = picture.hasAlphaChannel();
    const QPixelFormat pixels = picture.pixelFormat();
    if (pixels.colorModel() == QPixelFormat::Indexed) {
        info.channels = info.alpha ? 4 : 3;
        info.bitsPerChannel = 8;
    } else {
        const bool grey = pixels.colorModel() == QPixelFormat::Grayscale ||
                          pixels.colorModel() == QPixelFormat::Alpha;
        info.channels = (grey ? 1 : 3) + (info.alpha && !grey ? 1 : 0);
        info.bitsPerChannel = static_cast<unsigned>(picture.depth()) /
                              std::max(1u, static_cast<unsigned>(pixels.channelCount()));
    }
    return info;
}

unsigned loadWithToolkit(const std::string& path, LoadedImage& out, const QRX::qrx_log*) {
    bool tooLarge = false;
    std::string format;
    const PlatformImage picture = PlatformImage::fromFile(path, &tooLarge, &format);
    if (tooLarge) return QRX::QRX_IMAGE_TOO_LARGE;
    if (picture.isNull()) return QRX::QRX_IMAGE_CORRUPTED;
    std::unique_ptr<qrx_image_RGBAn8> image(straightImageOf(picture.qImage()));
    if (!image) return QRX::QRX_IMAGE_CANNOT_ALLOCATE;
    out.file = describe(picture.qImage(), format);
    out.image = std::move(image);
    return QRX::QRX_IMAGE_OK;
}

bool infoWithToolkit(const std::string& path, ImageFileInfo& out) {
    if (!isRegular(path)) return false;
    QImageReader reader(QString::fromStdString(path));
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid() || size.isEmpty()) return false;
    out.format = reader.format().toUpper().toStdString();
    out.width = static_cast<unsigned>(size.width());
    out.height = static_cast<unsigned>(size.height());
    const QImage::Format format = reader.imageFormat();
    out.alpha = format != QImage::Format_Invalid &&
                QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha;
    return true;
}

// The first frame of a movie, at its stored size.
unsigned loadMovieFrame(const std::string& path, LoadedImage& out, const QRX::qrx_log*) {
    std::unique_ptr<MovieInput> movie;
    std::string error;
    if (MovieInput::open(path, movie, error) != MovieInput::OpenResult::kOpened)
        return QRX::QRX_IMAGE_CANNOT_OPEN;
    // Shown with its pixel aspect, as the movie's natural size says; a size
    // over the pixel limit is refused before a frame is decoded.
    int width = 0, height = 0;
    movie->naturalSize(width, height);
    if (!QRX::pixels_allowed(static_cast<unsigned>(std::max(width, 0)),
                             static_cast<unsigned>(std::max(height, 0))))
        return QRX::QRX_IMAGE_TOO_LARGE;
    const QImage frame = movie->hasVideo() ? movie->frameAt(0) : QImage();
    if (frame.isNull() || frame.width() == 0 || frame.height() == 0)
        return QRX::QRX_IMAGE_CORRUPTED;
    QImage shown = frame;
    if (width > 0 && height > 0 && (width != frame.width() || height != frame.height()))
        shown = frame.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::unique_ptr<qrx_image_RGBAn8> image(straightImageOf(shown));
    if (!image) return QRX::QRX_IMAGE_CANNOT_ALLOCATE;
    out.file = {"movie", image->width, image->height, false, 3, 8};
    out.image = std::move(image);
    return QRX::QRX_IMAGE_OK;
}

bool infoOfMovie(const std::string& path, ImageFileInfo& out) {
    std::unique_ptr<MovieInput> movie;
    std::string error;
    if (MovieInput::open(path, movie, error) != MovieInput::OpenResult::kOpened ||
        !movie->hasVideo())
        return false;
    int width = 0, height = 0;
    movie->naturalSize(width, height);
    if (width <= 0 || height <= 0) return false;
    out = {"movie", static_cast<unsigned>(width), static_cast<unsigned>(height), false};
    return true;
}

}  // namespace

QRX::qrx_image_RGBAn8* straightImageOf(const QImage& picture) {
    if (picture.isNull()) return nullptr;
    // The toolkit un-premultiplies with rounding where the picture needs it.
    const QImage straight = picture.convertToFormat(QImage::Format_RGBA8888);
    if (straight.isNull()) return nullptr;
    auto image = std::make_unique<qrx_image_RGBAn8>(static_cast<unsigned>(straight.width()),
                                                    static_cast<unsigned>(straight.height()));
    if (!image->pixels) return nullptr;
    for (int y = 0; y < straight.height(); ++y)
        std::memcpy(image->pixels + uint64_t{static_cast<unsigned>(y)} * image->width,
                    straight.constScanLine(y), size_t{image->width} * 4);
    return image.release();
}

ImageCodecs::PlatformReaders platformReaders() {
    return {&loadWithToolkit, &infoWithToolkit, &loadMovieFrame, &infoOfMovie};
}

void registerPlatformCodecs() {
    ImageCodecs::shared().addPlatformReaders(platformReaders());
}

unsigned loadBytes(const void* bytes, size_t length, LoadedImage& out) {
    if (!bytes || length == 0) return QRX::QRX_IMAGE_CANNOT_OPEN;
    const int fd = memfd_create("image-bytes", MFD_CLOEXEC);
    if (fd < 0) return QRX::QRX_IMAGE_CANNOT_OPEN;
    const auto* at = static_cast<const char*>(bytes);
    size_t left = length;
    while (left > 0) {
        const ssize_t written = write(fd, at, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            close(fd);
            return QRX::QRX_IMAGE_CANNOT_OPEN;
        }
        at += written;
        left -= static_cast<size_t>(written);
    }
    // Each codec opens the memory file afresh through its name in /proc.
    const unsigned code =
        ImageCodecs::shared().loadByContent("/proc/self/fd/" + std::to_string(fd), out);
    close(fd);
    return code;
}

}  // namespace platform::media
