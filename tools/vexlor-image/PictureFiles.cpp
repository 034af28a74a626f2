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
    Korvel::ImageFileInfo info;
    out.alpha = Korvel::ImageCodecs::shared().info(path, info) && info.alpha;
    out.image = std::move(loaded.image);
    out.hdr = loaded.hdr;
    out.format = loaded.format;
    return QRX::QRX_IMAGE_OK;
}

unsigned ReadPictureInfo(const std::string& path, Korvel::ImageFileInfo& out) {
    if (Korvel::ImageCodecs::shared().info(path, out)) return QRX::QRX_IMAGE_OK;
    // No header answered: the load tells why.
    Picture picture;
    const unsigned result = LoadPicture(path, picture, nullptr);
    if (result != QRX::QRX_IMAGE_OK) return result;
    out.format = picture.format;
    out.width = picture.image->width;
    out.height = picture.image->height;
    out.alpha = picture.alpha;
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

unsigned SavePicture(const std::string& path, const Picture& picture, const QRX::qrx_log* log) {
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
    // RGBE pixels go as they are to an HDR writer, clamped to 8 bits elsewhere.
    if (picture.hdr && writer->kind != Korvel::CodecKind::kHdr) {
        const auto converted = ToRGBA8(picture);
        if (!converted) return QRX::QRX_IMAGE_CANNOT_ALLOCATE;
        return codecs.save(path, *converted, log);
    }
    return codecs.save(path, *picture.image, log);
}

std::unique_ptr<qrx_image_RGBAn8> ToRGBA8(const Picture& picture) {
    const qrx_image_RGBAn8& source = *picture.image;
    auto out = std::make_unique<qrx_image_RGBAn8>(source.width, source.height);
    if (source.pixel_count() > 0 && (!out->pixels || !source.pixels)) return nullptr;
    for (unsigned y = 0; y < source.height; ++y) {
        const unsigned from = source.y_inverted ? source.height - 1 - y : y;
        for (unsigned x = 0; x < source.width; ++x) {
            const qrx_RGBAn8& p = source.at(x, from);
            if (!picture.hdr) {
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

const char* ResultText(unsigned code) {
    switch (code) {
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
