#include "image/freeimage/ImageTool.h"

#include <FreeImage.h>
#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "foundation/AtomicFile.h"
#include "foundation/qrx_path.h"
#include "image/freeimage/FreeImageStream.h"
#include "image/freeimage/ImageCache.h"

namespace Korvel {

using QRX::qrx_image_RGBAn8;
using QRX::qrx_log;
using QRX::qrx_RGBAn8;

namespace {

// The log of the last tool constructed; used by every tool and by the handler.
const qrx_log* gSharedLog = nullptr;

constexpr int kJpegFlags = 98 | JPEG_PROGRESSIVE | JPEG_SUBSAMPLING_444 | JPEG_OPTIMIZE;
static_assert(kJpegFlags == 204898);

void FreeImageErrorHandler(FREE_IMAGE_FORMAT fif, const char* message) {
    if (fif == FIF_UNKNOWN || !gSharedLog) return;
    const char* format = FreeImage_GetFormatFromFIF(fif);
    gSharedLog->log(qrx_log::error, "FreeImageErrorHandler", "(%s) %s", format ? format : "",
                    message ? message : "");
}

// libtiff's messages (FreeImage reads TIFF files through it) go to the shared
// log instead of standard error; without a log they are dropped. libtiff is
// FreeImage's own dependency, so its handlers are looked up in the process.
void TiffMessageHandler(const char* module, const char* fmt, va_list ap) {
    if (!gSharedLog || !fmt) return;
    char text[1024];
    vsnprintf(text, sizeof text, fmt, ap);
    gSharedLog->log(qrx_log::warning, "libtiff", "%s%s%s", module ? module : "", module ? ": " : "",
                    text);
}

void RouteTiffMessages() {
    using Handler = void (*)(const char*, const char*, va_list);
    using SetHandler = Handler (*)(Handler);
    for (const char* name : {"TIFFSetErrorHandler", "TIFFSetWarningHandler"})
        if (auto set = reinterpret_cast<SetHandler>(dlsym(RTLD_DEFAULT, name)))
            set(&TiffMessageHandler);
}

// Unloads a bitmap when it goes out of scope.
struct BitmapHolder {
    FIBITMAP* bitmap = nullptr;
    explicit BitmapHolder(FIBITMAP* b) : bitmap(b) {}
    ~BitmapHolder() {
        if (bitmap) FreeImage_Unload(bitmap);
    }
    BitmapHolder(const BitmapHolder&) = delete;
    BitmapHolder& operator=(const BitmapHolder&) = delete;
    void reset(FIBITMAP* b) {
        if (bitmap && bitmap != b) FreeImage_Unload(bitmap);
        bitmap = b;
    }
};

// Opens the file once, as a regular file only (a FIFO or a device is refused
// without waiting), and decodes it; `fif` receives the detected format.
FIBITMAP* LoadFile(const std::string& path, FREE_IMAGE_FORMAT* fif = nullptr, int flags = 0) {
    FILE* file = QRX::qrx_path::open_regular(path);
    if (!file) return nullptr;
    FreeImageIO io = QRX::FreeImageStreamIO();
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromHandle(&io, file, 0);
    FIBITMAP* bitmap = nullptr;
    if ((flags & FIF_LOAD_NOPIXELS) && !FreeImage_FIFSupportsNoPixels(format))
        flags &= ~FIF_LOAD_NOPIXELS;
    if (format != FIF_UNKNOWN && fseek(file, 0, SEEK_SET) == 0)
        bitmap = FreeImage_LoadFromHandle(format, &io, file, flags);
    fclose(file);
    if (fif) *fif = format;
    return bitmap;
}

// One saving format: the extension, FreeImage's format, bits and flags.
struct SaveFormat {
    const char* extension;
    FREE_IMAGE_FORMAT format;
    unsigned bpp;
    int flags;
};

constexpr SaveFormat kSaveFormats[] = {
    {".jpg", FIF_JPEG, 24, kJpegFlags},      {".bmp", FIF_BMP, 24, BMP_SAVE_RLE},
    {".tga", FIF_TARGA, 32, TARGA_SAVE_RLE}, {".png", FIF_PNG, 32, PNG_Z_BEST_COMPRESSION},
    {".tif", FIF_TIFF, 32, TIFF_DEFAULT},    {".tiff", FIF_TIFF, 32, TIFF_DEFAULT},
};

// Written only when asked by name (save_as): 8-bit palette, no alpha.
constexpr SaveFormat kGifFormat = {".gif", FIF_GIF, 24, GIF_DEFAULT};

}  // namespace

ImageTool::ImageTool(const qrx_log* log) : mLog(log) {
    FreeImage_Initialise(FALSE);
    gSharedLog = log;
    FreeImage_SetOutputMessage(&FreeImageErrorHandler);
    RouteTiffMessages();
}

ImageTool::~ImageTool() {
    if (gSharedLog == mLog) gSharedLog = nullptr;
    FreeImage_DeInitialise();
}

unsigned ImageTool::load(const std::string& path, qrx_image_RGBAn8& image, bool premultiply) const {
    ImageCache& cache = ImageCache::shared();
    if (cache.get(path, image)) return QRX::QRX_IMAGE_OK;
    const unsigned result = load_nocache(path, image, premultiply);
    if (result != QRX::QRX_IMAGE_OK) return result;
    // Should the cache be out of memory, the image simply keeps its own pixels.
    cache.add(path, image);
    return QRX::QRX_IMAGE_OK;
}

unsigned ImageTool::load_nocache(const std::string& path, qrx_image_RGBAn8& image,
                                 bool premultiply) const {
    return load_pixels(path, image, premultiply, false);
}

unsigned ImageTool::load_deep(const std::string& path, qrx_image_RGBAn8& image) const {
    return load_pixels(path, image, false, true);
}

unsigned ImageTool::load_pixels(const std::string& path, qrx_image_RGBAn8& image, bool premultiply,
                                bool deep) const {
    static const char* const kContext = "ImageTool::load_nocache";
    BitmapHolder bitmap(LoadFile(path));
    const unsigned width = bitmap.bitmap ? FreeImage_GetWidth(bitmap.bitmap) : 0;
    const unsigned height = bitmap.bitmap ? FreeImage_GetHeight(bitmap.bitmap) : 0;
    if (!bitmap.bitmap || width == 0 || height == 0) {
        if (gSharedLog)
            gSharedLog->log(qrx_log::error, kContext, "Cannot read image '%s'", path.c_str());
        return QRX::QRX_IMAGE_CORRUPTED;
    }

    unsigned bpp = FreeImage_GetBPP(bitmap.bitmap);
    if (deep && FreeImage_GetImageType(bitmap.bitmap) == FIT_UINT16) {
        // 16-bit grey keeps its high byte.
        FIBITMAP* grey = FreeImage_ConvertTo8Bits(bitmap.bitmap);
        if (grey) bitmap.reset(grey);
        bpp = FreeImage_GetBPP(bitmap.bitmap);
    }
    if (FreeImage_GetImageType(bitmap.bitmap) != FIT_BITMAP || (bpp != 24 && bpp != 32)) {
        FIBITMAP* converted = FreeImage_ConvertTo32Bits(bitmap.bitmap);
        if (!converted) {
            if (gSharedLog)
                gSharedLog->log(qrx_log::error, kContext, "Invalid format (BBP = %d)",
                                static_cast<int>(bpp));
            return IMAGE_TOOL_CANNOT_CONVERT;
        }
        bitmap.reset(converted);
        bpp = 32;
    }

    // Reuse the array only when it is the image's own: a borrowed one (cached
    // pixels, say) belongs to someone else and must not be overwritten.
    const uint64_t count = uint64_t{width} * height;
    if (image.width == width && image.height == height && image.pixels && image.owns_pixels) {
        std::fill(image.pixels, image.pixels + count, qrx_RGBAn8(0, 0, 0, 0));
    } else {
        qrx_RGBAn8* block = qrx_image_RGBAn8::allocate(count, true);
        if (!block) {
            if (gSharedLog)
                gSharedLog->log(qrx_log::error, kContext, "Cannot allocate '%llu' bytes",
                                static_cast<unsigned long long>(count));
            return QRX::QRX_IMAGE_CANNOT_ALLOCATE;
        }
        image.resize(width, height, block, true);
    }

    constexpr double kByteScale = 0.003921569;
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* line = FreeImage_GetScanLine(bitmap.bitmap, static_cast<int>(height - 1 - y));
        qrx_RGBAn8* row = image.pixels + uint64_t{y} * width;
        if (bpp == 24) {
            for (unsigned x = 0; x < width; ++x, line += 3)
                row[x] = qrx_RGBAn8(line[2], line[1], line[0], 255);
        } else if (!premultiply) {
            for (unsigned x = 0; x < width; ++x, line += 4)
                row[x] = qrx_RGBAn8(line[2], line[1], line[0], line[3]);
        } else {
            for (unsigned x = 0; x < width; ++x, line += 4) {
                const double factor = line[3] * kByteScale;
                row[x] = qrx_RGBAn8(static_cast<unsigned char>(line[2] * factor),
                                    static_cast<unsigned char>(line[1] * factor),
                                    static_cast<unsigned char>(line[0] * factor), line[3]);
            }
        }
    }
    return QRX::QRX_IMAGE_OK;
}

