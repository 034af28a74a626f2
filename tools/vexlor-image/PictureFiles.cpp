#include "PictureFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/qrx_path.h"
#include "image/ImageCodecs.h"
#include "image/freeimage/ImageTool.h"
#include "image/hdr/qrx_hdr.h"
#include "image/hdr/qrx_image_hdr.h"
#include "image/qrx_pixel_limit.h"

namespace vexlorimage {

using QRX::qrx_image_RGBAn8;
using QRX::qrx_path;
using QRX::qrx_RGBAn8;

std::string InputProblem(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return strerror(errno);
    if (S_ISDIR(st.st_mode)) return strerror(EISDIR);
    // A FIFO would block and a device never ends: only regular files are read.
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    return {};
}

unsigned LoadPicture(const std::string& path, Picture& out, const QRX::qrx_log* log) {
    Korvel::LoadedImage loaded;
    const unsigned result = Korvel::ImageCodecs::shared().load(path, loaded, log);
    if (result != QRX::QRX_IMAGE_OK) return result;
    // What the codec learnt while loading: the file is not opened again.
    out.alpha = loaded.file.alpha;
    out.image = std::move(loaded.image);
    out.hdr = loaded.hdr;
    out.format = loaded.file.format;
    return QRX::QRX_IMAGE_OK;
}

unsigned ReadPictureInfo(const std::string& path, Korvel::ImageFileInfo& out) {
    if (Korvel::ImageCodecs::shared().info(path, out)) return QRX::QRX_IMAGE_OK;
    // No header answered: the load tells why, or what it learnt.
    Korvel::LoadedImage loaded;
    const unsigned result = Korvel::ImageCodecs::shared().load(path, loaded);
    if (result != QRX::QRX_IMAGE_OK) return result;
    out = loaded.file;
    out.width = loaded.image->width;
    out.height = loaded.image->height;
    return QRX::QRX_IMAGE_OK;
}

namespace {

// Channels and bits of a BMP file from its header, for the files FreeImage
// does not read (those with an alpha mask among them).
bool BmpLayout(const std::string& path, unsigned& channels, unsigned& bits) {
    FILE* file = QRX::qrx_path::open_regular(path);
    unsigned char raw[70] = {};
    const size_t got = file ? fread(raw, 1, sizeof raw, file) : 0;
    if (file) fclose(file);
    const auto le = [&](size_t at, size_t size) {
        uint32_t value = 0;
        for (size_t k = size; k-- > 0;)
            value = value << 8 | raw[at + k];
        return value;
    };
    if (got < 30 || raw[0] != 'B' || raw[1] != 'M') return false;
    const uint32_t headerSize = le(14, 4);
    const unsigned bpp = le(28, 2);
    // The alpha mask follows the colour masks in the larger headers.
    const bool alphaMask = headerSize >= 56 && got >= 70 && le(66, 4) != 0;
    if (bpp == 0 || bpp > 32) return false;
    channels = bpp == 32 && alphaMask ? 4 : 3;  // a palette counts as its entries
    bits = bpp == 16 ? 5 : 8;
    return true;
}

}  // namespace

unsigned ReadPictureDetails(const std::string& path, PictureDetails& out) {
    const unsigned result = ReadPictureInfo(path, out.header);
    if (result != QRX::QRX_IMAGE_OK) return result;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) out.fileSize = static_cast<unsigned long long>(st.st_size);
    out.channels = out.header.channels;
    out.bitsPerChannel = out.header.bitsPerChannel;
    out.layers = out.header.layers;
    // A BMP that only the toolkit reads (one with an alpha mask) says its
    // layout in its own header.
    if (out.channels == 0 && out.header.format == "BMP")
        BmpLayout(path, out.channels, out.bitsPerChannel);
    return QRX::QRX_IMAGE_OK;
}

bool IsWritableExtension(std::string extension) {
    return Korvel::ImageCodecs::shared().writerForExtension(extension) != nullptr;
}

std::string WrittenExtensions() {
    std::string list;
    for (const std::string& extension : Korvel::ImageCodecs::shared().writtenExtensions())
        list += (list.empty() ? "" : ", ") + extension;
    return list;
}

