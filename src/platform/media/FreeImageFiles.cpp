#include "platform/media/FreeImageFiles.h"

#include <FreeImage.h>
#include <QImageReader>

#include <cstdio>
#include <memory>

#include "foundation/qrx_path.h"
#include "image/freeimage/FreeImageStream.h"

namespace platform::media {

namespace {

// FreeImage counts its users; the library stays set up while one is alive.
class FreeImageUse {
public:
    FreeImageUse() { FreeImage_Initialise(FALSE); }
    ~FreeImageUse() { FreeImage_DeInitialise(); }
    FreeImageUse(const FreeImageUse&) = delete;
    FreeImageUse& operator=(const FreeImageUse&) = delete;
};

struct BitmapDeleter {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using FreeImageBitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

struct MemoryDeleter {
    void operator()(FIMEMORY* memory) const { FreeImage_CloseMemory(memory); }
};
using FreeImageMemory = std::unique_ptr<FIMEMORY, MemoryDeleter>;

// Where a picture comes from: a file opened once (a regular file only, so
// that a FIFO or a device is refused instead of read for ever), or bytes in
// memory.
struct Source {
    const std::string* path = nullptr;
    FILE* file = nullptr;
    FIMEMORY* memory = nullptr;
    FreeImageIO io = QRX::FreeImageStreamIO();

    // By signature; a file without one (TGA files without footer) by its name.
    FREE_IMAGE_FORMAT format() {
        if (!file) return FreeImage_GetFileTypeFromMemory(memory, 0);
        const FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromHandle(&io, file, 0);
        return fif != FIF_UNKNOWN ? fif : FreeImage_GetFIFFromFilename(path->c_str());
    }
    FIBITMAP* load(FREE_IMAGE_FORMAT fif, int flags) {
        if (file) {
            if (fseek(file, 0, SEEK_SET) != 0) return nullptr;
            return FreeImage_LoadFromHandle(fif, &io, file, flags);
        }
        FreeImage_SeekMemory(memory, 0, SEEK_SET);
        return FreeImage_LoadFromMemory(fif, memory, flags);
    }
};

uint32_t modelOf(FREE_IMAGE_COLOR_TYPE type) {
    switch (type) {
        case FIC_MINISBLACK:
        case FIC_MINISWHITE:
            return 0;
        case FIC_RGB:
        case FIC_RGBALPHA:
            return 1;
        case FIC_CMYK:
            return 2;
        case FIC_PALETTE:
            return 5;
    }
    return 0xFFFFFFFF;
}

bool decode(Source& source, DecodedPicture& out) {
    FreeImageUse use;
    const FREE_IMAGE_FORMAT fif = source.format();
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif)) return false;
    // Read the size alone first where the format allows it.
    const int limitInMegabytes = QImageReader::allocationLimit();
    const uint64_t limit =
        limitInMegabytes > 0 ? static_cast<uint64_t>(limitInMegabytes) * 1024 * 1024 : 0;
    if (FreeImage_FIFSupportsNoPixels(fif)) {
        FreeImageBitmap header(source.load(fif, FIF_LOAD_NOPIXELS));
        if (!header) return false;
        const uint64_t bytes =
            uint64_t{FreeImage_GetWidth(header.get())} * FreeImage_GetHeight(header.get()) * 4;
        if (limit != 0 && bytes > limit) return false;
    }
    FreeImageBitmap bitmap(source.load(fif, 0));
    if (!bitmap || FreeImage_GetImageType(bitmap.get()) != FIT_BITMAP) return false;
    const unsigned width = FreeImage_GetWidth(bitmap.get());
    const unsigned height = FreeImage_GetHeight(bitmap.get());
    const uint64_t bytes = uint64_t{width} * height * 4;
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX ||
        (limit != 0 && bytes > limit))
        return false;

    DecodedPicture picture;
    picture.bitsPerPixel = FreeImage_GetBPP(bitmap.get());
    picture.bitsPerComponent = picture.bitsPerPixel <= 8    ? picture.bitsPerPixel
                               : picture.bitsPerPixel == 16 ? 5
                                                            : 8;
    picture.colorModel = modelOf(FreeImage_GetColorType(bitmap.get()));
    picture.hasAlpha = FreeImage_IsTransparent(bitmap.get()) != 0;
    const FreeImageBitmap rgba(FreeImage_ConvertTo32Bits(bitmap.get()));
    if (!rgba) return false;
    picture.pixels = QImage(static_cast<int>(width), static_cast<int>(height),
                            picture.hasAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    if (picture.pixels.isNull()) return false;
    for (unsigned y = 0; y < height; ++y) {
        // FreeImage's rows run bottom-up.
        const BYTE* in = FreeImage_GetScanLine(rgba.get(), static_cast<int>(height - 1 - y));
        uchar* row = picture.pixels.scanLine(static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x, in += 4, row += 4) {
            row[0] = in[FI_RGBA_RED];
            row[1] = in[FI_RGBA_GREEN];
            row[2] = in[FI_RGBA_BLUE];
            row[3] = picture.hasAlpha ? in[FI_RGBA_ALPHA] : 255;
        }
    }
    out = std::move(picture);
    return true;
}

}  // namespace

bool decodeWithFreeImage(const std::string& path, DecodedPicture& out) {
    if (path.empty()) return false;
    Source source;
    source.path = &path;
    source.file = QRX::qrx_path::open_regular(path);
    if (!source.file) return false;
    const bool decoded = decode(source, out);
    fclose(source.file);
    return decoded;
}

bool decodeWithFreeImage(const void* bytes, size_t length, DecodedPicture& out) {
    if (!bytes || length == 0 || length > 0x7FFFFFFF) return false;
    FreeImageUse use;
    // Read only: FreeImage does not write through this pointer.
    FreeImageMemory memory(FreeImage_OpenMemory(static_cast<BYTE*>(const_cast<void*>(bytes)),
                                                static_cast<DWORD>(length)));
    if (!memory) return false;
    Source source;
    source.memory = memory.get();
    return decode(source, out);
}

}  // namespace platform::media