unsigned ImageTool::save(const std::string& path, const qrx_image_RGBAn8& image) const {
    // GIF is written only when asked for by name.
    const std::string extension = QRX::qrx_path(path).get_extension();
    if (QRX::qrx_path("x" + extension).use_extension(kGifFormat.extension)) {
        if (gSharedLog)
            gSharedLog->log(qrx_log::error, "ImageTool::save", "Unknown format '%s'",
                            extension.c_str());
        return IMAGE_TOOL_UNKNOWN_FORMAT;
    }
    return save_as(path, image, extension);
}

unsigned ImageTool::save_as(const std::string& path, const qrx_image_RGBAn8& image,
                            const std::string& extension, int jpeg_quality) const {
    static const char* const kContext = "ImageTool::save";
    // The extension compared as use_extension() does: without regard to case.
    const QRX::qrx_path file("x" + extension);
    const SaveFormat* chosen = nullptr;
    for (const SaveFormat& candidate : kSaveFormats) {
        if (file.use_extension(candidate.extension)) {
            chosen = &candidate;
            break;
        }
    }
    if (!chosen && file.use_extension(kGifFormat.extension)) chosen = &kGifFormat;
    if (!chosen) {
        if (gSharedLog)
            gSharedLog->log(qrx_log::error, kContext, "Unknown format '%s'", extension.c_str());
        return IMAGE_TOOL_UNKNOWN_FORMAT;
    }
    if (image.width == 0 || image.height == 0 || !image.pixels) {
        if (gSharedLog)
            gSharedLog->log(qrx_log::error, kContext, "Cannot save image '%s'", path.c_str());
        return QRX::QRX_IMAGE_CANNOT_WRITE;
    }

    const unsigned width = image.width;
    const unsigned height = image.height;
    BitmapHolder bitmap(nullptr);
    if (width <= INT_MAX && height <= INT_MAX)
        bitmap.reset(FreeImage_Allocate(static_cast<int>(width), static_cast<int>(height),
                                        static_cast<int>(chosen->bpp), 0xFF0000, 0x00FF00,
                                        0x0000FF));
    if (!bitmap.bitmap) {
        if (gSharedLog)
            gSharedLog->log(qrx_log::error, kContext, "Cannot allocate '%llu' bytes",
                            static_cast<unsigned long long>(image.pixel_count()));
        return QRX::QRX_IMAGE_CANNOT_ALLOCATE;
    }

    const unsigned step = chosen->bpp / 8;
    for (unsigned y = 0; y < height; ++y) {
        BYTE* line = FreeImage_GetScanLine(bitmap.bitmap, static_cast<int>(height - 1 - y));
        const qrx_RGBAn8* row = image.pixels + uint64_t{y} * width;
        for (unsigned x = 0; x < width; ++x, line += step) {
            line[0] = row[x].b;
            line[1] = row[x].g;
            line[2] = row[x].r;
            if (step == 4) line[3] = row[x].a;
        }
    }

    if (chosen->format == FIF_GIF) {
        FIBITMAP* quantized = FreeImage_ColorQuantize(bitmap.bitmap, FIQ_WUQUANT);
        if (!quantized) return QRX::QRX_IMAGE_CANNOT_WRITE;
        bitmap.reset(quantized);
    }

    // Written beside the target and put in its place only when every byte
    // was written and synced.
    int flags = chosen->flags;
    if (chosen->format == FIF_JPEG && jpeg_quality >= 1 && jpeg_quality <= 100)
        flags = (kJpegFlags & ~0x7F) | jpeg_quality;
    AtomicFile out(path);
    FILE* stream = out.open() ? out.stream() : nullptr;
    FreeImageIO io = QRX::FreeImageStreamIO();
    if (!stream || !FreeImage_SaveToHandle(chosen->format, bitmap.bitmap, &io, stream, flags) ||
        !out.commit()) {
        if (gSharedLog)
            gSharedLog->log(qrx_log::error, kContext, "Cannot save image '%s'", path.c_str());
        return QRX::QRX_IMAGE_CANNOT_WRITE;
    }
    return QRX::QRX_IMAGE_OK;
}

