#include "platform/media/PlatformImage.h"

#include <QImage>
#include <QImageReader>

#include <climits>
#include <cstdio>
#include <cstring>

#include "foundation/qrx_path.h"
#include "image/qrx_pixel_limit.h"

namespace platform::media {

PlatformImage::PlatformImage(const QImage& image) {
    if (!image.isNull()) mImage = std::make_shared<const QImage>(image);
}

PlatformImage PlatformImage::fromFile(const std::string& path, bool* tooLarge,
                                      std::string* format) {
    if (tooLarge) *tooLarge = false;
    if (path.empty()) return {};
    // Regular files only: the toolkit's reader would wait for ever on a FIFO
    // and read a device such as /dev/zero without end.
    FILE* probe = QRX::qrx_path::open_regular(path);
    if (!probe) return {};
    fclose(probe);
    // The size from the header first: a picture over the pixel limit is
    // refused before the toolkit allocates it.
    QImageReader reader(QString::fromStdString(path));
    const QSize size = reader.size();
    if (size.isValid() && !QRX::pixels_allowed(static_cast<unsigned>(size.width()),
                                               static_cast<unsigned>(size.height()))) {
        if (tooLarge) *tooLarge = true;
        return {};
    }
    if (format) *format = reader.format().toUpper().toStdString();
    QImage image;
    if (!reader.read(&image) || !QRX::pixels_allowed(static_cast<unsigned>(image.width()),
                                                     static_cast<unsigned>(image.height())))
        return {};
    return PlatformImage(image);
}

PlatformImage PlatformImage::fromPixels(const uint8_t* rgba, int width, int height,
                                        bool premultiplied) {
    if (!rgba || width <= 0 || height <= 0) return {};
    QImage image(width, height,
                 premultiplied ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888);
    if (image.isNull()) return {};
    const size_t rowBytes = size_t{static_cast<unsigned>(width)} * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), rgba + rowBytes * static_cast<unsigned>(y), rowBytes);
    return PlatformImage(image);
}

int PlatformImage::width() const {
    return mImage ? mImage->width() : 0;
}

int PlatformImage::height() const {
    return mImage ? mImage->height() : 0;
}

double PlatformImage::scale() const {
    return mImage ? mImage->devicePixelRatio() : 1.0;
}

std::vector<uint8_t> PlatformImage::premultipliedPixels() const {
    if (!mImage) return {};
    const QImage pixels = mImage->convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (pixels.isNull()) return {};
    const size_t rowBytes = size_t{static_cast<unsigned>(pixels.width())} * 4;
    std::vector<uint8_t> out(rowBytes * static_cast<unsigned>(pixels.height()));
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(out.data() + rowBytes * static_cast<unsigned>(y), pixels.constScanLine(y),
                    rowBytes);
    return out;
}

const QImage& PlatformImage::qImage() const {
    static const QImage none;
    return mImage ? *mImage : none;
}

}  // namespace platform::media
