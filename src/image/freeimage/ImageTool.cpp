#include "image/freeimage/ImageTool.h"

#include <FreeImage.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/AtomicFile.h"
#include "foundation/qrx_path.h"
#include "image/freeimage/FreeImageStream.h"
#include "image/freeimage/ImageCache.h"
#include "image/qrx_area_reducer.h"
#include "image/qrx_pixel_limit.h"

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

uint16_t Le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// The larger of a GIF file's screen and first picture, which FreeImage has
// no header-only read for; false when the file ends first.
bool GifSize(FILE* file, unsigned& width, unsigned& height) {
    unsigned char b[13];
    if (fseek(file, 0, SEEK_SET) != 0 || fread(b, 1, 13, file) != 13) return false;
    width = Le16(b + 6);
    height = Le16(b + 8);
    if ((b[10] & 0x80) && fseek(file, 3L << ((b[10] & 7) + 1), SEEK_CUR) != 0) return false;
    for (int c; (c = fgetc(file)) == 0x21;) {  // extensions: a label, then sub-blocks
        if (fgetc(file) == EOF) return false;
        for (int size; (size = fgetc(file)) > 0;)
            if (fseek(file, size, SEEK_CUR) != 0) return false;
    }
    // At the first image descriptor (its separator read): left, top, width, height.
    if (fread(b, 1, 8, file) != 8) return false;
    width = std::max<unsigned>(width, Le16(b + 4));
    height = std::max<unsigned>(height, Le16(b + 6));
    return true;
}

// A file decoded by FreeImage: its bitmap (null on failure), its format, and
// whether it was refused for its size before its pixels were decoded.
struct DecodedFile {
    FIBITMAP* bitmap = nullptr;
    FREE_IMAGE_FORMAT format = FIF_UNKNOWN;
    bool tooLarge = false;
    unsigned width = 0, height = 0;  // of a refused file
};

// Opens the file once, as a regular file only (a FIFO or a device is refused
// without waiting), and decodes it. A decode of the pixels reads the size
// first (the header alone where FreeImage can, GIF's by hand) and refuses a
// picture over the pixel limit before FreeImage allocates it.
DecodedFile LoadFile(const std::string& path, int flags = 0, int jpegFlags = 0) {
    DecodedFile out;
    FILE* file = QRX::qrx_path::open_regular(path);
    if (!file) return out;
    FreeImageIO io = QRX::FreeImageStreamIO();
    out.format = FreeImage_GetFileTypeFromHandle(&io, file, 0);
    const bool headerOnly = FreeImage_FIFSupportsNoPixels(out.format);
    if ((flags & FIF_LOAD_NOPIXELS) && !headerOnly) flags &= ~FIF_LOAD_NOPIXELS;
    const auto refuses = [&](unsigned width, unsigned height) {
        if (QRX::pixels_allowed(width, height)) return false;
        out.tooLarge = true;
        out.width = width;
        out.height = height;
        return true;
    };
    bool refused = false;
    if (out.format != FIF_UNKNOWN && !(flags & FIF_LOAD_NOPIXELS)) {
        unsigned width = 0, height = 0;
        if (headerOnly && fseek(file, 0, SEEK_SET) == 0) {
            BitmapHolder header(FreeImage_LoadFromHandle(out.format, &io, file, FIF_LOAD_NOPIXELS));
            if (header.bitmap) {
                width = FreeImage_GetWidth(header.bitmap);
                height = FreeImage_GetHeight(header.bitmap);
            }
        } else if (out.format == FIF_GIF) {
            GifSize(file, width, height);
        }
        refused = refuses(width, height);
    }
    if (out.format == FIF_JPEG) flags |= jpegFlags;
    if (!refused && out.format != FIF_UNKNOWN && fseek(file, 0, SEEK_SET) == 0)
        out.bitmap = FreeImage_LoadFromHandle(out.format, &io, file, flags);
    fclose(file);
    // Formats without a header read are checked at least before our copy.
    if (out.bitmap && !(flags & FIF_LOAD_NOPIXELS) &&
        refuses(FreeImage_GetWidth(out.bitmap), FreeImage_GetHeight(out.bitmap))) {
        FreeImage_Unload(out.bitmap);
        out.bitmap = nullptr;
    }
    return out;
}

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

