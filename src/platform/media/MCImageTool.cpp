#include "platform/media/MCImageTool.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstring>

#include "platform/ui/Screen.h"

using platform::media::PlatformImage;

using QRX::qrx_image_RGBAn8;
using QRX::qrx_RGBAn8;

namespace {

double mainScreenScale() {
    if (const platform::Screen* screen = platform::Screen::mainScreen())
        if (screen->backingScaleFactor() > 0) return screen->backingScaleFactor();
    return 1.0;
}

// The pixels of a picture, one point per pixel.
QImage pixelsOf(const QImage& image) {
    QImage pixels = image;
    pixels.setDevicePixelRatio(1.0);
    return pixels;
}

QImage newContext(int width, int height,
                  QImage::Format format = QImage::Format_RGBA8888_Premultiplied) {
    if (width <= 0 || height <= 0) return {};
    QImage context(width, height, format);
    if (context.isNull()) return {};
    context.fill(Qt::transparent);
    return context;
}

QImage contextWith(const QImage& image) {
    if (image.isNull()) return {};
    return pixelsOf(image).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

}  // namespace

PlatformImage MCImageTool::CGImageFromNSImage(const PlatformImage& image) {
    return PlatformImage(pixelsOf(image.qImage()));
}

PlatformImage MCImageTool::createRGBABitmapContextWithWidth(int width, int height) {
    return PlatformImage(newContext(width, height));
}

PlatformImage MCImageTool::createRGBABitmapContext(const PlatformImage& image) {
    return PlatformImage(contextWith(image.qImage()));
}

bool MCImageTool::convertNSImage(const PlatformImage& image, qrx_image_RGBAn8* target,
                                 int desiredWidth, int desiredHeight, bool yInverted,
                                 bool straight) {
    const QImage& source = image.qImage();
    if (!target || source.isNull()) return false;
    // The canvas is measured in points; the screen's scale gives its pixels.
    const double scale = mainScreenScale();
    const double pointsWide = std::trunc(desiredWidth * (1.0 / scale));
    const double pointsHigh = std::trunc(desiredHeight * (1.0 / scale));
    if (pointsWide < 1.0 || pointsHigh < 1.0) return false;
    const int pixelsWide = static_cast<int>(std::lround(pointsWide * scale));
    const int pixelsHigh = static_cast<int>(std::lround(pointsHigh * scale));
    if (uint64_t{static_cast<unsigned>(pixelsWide)} * static_cast<unsigned>(pixelsHigh) >
        UINT32_MAX)
        return false;
    // 16 bits per premultiplied channel: a faint pixel keeps its colour
    // through the premultiplied drawing.
    QImage canvas = newContext(pixelsWide, pixelsHigh, QImage::Format_RGBA64_Premultiplied);
    if (canvas.isNull()) return false;
    canvas.setDevicePixelRatio(scale);
    {
        // Smooth scaling averages every source pixel when shrinking, which a
        // bilinear draw alone would not; the painter then copies it in.
        QImage drawn = pixelsOf(source).convertToFormat(QImage::Format_RGBA64_Premultiplied);
        if (drawn.size() != canvas.size())
            drawn = drawn.scaled(canvas.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (drawn.isNull()) return false;
        if (yInverted) drawn = drawn.mirrored(false, true);
        drawn.setDevicePixelRatio(scale);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRectF(0, 0, pointsWide, pointsHigh), drawn);
    }
    const QImage pixels =
        straight ? pixelsOf(canvas).convertToFormat(QImage::Format_RGBA8888) : contextWith(canvas);
    if (pixels.isNull()) return false;

    const unsigned width = static_cast<unsigned>(pixels.width());
    const unsigned height = static_cast<unsigned>(pixels.height());
    if (target->width != width || target->height != height || !target->pixels) {
        // A new array belongs to the target whatever it held before, so that
        // it is freed with the image.
        qrx_RGBAn8* block = qrx_image_RGBAn8::allocate(uint64_t{width} * height, true);
        if (!block) return false;
        target->resize(width, height, block, true);
    }
    for (unsigned y = 0; y < height; ++y)
        std::memcpy(target->pixels + uint64_t{y} * width, pixels.constScanLine(static_cast<int>(y)),
                    size_t{width} * 4);
    return true;
}

bool MCImageTool::convertNSImage(const PlatformImage& source, qrx_image_RGBAn8* target) {
    if (!target) return false;
    return convertNSImage(source, target, source.width(), source.height(), target->y_inverted);
}

PlatformImage MCImageTool::createNSImageFromQRXPixels(const unsigned char* pixels, int width,
                                                      int height, bool yflipped) {
    if (!pixels || width <= 0 || height <= 0) return {};
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull()) return {};
    const size_t rowBytes = size_t{static_cast<unsigned>(width)} * 4;
    for (int y = 0; y < height; ++y) {
        const int row = yflipped ? height - 1 - y : y;
        std::memcpy(image.scanLine(row), pixels + rowBytes * static_cast<unsigned>(y), rowBytes);
    }
    return PlatformImage(image);
}

PlatformImage MCImageTool::createNSImageFromStraightQRXImage(const qrx_image_RGBAn8* image) {
    if (!image || image->width == 0 || image->height == 0 || !image->pixels) return {};
    if (image->width > INT32_MAX || image->height > INT32_MAX) return {};
    const int width = static_cast<int>(image->width);
    const int height = static_cast<int>(image->height);
    QImage picture(width, height, QImage::Format_RGBA8888);
    if (picture.isNull()) return {};
    const size_t rowBytes = size_t{image->width} * 4;
    for (int y = 0; y < height; ++y) {
        const int row = image->y_inverted ? height - 1 - y : y;
        std::memcpy(picture.scanLine(row),
                    reinterpret_cast<const unsigned char*>(image->pixels) +
                        rowBytes * static_cast<unsigned>(y),
                    rowBytes);
    }
    return PlatformImage(picture);
}

PlatformImage MCImageTool::createNSImageFromQRXImage(const qrx_image_RGBAn8* image) {
    if (!image || image->width == 0 || image->height == 0 || !image->pixels) return {};
    if (image->width > INT32_MAX || image->height > INT32_MAX) return {};
    return createNSImageFromQRXPixels(reinterpret_cast<const unsigned char*>(image->pixels),
                                      static_cast<int>(image->width),
                                      static_cast<int>(image->height), image->y_inverted);
}