namespace {

// Whether the file keeps its colours in a palette, which FreeImage calls grey
// when the palette is a grey ramp: a BMP or GIF of 8 bits or fewer, a PNG of
// colour type 3.
bool StoresPalette(const std::string& path, FREE_IMAGE_FORMAT fif) {
    if (fif == FIF_BMP || fif == FIF_GIF) return true;
    if (fif != FIF_PNG) return false;
    FILE* file = QRX::qrx_path::open_regular(path);
    unsigned char header[26];  // the signature, then IHDR up to its colour type
    const bool read = file && fread(header, 1, sizeof header, file) == sizeof header;
    if (file) fclose(file);
    return read && header[25] == 3;
}

}  // namespace

bool ImageTool::get_layout(const std::string& path, unsigned& channels, unsigned& bits) const {
    FREE_IMAGE_FORMAT fif = FIF_UNKNOWN;
    BitmapHolder bitmap(LoadFile(path, &fif, FIF_LOAD_NOPIXELS));
    if (!bitmap.bitmap) return false;
    const unsigned bpp = FreeImage_GetBPP(bitmap.bitmap);
    switch (FreeImage_GetImageType(bitmap.bitmap)) {
        case FIT_BITMAP:
            switch (FreeImage_GetColorType(bitmap.bitmap)) {
                case FIC_MINISBLACK:
                case FIC_MINISWHITE:
                    if (bpp > 8 || !StoresPalette(path, fif)) {
                        channels = 1;
                        bits = bpp;
                        return true;
                    }
                    [[fallthrough]];
                case FIC_PALETTE:
                    // A palette counts as its entries.
                    channels = FreeImage_IsTransparent(bitmap.bitmap) ? 4 : 3;
                    bits = 8;
                    return true;
                case FIC_RGBALPHA:
                    channels = 4;
                    break;
                default:
                    channels = bpp == 32 ? 4 : 3;
                    break;
            }
            bits = bpp == 16 ? 5 : bpp / channels;
            return true;
        case FIT_UINT16:
        case FIT_INT16:
            channels = 1;
            bits = 16;
            return true;
        case FIT_RGB16:
            channels = 3;
            bits = 16;
            return true;
        case FIT_RGBA16:
            channels = 4;
            bits = 16;
            return true;
        case FIT_FLOAT:
            channels = 1;
            bits = 32;
            return true;
        case FIT_RGBF:
            channels = 3;
            bits = 32;
            return true;
        case FIT_RGBAF:
            channels = 4;
            bits = 32;
            return true;
        default:
            channels = 1;
            bits = bpp;
            return true;
    }
}