namespace {

// A top-down 8-bit copy; RGBE pixels clamped to 0..1. Null when memory runs out.
std::unique_ptr<qrx_image_RGBAn8> EightBitCopy(const qrx_image_RGBAn8& source, bool hdr) {
    auto out = std::make_unique<qrx_image_RGBAn8>(source.width, source.height);
    if (source.pixel_count() > 0 && (!out->pixels || !source.pixels)) return nullptr;
    for (unsigned y = 0; y < source.height; ++y) {
        const unsigned from = source.y_inverted ? source.height - 1 - y : y;
        for (unsigned x = 0; x < source.width; ++x) {
            const qrx_RGBAn8& p = source.at(x, from);
            if (!hdr) {
                out->at(x, y) = p;
                continue;
            }
            QRX::qrx_RGBf c;
            QRX::qrx_hdr::rgbe2float(p, c);
            const auto byte = [](float v) {
                if (!(v > 0.0f)) return static_cast<unsigned char>(0);
                if (v >= 1.0f) return static_cast<unsigned char>(255);
                return static_cast<unsigned char>(v * 255.0f + 0.5f);
            };
            out->at(x, y) = qrx_RGBAn8(byte(c.r), byte(c.g), byte(c.b), 255);
        }
    }
    return out;
}

}  // namespace

unsigned SavePicture(const std::string& path, const Picture& picture, const QRX::qrx_log* log,
                     const SaveOptions& options) {
    if (!picture.image) return QRX::QRX_IMAGE_CANNOT_WRITE;
    // A new file (or the replacement of a regular one or a link) is created in
    // the target's folder: one that cannot be written is told apart from a
    // failed write. A device or a FIFO is written in place wherever it is.
    struct stat st;
    const bool special = lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) &&
                         !S_ISLNK(st.st_mode) && !S_ISDIR(st.st_mode);
    const std::string folder = qrx_path(path).get_path();
    if (!special && access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) != 0)
        return QRX::QRX_IMAGE_CANNOT_CREATE;
    const Korvel::ImageCodecs& codecs = Korvel::ImageCodecs::shared();
    const Korvel::ImageCodec* writer =
        codecs.writerForExtension(Korvel::ImageCodecs::ExtensionOf(path));
    if (!writer) return Korvel::IMAGE_TOOL_UNKNOWN_FORMAT;
    // RGBE pixels go as they are to an HDR writer, to 8 bits elsewhere.
    std::unique_ptr<qrx_image_RGBAn8> converted;
    const qrx_image_RGBAn8* pixels = picture.image.get();
    if (picture.hdr && writer->kind != Korvel::CodecKind::kHdr) {
        converted = ToRGBA8(picture, options.toneMap);
        if (!converted) return QRX::QRX_IMAGE_CANNOT_ALLOCATE;
        pixels = converted.get();
    }
    Korvel::CodecOptions codecOptions;
    codecOptions.quality = options.jpegQuality;
    return codecs.save(path, *pixels, log, codecOptions);
}

bool IsJpegExtension(std::string_view extension) {
    const Korvel::ImageCodec* writer = Korvel::ImageCodecs::shared().writerForExtension(extension);
    return writer && writer->takesQuality;
}

std::unique_ptr<qrx_image_RGBAn8> ToRGBA8(const Picture& picture, bool toneMap) {
    if (picture.hdr && toneMap) {
        const auto* hdr = dynamic_cast<const QRX::qrx_image_hdr*>(picture.image.get());
        if (hdr) {
            std::unique_ptr<qrx_image_RGBAn8> mapped(hdr->get_displayable_rgba_image(0, 0, true));
            if (!mapped || (!mapped->pixels && mapped->pixel_count() > 0)) return nullptr;
            return mapped;
        }
    }
    return EightBitCopy(*picture.image, picture.hdr);
}

std::string ResultText(unsigned code) {
    switch (code) {
        case QRX::QRX_IMAGE_TOO_LARGE:
            return QRX::pixel_limit_refusal();
        case Korvel::IMAGE_TOOL_UNKNOWN_FORMAT:
            return "unknown output format";
        case QRX::QRX_IMAGE_CANNOT_OPEN:
            return "cannot open the file, or its header is not supported";
        case QRX::QRX_IMAGE_CORRUPTED:
            return "not a readable picture, or corrupted";
        case QRX::QRX_IMAGE_CANNOT_CREATE:
            return "cannot create the output file";
        case QRX::QRX_IMAGE_CANNOT_WRITE:
            return "cannot write the output file";
        case QRX::QRX_IMAGE_CANNOT_ALLOCATE:
            return "out of memory";
        case Korvel::IMAGE_TOOL_CANNOT_CONVERT:
            return "pixel format not supported";
        default:
            return "failed";
    }
}

}  // namespace vexlorimage