// What a bitmap (or its header) holds: the size, an alpha channel or a
// palette with a transparency table, and the channels and bits as stored (a
// palette counts as its entries: 3 channels, or 4 with a transparent entry,
// of 8 bits).
void LayoutOf(FIBITMAP* bitmap, QRX::qrx_image_layout& out, const std::string& path,
              FREE_IMAGE_FORMAT fif) {
    out.width = FreeImage_GetWidth(bitmap);
    out.height = FreeImage_GetHeight(bitmap);
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    out.alpha = type == FIT_BITMAP ? bpp == 32 || FreeImage_IsTransparent(bitmap)
                                   : type == FIT_RGBA16 || type == FIT_RGBAF;
    if (type == FIT_BITMAP) {
        switch (FreeImage_GetColorType(bitmap)) {
            case FIC_MINISBLACK:
            case FIC_MINISWHITE:
                if (bpp > 8 || !StoresPalette(path, fif)) {
                    out.channels = 1;
                    out.bits = bpp;
                    return;
                }
                [[fallthrough]];
            case FIC_PALETTE:
                // A palette counts as its entries.
                out.channels = FreeImage_IsTransparent(bitmap) ? 4 : 3;
                out.bits = 8;
                return;
            case FIC_RGBALPHA:
                out.channels = 4;
                break;
            default:
                out.channels = bpp == 32 ? 4 : 3;
                break;
        }
        out.bits = bpp == 16 ? 5 : bpp / out.channels;
        return;
    }
    // Deeper pictures: one, three or four channels of 16 or 32 bits.
    struct Deep {
        FREE_IMAGE_TYPE type;
        unsigned channels, bits;
    };
    constexpr Deep kDeep[] = {{FIT_UINT16, 1, 16}, {FIT_INT16, 1, 16}, {FIT_RGB16, 3, 16},
                              {FIT_RGBA16, 4, 16}, {FIT_FLOAT, 1, 32}, {FIT_RGBF, 3, 32},
                              {FIT_RGBAF, 4, 32}};
    out.channels = 1;
    out.bits = bpp;
    for (const Deep& deep : kDeep)
        if (deep.type == type) {
            out.channels = deep.channels;
            out.bits = deep.bits;
        }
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

// A bitmap of `bpp` (24 or 32) bits with the image's pixels, or null.
FIBITMAP* BitmapOf(const qrx_image_RGBAn8& image, unsigned bpp) {
    const unsigned width = image.width;
    const unsigned height = image.height;
    if (width > INT_MAX || height > INT_MAX) return nullptr;
    FIBITMAP* bitmap = FreeImage_Allocate(static_cast<int>(width), static_cast<int>(height),
                                          static_cast<int>(bpp), 0xFF0000, 0x00FF00, 0x0000FF);
    if (!bitmap) return nullptr;
    const unsigned step = bpp / 8;
    for (unsigned y = 0; y < height; ++y) {
        BYTE* line = FreeImage_GetScanLine(bitmap, static_cast<int>(height - 1 - y));
        const qrx_RGBAn8* row = image.pixels + uint64_t{y} * width;
        for (unsigned x = 0; x < width; ++x, line += step) {
            line[0] = row[x].b;
            line[1] = row[x].g;
            line[2] = row[x].r;
            if (step == 4) line[3] = row[x].a;
        }
    }
    return bitmap;
}

// The CRC of PNG chunks (ISO 3309, as zlib computes it).
uint32_t PngCrc(const unsigned char* bytes, size_t size) {
    static const auto kTable = [] {
        std::array<uint32_t, 256> table{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        return table;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        c = kTable[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Puts `texts` into a PNG as tEXt chunks right after its header chunk: the
// plain chunks that every reader of the desktop's thumbnail keys looks for
// (FreeImage would write them as international text). False when `png` is
// not a PNG or a key is not a valid keyword.
bool WithTextChunks(std::string& png,
                    const std::vector<std::pair<std::string, std::string>>& texts) {
    constexpr size_t kAfterHeader = 8 + 8 + 13 + 4;  // signature, IHDR chunk
    if (png.size() < kAfterHeader || png.compare(12, 4, "IHDR") != 0) return false;
    std::string chunks;
    for (const auto& [key, value] : texts) {
        if (key.empty() || key.size() > 79 || key.find('\0') != std::string::npos ||
            value.find('\0') != std::string::npos)
            return false;
        const std::string body = "tEXt" + key + std::string(1, '\0') + value;
        const uint32_t length = static_cast<uint32_t>(body.size() - 4);
        const uint32_t crc =
            PngCrc(reinterpret_cast<const unsigned char*>(body.data()), body.size());
        const auto bigEndian = [&chunks](uint32_t word) {
            for (int shift = 24; shift >= 0; shift -= 8)
                chunks += static_cast<char>((word >> shift) & 0xFF);
        };
        bigEndian(length);
        chunks += body;
        bigEndian(crc);
    }
    png.insert(kAfterHeader, chunks);
    return true;
}

// Writes beside the target and puts the file in its place only when every
// byte was written and synced.
bool WriteWhole(AtomicFile& out, FREE_IMAGE_FORMAT format, FIBITMAP* bitmap, int flags) {
    FILE* stream = out.open() ? out.stream() : nullptr;
    FreeImageIO io = QRX::FreeImageStreamIO();
    return stream && FreeImage_SaveToHandle(format, bitmap, &io, stream, flags) && out.commit();
}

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

unsigned ImageTool::load_deep(const std::string& path, qrx_image_RGBAn8& image, std::string* format,
                              QRX::qrx_image_layout* file) const {
    return load_pixels(path, image, false, true, format, file);
}

unsigned ImageTool::load_reduced(const std::string& path, unsigned side, qrx_image_RGBAn8& image,
                                 std::string* format, QRX::qrx_image_layout* file) const {
    // The JPEG decoder's own scaling (1/2, 1/4 or 1/8, never below `side`,
    // asked in the flags' upper half), and the turn its Exif orientation asks.
    const int jpegFlags = JPEG_EXIFROTATE | static_cast<int>(std::min(side, 0x7FFFu) << 16);
    return load_pixels(path, image, false, true, format, file, jpegFlags, side);
}

unsigned ImageTool::load_pixels(const std::string& path, qrx_image_RGBAn8& image, bool premultiply,
                                bool deep, std::string* format, QRX::qrx_image_layout* file,
                                int jpegFlags, unsigned reduceTo) const {
    static const char* const kContext = "ImageTool::load_nocache";
    const DecodedFile decoded = LoadFile(path, 0, jpegFlags);
    if (decoded.tooLarge) {
        if (gSharedLog)
            gSharedLog->log(qrx_log::error, kContext, "%s",
                            QRX::pixel_limit_refusal(decoded.width, decoded.height).c_str());
        return QRX::QRX_IMAGE_TOO_LARGE;
    }
    BitmapHolder bitmap(decoded.bitmap);
    const unsigned width = bitmap.bitmap ? FreeImage_GetWidth(bitmap.bitmap) : 0;
    const unsigned height = bitmap.bitmap ? FreeImage_GetHeight(bitmap.bitmap) : 0;
    if (!bitmap.bitmap || width == 0 || height == 0) {
        if (gSharedLog)
            gSharedLog->log(qrx_log::error, kContext, "Cannot read image '%s'", path.c_str());
        return QRX::QRX_IMAGE_CORRUPTED;
    }
    // What the file holds, before any conversion.
    QRX::qrx_image_layout learnt;
    LayoutOf(bitmap.bitmap, learnt, path, decoded.format);
    const char* name = FreeImage_GetFormatFromFIF(decoded.format);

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

    // One row of the bitmap as straight (or premultiplied) RGBA.
    constexpr double kByteScale = 0.003921569;
    const auto rowOf = [&](unsigned y, qrx_RGBAn8* row) {
        const BYTE* line = FreeImage_GetScanLine(bitmap.bitmap, static_cast<int>(height - 1 - y));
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
    };
    const auto cannotAllocate = [&](uint64_t count) {
        if (gSharedLog)
            gSharedLog->log(qrx_log::error, kContext, "Cannot allocate '%llu' bytes",
                            static_cast<unsigned long long>(count));
        return QRX::QRX_IMAGE_CANNOT_ALLOCATE;
    };

    if (reduceTo > 0) {
        // Averaged straight from the bitmap's rows into the fitted size: no
        // copy of the whole picture is made.
        unsigned w = 0, h = 0;
        QRX::qrx_area_reducer::fit(width, height, reduceTo, w, h);
        QRX::qrx_area_reducer reducer(width, height, w, h, 4);
        std::vector<qrx_RGBAn8> row(width);
        for (unsigned y = 0; y < height; ++y) {
            rowOf(y, row.data());
            reducer.add_rgba_row(row.data());
        }
        qrx_RGBAn8* block = qrx_image_RGBAn8::allocate(uint64_t{w} * h, false);
        if (!block) return cannotAllocate(uint64_t{w} * h);
        image.resize(w, h, block, true);
        reducer.rgba_result(image.pixels);
    } else {
        // Reuse the array only when it is the image's own: a borrowed one
        // (cached pixels, say) belongs to someone else and must not be
        // overwritten.
        const uint64_t count = uint64_t{width} * height;
        if (image.width == width && image.height == height && image.pixels && image.owns_pixels) {
            std::fill(image.pixels, image.pixels + count, qrx_RGBAn8(0, 0, 0, 0));
        } else {
            qrx_RGBAn8* block = qrx_image_RGBAn8::allocate(count, true);
            if (!block) return cannotAllocate(count);
            image.resize(width, height, block, true);
        }
        for (unsigned y = 0; y < height; ++y)
            rowOf(y, image.pixels + uint64_t{y} * width);
    }
    if (format) *format = name ? name : "";
    if (file) *file = learnt;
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

    BitmapHolder bitmap(BitmapOf(image, chosen->bpp));
    if (!bitmap.bitmap) {
        if (gSharedLog)
            gSharedLog->log(qrx_log::error, kContext, "Cannot allocate '%llu' bytes",
                            static_cast<unsigned long long>(image.pixel_count()));
        return QRX::QRX_IMAGE_CANNOT_ALLOCATE;
    }

    if (chosen->format == FIF_GIF) {
        FIBITMAP* quantized = FreeImage_ColorQuantize(bitmap.bitmap, FIQ_WUQUANT);
        if (!quantized) return QRX::QRX_IMAGE_CANNOT_WRITE;
        bitmap.reset(quantized);
    }

    int flags = chosen->flags;
    if (chosen->format == FIF_JPEG && jpeg_quality >= 1 && jpeg_quality <= 100)
        flags = (kJpegFlags & ~0x7F) | jpeg_quality;
    AtomicFile out(path);
    if (!WriteWhole(out, chosen->format, bitmap.bitmap, flags)) {
        if (gSharedLog)
            gSharedLog->log(qrx_log::error, kContext, "Cannot save image '%s'", path.c_str());
        return QRX::QRX_IMAGE_CANNOT_WRITE;
    }
    return QRX::QRX_IMAGE_OK;
}

unsigned ImageTool::save_png(const std::string& path, const qrx_image_RGBAn8& image, bool alpha,
                             const std::vector<std::pair<std::string, std::string>>& texts,
                             std::optional<mode_t> mode) const {
    if (image.width == 0 || image.height == 0 || !image.pixels) return QRX::QRX_IMAGE_CANNOT_WRITE;
    BitmapHolder bitmap(BitmapOf(image, alpha ? 32 : 24));
    if (!bitmap.bitmap) return QRX::QRX_IMAGE_CANNOT_ALLOCATE;
    std::string png;
    if (FIMEMORY* memory = FreeImage_OpenMemory()) {
        BYTE* data = nullptr;
        DWORD size = 0;
        if (FreeImage_SaveToMemory(FIF_PNG, bitmap.bitmap, memory, PNG_DEFAULT) &&
            FreeImage_AcquireMemory(memory, &data, &size))
            png.assign(reinterpret_cast<const char*>(data), size);
        FreeImage_CloseMemory(memory);
    }
    AtomicFile out(path);
    if (mode) out.setPermissions(*mode);
    if (!WithTextChunks(png, texts) || !out.open() || !out.write(png.data(), png.size()) ||
        !out.commit()) {
        if (gSharedLog)
            gSharedLog->log(qrx_log::error, "ImageTool::save_png", "Cannot save image '%s'",
                            path.c_str());
        return QRX::QRX_IMAGE_CANNOT_WRITE;
    }
    return QRX::QRX_IMAGE_OK;
}

bool ImageTool::get_layout(const std::string& path, unsigned& channels, unsigned& bits) const {
    const DecodedFile decoded = LoadFile(path, FIF_LOAD_NOPIXELS);
    BitmapHolder bitmap(decoded.bitmap);
    if (!bitmap.bitmap) return false;
    QRX::qrx_image_layout file;
    LayoutOf(bitmap.bitmap, file, path, decoded.format);
    channels = file.channels;
    bits = file.bits;
    return true;
}

bool ImageTool::read_header(const std::string& path, std::string& format,
                            QRX::qrx_image_layout& file) const {
    const DecodedFile decoded = LoadFile(path, FIF_LOAD_NOPIXELS);
    BitmapHolder bitmap(decoded.bitmap);
    if (!bitmap.bitmap) return false;
    const char* name = FreeImage_GetFormatFromFIF(decoded.format);
    format = name ? name : "";
    LayoutOf(bitmap.bitmap, file, path, decoded.format);
    return file.width != 0 && file.height != 0;
}

unsigned ImageTool::get_bpp(const std::string& path) const {
    BitmapHolder bitmap(LoadFile(path).bitmap);
    return bitmap.bitmap ? FreeImage_GetBPP(bitmap.bitmap) : 0;
}

bool ImageTool::get_info(const std::string& path, std::string& format, bool& has_alpha) const {
    const DecodedFile decoded = LoadFile(path);
    BitmapHolder bitmap(decoded.bitmap);
    if (!bitmap.bitmap) return false;
    const char* name = FreeImage_GetFormatFromFIF(decoded.format);
    format = name ? name : "";
    QRX::qrx_image_layout file;
    LayoutOf(bitmap.bitmap, file, path, decoded.format);
    has_alpha = file.alpha;
    return true;
}

bool ImageTool::get_header(const std::string& path, std::string& format, unsigned& width,
                           unsigned& height, bool& has_alpha) const {
    QRX::qrx_image_layout file;
    if (!read_header(path, format, file)) return false;
    width = file.width;
    height = file.height;
    has_alpha = file.alpha;
    return true;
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
