#include "image/ImageCodecs.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

#include "foundation/XCStringUtils.h"
#include "foundation/qrx_path.h"
#include "image/freeimage/ImageTool.h"
#include "image/hdr/qrx_hdrtool.h"
#include "image/psd/qrx_psd.h"
#include "image/psd/qrx_psdtool.h"
#include "image/tga/qrx_tgatool.h"

namespace Korvel {

using QRX::qrx_image_hdr;
using QRX::qrx_image_RGBAn8;
using QRX::qrx_log;
using QRX::qrx_RGBAn8;

namespace {

ImageFileInfo InfoOf(const char* format, const QRX::qrx_image_layout& file) {
    return {format, file.width, file.height, file.alpha, file.channels, file.bits, file.layers};
}

// ---- HDR ----------------------------------------------------------------

unsigned LoadHdr(const std::string& path, LoadedImage& out, const qrx_log* log) {
    auto image = std::make_unique<qrx_image_hdr>();
    const unsigned code = QRX::qrx_hdrtool(log).load(path, *image);
    if (code != QRX::QRX_IMAGE_OK) return code;
    out.file = {"HDR", image->file_width, image->file_height, false, 3, 32};
    out.image = std::move(image);
    out.hdr = true;
    return QRX::QRX_IMAGE_OK;
}

unsigned LoadHdrReduced(const std::string& path, unsigned side, LoadedImage& out,
                        const qrx_log* log) {
    auto image = std::make_unique<qrx_image_hdr>();
    const unsigned code = QRX::qrx_hdrtool(log).load_reduced(path, side, *image);
    if (code != QRX::QRX_IMAGE_OK) return code;
    out.file = {"HDR", image->file_width, image->file_height, false, 3, 32};
    out.image = std::move(image);
    out.hdr = true;
    return QRX::QRX_IMAGE_OK;
}

bool InfoHdr(const std::string& path, ImageFileInfo& out) {
    uint32_t width = 0, height = 0;
    if (QRX::qrx_hdrtool().size(path, width, height) != QRX::QRX_IMAGE_OK) return false;
    out = {"HDR", width, height, false, 3, 32};
    return true;
}

// An RGBE picture is written as it is; 8-bit colours become 0..1 floats.
unsigned SaveHdr(const std::string& path, const qrx_image_RGBAn8& image, const qrx_log* log,
                 const CodecOptions&) {
    if (const auto* hdr = dynamic_cast<const qrx_image_hdr*>(&image))
        return QRX::qrx_hdrtool(log).save(path, *hdr);
    const uint64_t count = image.pixel_count();
    qrx_image_hdr hdr;
    if (count > 0) {
        auto* colours = new (std::nothrow) QRX::qrx_RGBf[count];
        if (!colours) return QRX::QRX_IMAGE_CANNOT_ALLOCATE;
        for (uint64_t i = 0; i < count; ++i) {
            const qrx_RGBAn8& p = image.pixels[i];
            colours[i] = QRX::qrx_RGBf(p.r / 255.0f, p.g / 255.0f, p.b / 255.0f);
        }
        if (!hdr.resize(image.width, image.height, colours, true)) {
            delete[] colours;
            return QRX::QRX_IMAGE_CANNOT_ALLOCATE;
        }
    }
    hdr.y_inverted = image.y_inverted;
    return QRX::qrx_hdrtool(log).save(path, hdr);
}

// ---- TGA and PSD: our own tools tell what they read --------------------

template <class Tool>
unsigned LoadOwn(const std::string& path, LoadedImage& out, const qrx_log* log,
                 const char* format) {
    auto image = std::make_unique<qrx_image_RGBAn8>();
    QRX::qrx_image_layout file;
    const unsigned code = Tool(log).load(path, *image, file);
    if (code != QRX::QRX_IMAGE_OK) return code;
    out.image = std::move(image);
    out.file = InfoOf(format, file);
    return QRX::QRX_IMAGE_OK;
}

template <class Tool>
bool InfoOwn(const std::string& path, ImageFileInfo& out, const char* format) {
    QRX::qrx_image_layout file;
    if (Tool().read_header(path, file) != QRX::QRX_IMAGE_OK) return false;
    out = InfoOf(format, file);
    return true;
}

unsigned LoadTga(const std::string& path, LoadedImage& out, const qrx_log* log) {
    return LoadOwn<QRX::qrx_tgatool>(path, out, log, "TGA");
}

bool InfoTga(const std::string& path, ImageFileInfo& out) {
    return InfoOwn<QRX::qrx_tgatool>(path, out, "TGA");
}

unsigned SaveTga(const std::string& path, const qrx_image_RGBAn8& image, const qrx_log* log,
                 const CodecOptions&) {
    return QRX::qrx_tgatool(log).save(path, image);
}

unsigned LoadPsd(const std::string& path, LoadedImage& out, const qrx_log* log) {
    return LoadOwn<QRX::qrx_psdtool>(path, out, log, "PSD");
}

unsigned LoadPsdReduced(const std::string& path, unsigned side, LoadedImage& out,
                        const qrx_log* log) {
    auto image = std::make_unique<qrx_image_RGBAn8>();
    QRX::qrx_image_layout file;
    const unsigned code = QRX::qrx_psdtool(log).load_reduced(path, side, *image, file);
    if (code != QRX::QRX_IMAGE_OK) return code;
    out.image = std::move(image);
    out.file = InfoOf("PSD", file);
    return QRX::QRX_IMAGE_OK;
}

bool InfoPsd(const std::string& path, ImageFileInfo& out) {
    if (InfoOwn<QRX::qrx_psdtool>(path, out, "PSD")) return true;
    // A depth or colour mode the reader does not decode still has a header.
    QRX::qrx_image_layout file;
    if (!QRX::qrx_psd::describe(path, file)) return false;
    out = InfoOf("PSD", file);
    return true;
}

// One layer, "Background", which is also the merged picture.
unsigned SavePsd(const std::string& path, const qrx_image_RGBAn8& image, const qrx_log*,
                 const CodecOptions&) {
    if (!image.pixels || image.width == 0 || image.height == 0) return QRX::QRX_IMAGE_CANNOT_WRITE;
    QRX::qrx_psd::writer writer;
    writer.compression = 1;
    try {
        if (!writer.add(image, "Background", QRX::qrx_psd::BLEND_NORMAL, 255) ||
            !writer.write(path))
            return QRX::QRX_IMAGE_CANNOT_WRITE;
    } catch (const std::runtime_error&) {
        return QRX::QRX_IMAGE_CANNOT_WRITE;
    }
    return QRX::QRX_IMAGE_OK;
}

// ---- FreeImage ----------------------------------------------------------

// One open of the file: FreeImage tells the format and layout it decoded.
unsigned LoadFreeImage(const std::string& path, LoadedImage& out, const qrx_log* log) {
    auto image = std::make_unique<qrx_image_RGBAn8>();
    std::string format;
    QRX::qrx_image_layout file;
    const unsigned code = ImageTool(log).load_deep(path, *image, &format, &file);
    if (code != QRX::QRX_IMAGE_OK) return code;
    out.file = InfoOf(format.c_str(), file);
    out.image = std::move(image);
    return QRX::QRX_IMAGE_OK;
}

unsigned LoadFreeImageReduced(const std::string& path, unsigned side, LoadedImage& out,
                              const qrx_log* log) {
    auto image = std::make_unique<qrx_image_RGBAn8>();
    std::string format;
    QRX::qrx_image_layout file;
    const unsigned code = ImageTool(log).load_reduced(path, side, *image, &format, &file);
    if (code != QRX::QRX_IMAGE_OK) return code;
    out.file = InfoOf(format.c_str(), file);
    out.image = std::move(image);
    return QRX::QRX_IMAGE_OK;
}

bool InfoFreeImage(const std::string& path, ImageFileInfo& out) {
    std::string format;
    QRX::qrx_image_layout file;
    if (!ImageTool().read_header(path, format, file)) return false;
    out = InfoOf(format.c_str(), file);
    return true;
}

ImageCodec::Save SaveFreeImage(const char* extension) {
    return [extension](const std::string& path, const qrx_image_RGBAn8& image, const qrx_log* log,
                       const CodecOptions& options) {
        return ImageTool(log).save_as(path, image, extension, options.quality);
    };
}

// A top-down copy of an image stored bottom row first; null when memory runs out.
std::unique_ptr<qrx_image_RGBAn8> TopDownCopy(const qrx_image_RGBAn8& image) {
    auto copy = std::make_unique<qrx_image_RGBAn8>(image.width, image.height);
    if (image.pixel_count() > 0 && (!copy->pixels || !image.pixels)) return nullptr;
    for (unsigned y = 0; y < image.height; ++y)
        std::memcpy(copy->pixels + uint64_t{y} * image.width,
                    image.pixels + uint64_t{image.height - 1 - y} * image.width,
                    size_t{image.width} * sizeof(qrx_RGBAn8));
    return copy;
}

}  // namespace

ImageCodecs& ImageCodecs::shared() {
    // Kept for the process, as the image services are.
    static ImageCodecs* table = new ImageCodecs;
    return *table;
}

ImageCodecs::ImageCodecs() {
    using Type = XCExtensionTool;
    // Extensions come from the file-type table's read lists, the one list.
    const auto reads = &Type::ReadExtensionsOf;
    ImageCodec hdr{"HDR",           Type::eFileTypeHDRI,
                   CodecKind::kHdr, reads(Type::eFileTypeHDRI),
                   false,           true,
                   &LoadHdr,        &InfoHdr,
                   &SaveHdr};
    hdr.loadReduced = &LoadHdrReduced;
    add(std::move(hdr));
    add({"TGA", Type::eFileTypeTGA, CodecKind::kPicture, reads(Type::eFileTypeTGA), false, true,
         &LoadTga, &InfoTga, &SaveTga, true});
    ImageCodec psd{"PSD",
                   Type::eFileTypePhotoshop,
                   CodecKind::kPicture,
                   reads(Type::eFileTypePhotoshop),
                   false,
                   true,
                   &LoadPsd,
                   &InfoPsd,
                   &SavePsd,
                   true};
    psd.loadReduced = &LoadPsdReduced;
    add(std::move(psd));
    // FreeImage decides by content; the extension only chooses the writer.
    struct FreeImageRow {
        Type::EFileType type;
        const char* saveAs;  // null when FreeImage does not write it for us
    };
    const FreeImageRow rows[] = {
        {Type::eFileTypeJPEG, ".jpg"}, {Type::eFileTypeBMP, ".bmp"}, {Type::eFileTypePNG, ".png"},
        {Type::eFileTypeTIFF, ".tif"}, {Type::eFileTypeGIF, ".gif"}, {Type::eFileTypePICT, nullptr},
    };
    for (const FreeImageRow& row : rows) {
        ImageCodec codec{
            "FreeImage",     row.type,       CodecKind::kPicture,
            reads(row.type), false,          false,
            &LoadFreeImage,  &InfoFreeImage, row.saveAs ? SaveFreeImage(row.saveAs) : nullptr};
        codec.takesQuality = row.type == Type::eFileTypeJPEG;
        codec.loadReduced = &LoadFreeImageReduced;
        add(std::move(codec));
    }
    ImageCodec anyFile{"FreeImage", Type::eFileTypeNone, CodecKind::kPicture, {}, true,
                       false,       &LoadFreeImage,      &InfoFreeImage,      {}};
    anyFile.loadReduced = &LoadFreeImageReduced;
    add(std::move(anyFile));
}

void ImageCodecs::add(ImageCodec codec) {
    for (std::string& extension : codec.extensions)
        extension = XCStringUtils::lowerCase(extension);
    mRows.push_back(std::make_unique<ImageCodec>(std::move(codec)));
}

bool ImageCodecs::has(std::string_view name) const {
    return std::any_of(mRows.begin(), mRows.end(),
                       [&](const auto& row) { return row->name == name; });
}

void ImageCodecs::addBehind(std::string_view behind, const ImageCodec& fallback) {
    std::vector<ImageCodec> added;
    for (const auto& row : mRows) {
        if (row->name != behind) continue;
        ImageCodec copy = fallback;
        copy.type = row->type;
        copy.kind = row->kind;
        copy.extensions = row->extensions;
        copy.anyFile = row->anyFile;
        copy.save = nullptr;
        added.push_back(std::move(copy));
    }
    for (ImageCodec& row : added)
        add(std::move(row));
}

void ImageCodecs::addPlatformReaders(const PlatformReaders& readers) {
    if (has("toolkit")) return;
    addBehind("FreeImage", {"toolkit",
                            XCExtensionTool::eFileTypeNone,
                            CodecKind::kPicture,
                            {},
                            false,
                            false,
                            readers.picture,
                            readers.pictureInfo,
                            {}});
    XCExtensionTool::StringList names, lists;
    XCExtensionTool::MovieExtensionIn(names, lists);
    for (const std::string& name : names)
        add({"FFmpeg",
             XCExtensionTool::GetFileTypeFromName(name),
             CodecKind::kMovie,
             XCExtensionTool::ReadExtensionsOf(XCExtensionTool::GetFileTypeFromName(name)),
             false,
             false,
             readers.movie,
             readers.movieInfo,
             {}});
    add({"FFmpeg",
         XCExtensionTool::eFileTypeNone,
         CodecKind::kMovie,
         {},
         true,
         false,
         readers.movie,
         readers.movieInfo,
         {}});
}

std::string ImageCodecs::ExtensionOf(std::string_view path) {
    const std::string extension = QRX::qrx_path(std::string(path)).get_extension();
    return extension.size() > 1 ? XCStringUtils::lowerCase(std::string_view(extension).substr(1))
                                : std::string();
}

bool ImageCodecs::named(std::string_view extension) const {
    if (extension.empty()) return false;
    for (const auto& row : mRows)
        if (std::find(row->extensions.begin(), row->extensions.end(), extension) !=
            row->extensions.end())
            return true;
    return false;
}

std::vector<const ImageCodec*> ImageCodecs::readers(const std::string& path, bool movies) const {
    std::vector<const ImageCodec*> found;
    const std::string extension = ExtensionOf(path);
    const bool byExtension = named(extension);
    for (const auto& row : mRows) {
        if (!row->load || (row->kind == CodecKind::kMovie && !movies)) continue;
        const bool matches = byExtension ? std::find(row->extensions.begin(), row->extensions.end(),
                                                     extension) != row->extensions.end()
                                         : row->anyFile;
        if (!matches) continue;
        found.push_back(row.get());
        if (byExtension && row->final) break;
    }
    return found;
}

bool ImageCodecs::kindOf(const std::string& path, CodecKind& kind) const {
    const std::string extension = ExtensionOf(path);
    if (named(extension)) {
        for (const auto& row : mRows)
            if (std::find(row->extensions.begin(), row->extensions.end(), extension) !=
                row->extensions.end()) {
                kind = row->kind;
                return true;
            }
    }
    for (const ImageCodec* row : readers(path, true)) {
        ImageFileInfo info;
        if (row->info && row->info(path, info)) {
            kind = row->kind;
            return true;
        }
    }
    return false;
}

unsigned ImageCodecs::load(const std::string& path, LoadedImage& out, const qrx_log* log,
                           bool movies) const {
    return loadWith(readers(path, movies), path, out, log);
}

unsigned ImageCodecs::loadReduced(const std::string& path, unsigned side, LoadedImage& out,
                                  const qrx_log* log, bool movies) const {
    return loadWith(readers(path, movies), path, out, log, side);
}

unsigned ImageCodecs::loadByContent(const std::string& path, LoadedImage& out,
                                    const qrx_log* log) const {
    std::vector<const ImageCodec*> rows;
    for (const auto& row : mRows) {
        ImageFileInfo info;
        if (row->final && row->load && row->info && row->kind != CodecKind::kMovie &&
            row->info(path, info))
            rows.push_back(row.get());
    }
    // A path without an extension goes to the rows open to any file.
    for (const ImageCodec* row : readers(std::string(), false))
        rows.push_back(row);
    return loadWith(rows, path, out, log);
}

unsigned ImageCodecs::loadWith(const std::vector<const ImageCodec*>& rows, const std::string& path,
                               LoadedImage& out, const qrx_log* log, unsigned side) const {
    unsigned first = QRX::QRX_IMAGE_CANNOT_OPEN;
    bool tried = false;
    for (const ImageCodec* row : rows) {
        LoadedImage loaded;
        const unsigned code = side > 0 && row->loadReduced
                                  ? row->loadReduced(path, side, loaded, log)
                                  : row->load(path, loaded, log);
        if (code == QRX::QRX_IMAGE_OK && loaded.image) {
            // Every row hands out top-down pixels.
            if (loaded.image->y_inverted && !loaded.hdr) {
                auto topDown = TopDownCopy(*loaded.image);
                if (!topDown) return QRX::QRX_IMAGE_CANNOT_ALLOCATE;
                loaded.image = std::move(topDown);
            }
            out = std::move(loaded);
            out.codec = row;
            return QRX::QRX_IMAGE_OK;
        }
        // Over the pixel limit: no other reader is asked to allocate it either.
        if (code == QRX::QRX_IMAGE_TOO_LARGE) return code;
        if (!tried) first = code != QRX::QRX_IMAGE_OK ? code : QRX::QRX_IMAGE_CORRUPTED;
        tried = true;
    }
    return first;
}

bool ImageCodecs::info(const std::string& path, ImageFileInfo& out, bool movies) const {
    for (const ImageCodec* row : readers(path, movies)) {
        if (row->info) {
            if (row->info(path, out)) return true;
            continue;
        }
        LoadedImage loaded;
        if (row->load(path, loaded, nullptr) == QRX::QRX_IMAGE_OK && loaded.image) {
            out = loaded.file;
            out.width = loaded.image->width;
            out.height = loaded.image->height;
            return true;
        }
    }
    return false;
}

const ImageCodec* ImageCodecs::writer(XCExtensionTool::EFileType type) const {
    if (type == XCExtensionTool::eFileTypeNone) return nullptr;
    for (const auto& row : mRows)
        if (row->type == type && row->save) return row.get();
    return nullptr;
}

const ImageCodec* ImageCodecs::writerForExtension(std::string_view extension) const {
    if (!extension.empty() && extension[0] == '.') extension.remove_prefix(1);
    const std::string lower = XCStringUtils::lowerCase(extension);
    if (lower.empty()) return nullptr;
    for (const auto& row : mRows)
        if (row->save && std::find(row->extensions.begin(), row->extensions.end(), lower) !=
                             row->extensions.end())
            return row.get();
    return nullptr;
}

unsigned ImageCodecs::save(const std::string& path, const qrx_image_RGBAn8& image,
                           const qrx_log* log, const CodecOptions& options) const {
    const ImageCodec* row = writerForExtension(ExtensionOf(path));
    if (!row) return IMAGE_TOOL_UNKNOWN_FORMAT;
    return SaveWith(*row, path, image, log, options);
}

unsigned ImageCodecs::saveAs(const std::string& path, const qrx_image_RGBAn8& image,
                             XCExtensionTool::EFileType type, const qrx_log* log) const {
    const ImageCodec* row = writer(type);
    if (!row) return IMAGE_TOOL_UNKNOWN_FORMAT;
    return SaveWith(*row, path, image, log);
}

unsigned ImageCodecs::SaveWith(const ImageCodec& row, const std::string& path,
                               const qrx_image_RGBAn8& image, const qrx_log* log,
                               const CodecOptions& options) {
    // Writers take top-down pixels; an RGBE picture keeps its own rows.
    if (image.y_inverted && !dynamic_cast<const qrx_image_hdr*>(&image)) {
        const auto topDown = TopDownCopy(image);
        if (!topDown) return QRX::QRX_IMAGE_CANNOT_ALLOCATE;
        return row.save(path, *topDown, log, options);
    }
    return row.save(path, image, log, options);
}

std::vector<std::string> ImageCodecs::writtenExtensions() const {
    return extensionsOfRows([](const ImageCodec& row) { return static_cast<bool>(row.save); });
}

std::vector<std::string> ImageCodecs::readExtensions(bool movies) const {
    return extensionsOfRows([movies](const ImageCodec& row) {
        return row.load && (movies || row.kind != CodecKind::kMovie);
    });
}

std::vector<std::string> ImageCodecs::extensionsOfRows(
    const std::function<bool(const ImageCodec&)>& wanted) const {
    std::vector<std::string> extensions;
    for (const auto& row : mRows)
        if (wanted(*row))
            for (const std::string& extension : row->extensions)
                if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
                    extensions.push_back(extension);
    return extensions;
}

void PremultiplyAlpha(qrx_image_RGBAn8& image) {
    // The FreeImage front end's scaling: colour x (alpha x 0.003921569), truncated.
    constexpr double kByteScale = 0.003921569;
    const uint64_t count = image.pixels ? image.pixel_count() : 0;
    for (uint64_t i = 0; i < count; ++i) {
        qrx_RGBAn8& p = image.pixels[i];
        if (p.a == 255) continue;
        const double factor = p.a * kByteScale;
        p.r = static_cast<unsigned char>(p.r * factor);
        p.g = static_cast<unsigned char>(p.g * factor);
        p.b = static_cast<unsigned char>(p.b * factor);
    }
}

}  // namespace Korvel
