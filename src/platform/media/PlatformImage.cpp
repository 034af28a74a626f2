#include "platform/media/PlatformImage.h"

#include <QImage>

#include <climits>
#include <cstdio>
#include <cstring>

#include "foundation/qrx_path.h"

namespace platform::media {

PlatformImage::PlatformImage(const QImage& image) {
    if (!image.isNull()) mImage = std::make_shared<const QImage>(image);
}

PlatformImage PlatformImage::fromFile(const std::string& path) {
    if (path.empty()) return {};
    // Regular files only: the toolkit's reader would wait for ever on a FIFO
    // and read a device such as /dev/zero without end.
    FILE* probe = QRX::qrx_path::open_regular(path);
    if (!probe) return {};
    fclose(probe);
    // The toolkit's reader refuses sizes beyond its allocation limit, so a
    // hostile file cannot make it allocate without bound.
    return PlatformImage(QImage(QString::fromStdString(path)));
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
