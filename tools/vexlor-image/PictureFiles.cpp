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
#include "image/XCExtensionTool.h"
#include "image/freeimage/ImageTool.h"
#include "image/hdr/qrx_hdr.h"
#include "image/hdr/qrx_hdrtool.h"
#include "image/psd/qrx_psd.h"
#include "image/psd/qrx_psdtool.h"
#include "image/tga/qrx_tgatool.h"

namespace vexlorimage {

using QRX::qrx_image_RGBAn8;
using QRX::qrx_path;
using QRX::qrx_RGBAn8;

namespace {

// The writable extensions, without dot; compared without regard to case.
constexpr const char* kWritable[] = {"tga", "hdr", "jpg", "bmp", "png", "tif", "tiff"};

// Each codec writes its file beside the target and renames it over the
// target only when complete; a special file (a device, a FIFO) is written in
// place.
unsigned SaveDirect(const std::string& path, const Picture& picture, const QRX::qrx_log* log) {
    const qrx_path target(path);
    if (target.use_extension(".hdr")) {
        if (picture.hdr) {
            return QRX::qrx_hdrtool(log).save(
                path, static_cast<const QRX::qrx_image_hdr&>(*picture.image));
        }
        const qrx_image_RGBAn8& source = *picture.image;
        const uint64_t count = source.pixel_count();
        QRX::qrx_image_hdr hdr;
        if (count > 0) {
            auto* colours = new (std::nothrow) QRX::qrx_RGBf[count];
            if (!colours) return QRX::QRX_IMAGE_CANNOT_ALLOCATE;
            for (uint64_t i = 0; i < count; ++i) {
                const qrx_RGBAn8& p = source.pixels[i];
                colours[i] = QRX::qrx_RGBf(p.r / 255.0f, p.g / 255.0f, p.b / 255.0f);
            }
            if (!hdr.resize(source.width, source.height, colours, true)) {
                delete[] colours;
                return QRX::QRX_IMAGE_CANNOT_ALLOCATE;
            }
        }
        hdr.y_inverted = source.y_inverted;
        return QRX::qrx_hdrtool(log).save(path, hdr);
    }

    const qrx_image_RGBAn8* image = picture.image.get();
    std::unique_ptr<qrx_image_RGBAn8> converted;
    if (picture.hdr) {
        converted = ToRGBA8(picture);
        if (!converted) return QRX::QRX_IMAGE_CANNOT_ALLOCATE;
        image = converted.get();
    }
    if (target.use_extension(".tga")) return QRX::qrx_tgatool(log).save(path, *image);
    Korvel::ImageTool tool(log);
    return tool.save(path, *image);
}

}  // namespace

std::string InputProblem(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return strerror(errno);
    if (S_ISDIR(st.st_mode)) return strerror(EISDIR);
    // A FIFO would block and a device never ends: only regular files are read.
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    return {};
}

unsigned LoadPicture(const std::string& path, Picture& out, const QRX::qrx_log* log) {
    const qrx_path file(path);
    if (Korvel::XCExtensionTool::IsHDRExtension(path)) {
        auto image = std::make_unique<QRX::qrx_image_hdr>();
        const unsigned result = QRX::qrx_hdrtool(log).load(path, *image);
        if (result != QRX::QRX_IMAGE_OK) return result;
        out.image = std::move(image);
        out.hdr = true;
        out.format = "HDR";
        out.alpha = false;
        return QRX::QRX_IMAGE_OK;
    }

    auto image = std::make_unique<qrx_image_RGBAn8>();
    if (file.use_extension(".tga")) {
        const QRX::qrx_tgatool tool(log);
        const unsigned result = tool.load(path, *image);
        if (result != QRX::QRX_IMAGE_OK) return result;
        out.format = "TGA";
        out.alpha = tool.has_alpha_channel(path);
    } else if (file.use_extension(".psd")) {
        const unsigned result = QRX::qrx_psdtool(log).load(path, *image);
        if (result != QRX::QRX_IMAGE_OK) return result;
        out.format = "PSD";
        QRX::qrx_psd::reader reader;
        out.alpha = reader.open(path) && reader.psd_header()->channels >= 4;
    } else {
        const Korvel::ImageTool tool(log);
        const unsigned result = tool.load_nocache(path, *image, false);
        if (result != QRX::QRX_IMAGE_OK) return result;
        if (!tool.get_info(path, out.format, out.alpha)) {
            out.format = "unknown";
            out.alpha = false;
        }
    }
    out.image = std::move(image);
    out.hdr = false;
    return QRX::QRX_IMAGE_OK;
}

bool IsWritableExtension(std::string extension) {
    if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find_if(std::begin(kWritable), std::end(kWritable), [&](const char* known) {
               return extension == known;
           }) != std::end(kWritable);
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
    return SaveDirect(path, picture, log);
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
