#include "platform/media/Bitmap.h"

#include <QColorSpace>
#include <QImage>

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "image/ImageCodecs.h"
#include "platform/media/ImageDestination.h"
#include "platform/media/PlatformCodecs.h"

namespace OpenGL::Image {

struct BitmapStruct {
    bool hasData = false;       // pixels present and not yet made into an image
    std::vector<uint8_t> data;  // the pixels the bitmap owns (loads, copies)
    bool copied = false;
    size_t bitsPerPixel = 0;
    size_t bitsPerComponent = 0;
    size_t samplesPerPixel = 0;
    uint32_t bitmapInfo = 0;
    uint32_t alphaInfo = 0;
    uint32_t colorSpaceModel = 0;
    platform::media::PlatformImage image;  // the last image made from the pixels
    bool sizeSet = false;
    const uint8_t* pixels = nullptr;  // into `data`, or the caller's bytes
    unsigned height = 0;
    unsigned width = 0;
    unsigned componentsPerPixel = 0;
    unsigned rowBytes = 0;
    unsigned size = 0;

    // Deep copy: pixels that belonged to someone else become the copy's own.
    void copyFrom(const BitmapStruct& other) {
        *this = other;
        if (!other.pixels) return;
        if (other.pixels != other.data.data()) data.assign(other.pixels, other.pixels + other.size);
        pixels = data.data();
        copied = true;
    }
};

namespace {

uint32_t colorModelOf(const QImage& image) {
    switch (image.pixelFormat().colorModel()) {
        case QPixelFormat::Grayscale:
        case QPixelFormat::Alpha:
            return Bitmap::kModelMonochrome;
        case QPixelFormat::RGB:
        case QPixelFormat::BGR:
            return Bitmap::kModelRGB;
        case QPixelFormat::CMYK:
            return Bitmap::kModelCMYK;
        case QPixelFormat::Indexed:
            return Bitmap::kModelIndexed;
        default:
            return Bitmap::kModelUnknown;
    }
}

size_t bitsPerComponentOf(QImage::Format format) {
    switch (format) {
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
            return 1;
        case QImage::Format_RGB444:
        case QImage::Format_ARGB4444_Premultiplied:
            return 4;
        case QImage::Format_RGB16:
        case QImage::Format_RGB555:
        case QImage::Format_ARGB8555_Premultiplied:
            return 5;
        case QImage::Format_RGB666:
        case QImage::Format_ARGB6666_Premultiplied:
            return 6;
        case QImage::Format_BGR30:
        case QImage::Format_A2BGR30_Premultiplied:
        case QImage::Format_RGB30:
        case QImage::Format_A2RGB30_Premultiplied:
            return 10;
        case QImage::Format_RGBX64:
        case QImage::Format_RGBA64:
        case QImage::Format_RGBA64_Premultiplied:
        case QImage::Format_Grayscale16:
        case QImage::Format_RGBX16FPx4:
        case QImage::Format_RGBA16FPx4:
        case QImage::Format_RGBA16FPx4_Premultiplied:
            return 16;
        case QImage::Format_RGBX32FPx4:
        case QImage::Format_RGBA32FPx4:
        case QImage::Format_RGBA32FPx4_Premultiplied:
            return 32;
        default:
            return 8;
    }
}

bool isPremultiplied(QImage::Format format) {
    return format == QImage::Format_ARGB32_Premultiplied ||
           format == QImage::Format_RGBA8888_Premultiplied ||
           format == QImage::Format_ARGB8565_Premultiplied ||
           format == QImage::Format_ARGB6666_Premultiplied ||
           format == QImage::Format_ARGB8555_Premultiplied ||
           format == QImage::Format_ARGB4444_Premultiplied ||
           format == QImage::Format_A2BGR30_Premultiplied ||
           format == QImage::Format_A2RGB30_Premultiplied ||
           format == QImage::Format_RGBA64_Premultiplied ||
           format == QImage::Format_RGBA16FPx4_Premultiplied ||
           format == QImage::Format_RGBA32FPx4_Premultiplied;
}

// What a decoded source was made of.
struct SourceInfo {
    uint32_t model = Bitmap::kModelUnknown;
    size_t bitsPerPixel = 0;
    size_t bitsPerComponent = 0;
    uint32_t alphaInfo = Bitmap::kAlphaNone;
};

SourceInfo describe(const QImage& source) {
    SourceInfo info;
    info.model = colorModelOf(source);
    info.bitsPerPixel = static_cast<size_t>(source.depth());
    info.bitsPerComponent = bitsPerComponentOf(source.format());
    info.alphaInfo = !source.hasAlphaChannel()          ? Bitmap::kAlphaNone
                     : isPremultiplied(source.format()) ? Bitmap::kAlphaPremultipliedLast
                                                        : Bitmap::kAlphaLast;
    return info;
}

// Draws a decoded source into sRGB premultiplied RGBA pixels and records what
// it was made of. Sources of other colour models or depths are refused; on
// refusal `out` is left alone.
bool decode(const QImage& source, const SourceInfo& info, BitmapStruct& out) {
    if (source.isNull()) return false;
    if (info.model != Bitmap::kModelMonochrome && info.model != Bitmap::kModelRGB &&
        info.model != Bitmap::kModelCMYK && info.model != Bitmap::kModelIndexed)
        return false;
    if (info.bitsPerPixel < 8 || info.bitsPerPixel > 32 || info.bitsPerComponent == 0) return false;

    QImage drawn = source;
    if (drawn.colorSpace().isValid() && drawn.colorSpace() != QColorSpace(QColorSpace::SRgb) &&
        info.model != Bitmap::kModelMonochrome)
        drawn.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    drawn = drawn.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (drawn.isNull()) {
        fputs("Context not created!", stderr);
        return false;
    }
    const unsigned width = static_cast<unsigned>(drawn.width());
    const unsigned height = static_cast<unsigned>(drawn.height());
    const uint64_t bytes = uint64_t{width} * height * 4;
    if (bytes > UINT32_MAX) return false;
    std::vector<uint8_t> pixels;
    try {
        pixels.resize(bytes);
    } catch (const std::bad_alloc&) {
        fputs("Context not created!", stderr);
        return false;
    }
    for (unsigned y = 0; y < height; ++y)
        std::memcpy(pixels.data() + uint64_t{y} * width * 4,
                    drawn.constScanLine(static_cast<int>(y)), size_t{width} * 4);

    BitmapStruct loaded;
    loaded.data = std::move(pixels);
    loaded.pixels = loaded.data.data();
    loaded.hasData = true;
    loaded.width = width;
    loaded.height = height;
    loaded.bitsPerPixel = info.bitsPerPixel;
    loaded.bitsPerComponent = info.bitsPerComponent;
    loaded.componentsPerPixel = static_cast<unsigned>(info.bitsPerPixel / info.bitsPerComponent);
    loaded.samplesPerPixel = 4;
    loaded.rowBytes = width * 4;
    loaded.size = static_cast<unsigned>(bytes);
    loaded.sizeSet = true;
    loaded.alphaInfo = info.alphaInfo;
    loaded.bitmapInfo = info.alphaInfo;
    loaded.colorSpaceModel = info.model;
    out = std::move(loaded);
    return true;
}

bool decode(const QImage& source, BitmapStruct& out) {
    return decode(source, describe(source), out);
}

// A picture the codec table loaded: drawn as any source is, with what the
// codec learnt of the file as its make-up.
bool decode(const Korvel::LoadedImage& loaded, BitmapStruct& out) {
    if (!loaded.image || loaded.hdr || !loaded.image->pixels) return false;
    const QRX::qrx_image_RGBAn8& image = *loaded.image;
    if (image.width == 0 || image.height == 0 || image.width > INT_MAX || image.height > INT_MAX)
        return false;
    const Korvel::ImageFileInfo& file = loaded.file;
    SourceInfo info;
    const unsigned channels = file.channels ? file.channels : 4;
    info.model = channels <= 2 ? Bitmap::kModelMonochrome : Bitmap::kModelRGB;
    info.bitsPerComponent = file.bitsPerChannel ? file.bitsPerChannel : 8;
    info.bitsPerPixel = channels * info.bitsPerComponent;
    info.alphaInfo = file.alpha ? Bitmap::kAlphaLast : Bitmap::kAlphaNone;
    // The table's pixels are straight RGBA, top row first; shared, not copied.
    const QImage straight(reinterpret_cast<const uchar*>(image.pixels),
                          static_cast<int>(image.width), static_cast<int>(image.height),
                          static_cast<qsizetype>(image.width) * 4, QImage::Format_RGBA8888);
    return decode(straight, info, out);
}

}  // namespace

Bitmap::Bitmap() : mBitmap(std::make_unique<BitmapStruct>()) {}

Bitmap::Bitmap(const platform::media::PlatformImage& image) : Bitmap() {
    LoadBitmap(image);
}

Bitmap::Bitmap(const std::string& path) : Bitmap() {
    LoadBitmap(path);
}

Bitmap::Bitmap(const char* path) : Bitmap() {
    LoadBitmap(path);
}

Bitmap::Bitmap(unsigned width, unsigned height) : Bitmap() {
    BitmapStruct& b = *mBitmap;
    b.bitsPerPixel = 32;
    b.bitsPerComponent = 8;
    b.samplesPerPixel = 4;
    b.componentsPerPixel = 4;
    const uint64_t size = uint64_t{width} * 4 * height;
    if (size > UINT32_MAX) return;
    b.width = width;
    b.height = height;
    b.rowBytes = width * 4;
    b.size = static_cast<unsigned>(size);
    b.sizeSet = true;
}

Bitmap::Bitmap(const Bitmap& other) : Bitmap() {
    mBitmap->copyFrom(*other.mBitmap);
}

Bitmap::Bitmap(const Bitmap* other) : Bitmap() {
    if (other) mBitmap->copyFrom(*other->mBitmap);
}

Bitmap& Bitmap::operator=(const Bitmap& other) {
    if (this != &other) {
        auto copy = std::make_unique<BitmapStruct>();
        copy->copyFrom(*other.mBitmap);
        mBitmap = std::move(copy);
    }
    return *this;
}

Bitmap::~Bitmap() = default;

bool Bitmap::LoadBitmap(const platform::media::PlatformImage& image) {
    return decode(image.qImage(), *mBitmap);
}

// Files and bytes are read by the codec table, as the image services read
// them: our own codecs, FreeImage, then the toolkit.
bool Bitmap::LoadBitmap(const std::string& path) {
    if (path.empty()) return false;
    platform::media::registerPlatformCodecs();
    Korvel::LoadedImage loaded;
    return Korvel::ImageCodecs::shared().load(path, loaded) == QRX::QRX_IMAGE_OK &&
           decode(loaded, *mBitmap);
}

bool Bitmap::LoadBitmap(const char* path) {
    return path && LoadBitmap(std::string(path));
}

bool Bitmap::LoadBitmap(const void* bytes, size_t length) {
    if (!bytes || length == 0) return false;
    platform::media::registerPlatformCodecs();
    Korvel::LoadedImage loaded;
    return platform::media::loadBytes(bytes, length, loaded) == QRX::QRX_IMAGE_OK &&
           decode(loaded, *mBitmap);
}

platform::media::PlatformImage Bitmap::BitmapToCGImage() {
    BitmapStruct& b = *mBitmap;
    const uint64_t needed = uint64_t{b.width} * 4 * b.height;
    if (!b.pixels || b.width == 0 || b.height == 0 || needed > b.size || b.width > INT_MAX ||
        b.height > INT_MAX)
        return {};
    QImage image(static_cast<int>(b.width), static_cast<int>(b.height),
                 QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull()) return {};
    for (unsigned y = 0; y < b.height; ++y)
        std::memcpy(image.scanLine(static_cast<int>(y)), b.pixels + uint64_t{y} * b.width * 4,
                    size_t{b.width} * 4);
    image.setColorSpace(QColorSpace(QColorSpace::SRgb));
    b.image = platform::media::PlatformImage(image);
    b.hasData = false;
    return b.image;
}

bool Bitmap::BitmapToFile(const std::string& path, const std::string& typeIdentifier) {
    if (path.empty()) return false;
    const std::string identifier = typeIdentifier.empty() ? "public.jpeg" : typeIdentifier;
    if (!platform::media::isWritableTypeIdentifier(identifier)) return false;
    const platform::media::PlatformImage image = BitmapToCGImage();
    if (image.isNull()) return false;
    return platform::media::writeImageToFile(image.qImage(), path, identifier) ==
           platform::media::DestinationResult::kWritten;
}

bool Bitmap::SetBitmapBitsPerPixel(size_t bits) {
    mBitmap->bitsPerPixel = bits;
    return true;
}

bool Bitmap::SetBitmapBitsPerComponent(size_t bits) {
    mBitmap->bitsPerComponent = bits;
    return true;
}

bool Bitmap::SetBitmapSamplesPerPixel(size_t samples) {
    mBitmap->samplesPerPixel = samples;
    return true;
}

bool Bitmap::SetBitmapSize(unsigned width, unsigned height) {
    BitmapStruct& b = *mBitmap;
    const uint64_t rowBytes = uint64_t{width} * b.samplesPerPixel;
    if (rowBytes > UINT32_MAX || rowBytes * height > UINT32_MAX) return false;
    b.width = width;
    b.height = height;
    b.componentsPerPixel =
        b.bitsPerComponent ? static_cast<unsigned>(b.bitsPerPixel / b.bitsPerComponent) : 0;
    b.rowBytes = static_cast<unsigned>(rowBytes);
    b.size = static_cast<unsigned>(rowBytes * height);
    b.sizeSet = true;
    b.pixels = nullptr;
    b.hasData = false;
    return true;
}

bool Bitmap::SetBitmapData(bool copy, const void* bytes) {
    BitmapStruct& b = *mBitmap;
    const auto* in = static_cast<const uint8_t*>(bytes);
    if (!copy) {
        b.pixels = in;
    } else if (in && b.size != 0) {
        b.data.assign(in, in + b.size);
        b.pixels = b.data.data();
    }
    b.hasData = b.pixels != nullptr;
    return b.hasData;
}

size_t Bitmap::GetBitmapBitsPerPixel() const {
    return mBitmap->bitsPerPixel;
}
size_t Bitmap::GetBitmapBitsPerComponent() const {
    return mBitmap->bitsPerComponent;
}
size_t Bitmap::GetBitmapSamplesPerPixel() const {
    return mBitmap->samplesPerPixel;
}
uint32_t Bitmap::GetBitmapInfo() const {
    return mBitmap->bitmapInfo;
}
uint32_t Bitmap::GetBitmapAlphaInfo() const {
    return mBitmap->alphaInfo;
}
uint32_t Bitmap::GetBitmapColorSpaceModel() const {
    return mBitmap->colorSpaceModel;
}
unsigned Bitmap::GetBitmapWidth() const {
    return mBitmap->width;
}
unsigned Bitmap::GetBitmapHeight() const {
    return mBitmap->height;
}
unsigned Bitmap::GetBitmapRowBytes() const {
    return mBitmap->rowBytes;
}
unsigned Bitmap::GetBitmapSize() const {
    return mBitmap->size;
}
const uint8_t* Bitmap::GetBitmapData() const {
    return mBitmap->pixels;
}

}  // namespace OpenGL::Image