unsigned ImageTool::get_bpp(const std::string& path) const {
    BitmapHolder bitmap(LoadFile(path));
    return bitmap.bitmap ? FreeImage_GetBPP(bitmap.bitmap) : 0;
}

bool ImageTool::get_info(const std::string& path, std::string& format, bool& has_alpha) const {
    FREE_IMAGE_FORMAT fif = FIF_UNKNOWN;
    BitmapHolder bitmap(LoadFile(path, &fif));
    if (!bitmap.bitmap) return false;
    const char* name = FreeImage_GetFormatFromFIF(fif);
    format = name ? name : "";
    // An alpha channel, or a palette with a transparency table.
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap.bitmap);
    const unsigned bpp = FreeImage_GetBPP(bitmap.bitmap);
    if (type == FIT_BITMAP)
        has_alpha = bpp == 32 || FreeImage_IsTransparent(bitmap.bitmap);
    else
        has_alpha = type == FIT_RGBA16 || type == FIT_RGBAF;
    return true;
}

bool ImageTool::get_header(const std::string& path, std::string& format, unsigned& width,
                           unsigned& height, bool& has_alpha) const {
    FREE_IMAGE_FORMAT fif = FIF_UNKNOWN;
    BitmapHolder bitmap(LoadFile(path, &fif, FIF_LOAD_NOPIXELS));
    if (!bitmap.bitmap) return false;
    const char* name = FreeImage_GetFormatFromFIF(fif);
    format = name ? name : "";
    width = FreeImage_GetWidth(bitmap.bitmap);
    height = FreeImage_GetHeight(bitmap.bitmap);
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap.bitmap);
    if (type == FIT_BITMAP)
        has_alpha = FreeImage_GetBPP(bitmap.bitmap) == 32 || FreeImage_IsTransparent(bitmap.bitmap);
    else
        has_alpha = type == FIT_RGBA16 || type == FIT_RGBAF;
    return width != 0 && height != 0;
}

unsigned ImageTool::clear_cache() {
    if (!ImageCache::shared().clear()) return IMAGE_TOOL_CANNOT_CONVERT;
    return QRX::QRX_IMAGE_OK;
}

}  // namespace Korvel

namespace QRX {

namespace {

unsigned ReadProc(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    return static_cast<unsigned>(fread(buffer, size, count, static_cast<FILE*>(handle)));
}

unsigned WriteProc(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    return static_cast<unsigned>(fwrite(buffer, size, count, static_cast<FILE*>(handle)));
}

int SeekProc(fi_handle handle, long offset, int origin) {
    return fseek(static_cast<FILE*>(handle), offset, origin);
}

long TellProc(fi_handle handle) {
    return ftell(static_cast<FILE*>(handle));
}

}  // namespace

FreeImageIO FreeImageStreamIO() {
    FreeImageIO io;
    io.read_proc = &ReadProc;
    io.write_proc = &WriteProc;
    io.seek_proc = &SeekProc;
    io.tell_proc = &TellProc;
    return io;
}

}  // namespace QRX
