#include "image/thumbnail/Thumbnailer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "image/hdr/qrx_image_hdr.h"
#include "image/qrx_area_reducer.h"

namespace Korvel {

using QRX::qrx_area_reducer;
using QRX::qrx_image_RGBAn8;
using QRX::qrx_RGBAn8;

namespace {

// Row y of a picture, whatever its row order.
const qrx_RGBAn8* Row(const qrx_image_RGBAn8& picture, unsigned y) {
    const unsigned stored = picture.y_inverted ? picture.height - 1 - y : y;
    return picture.pixels + uint64_t{stored} * picture.width;
}

// RGBE pixels reduced in linear light, then tone-mapped as one picture.
std::unique_ptr<qrx_image_RGBAn8> ToneMappedThumbnail(const qrx_image_RGBAn8& rgbe, unsigned side) {
    unsigned w = 0, h = 0;
    qrx_area_reducer::fit(rgbe.width, rgbe.height, side, w, h);
    qrx_area_reducer reducer(rgbe.width, rgbe.height, w, h, 3);
    std::vector<float> row(size_t{rgbe.width} * 3);
    for (unsigned y = 0; y < rgbe.height; ++y) {
        const qrx_RGBAn8* pixels = Row(rgbe, y);
        for (unsigned x = 0; x < rgbe.width; ++x) {
            QRX::qrx_RGBf c;
            QRX::qrx_hdr::rgbe2float(pixels[x], c);
            row[3 * size_t{x}] = c.r;
            row[3 * size_t{x} + 1] = c.g;
            row[3 * size_t{x} + 2] = c.b;
        }
        reducer.add_row(row.data());
    }
    const std::vector<float>& linear = reducer.result();
    const size_t count = size_t{w} * h;
    QRX::qrx_tone_map tone;
    for (size_t i = 0; i < count; ++i)
        tone.add(QRX::qrx_RGBf(linear[3 * i], linear[3 * i + 1], linear[3 * i + 2]));
    const float scale = tone.scale();
    auto out = std::make_unique<qrx_image_RGBAn8>(w, h);
    if (count > 0 && !out->pixels) return nullptr;
    for (size_t i = 0; i < count; ++i)
        out->pixels[i] = QRX::qrx_tone_map::map(
            QRX::qrx_RGBf(linear[3 * i], linear[3 * i + 1], linear[3 * i + 2]), scale);
    return out;
}

}  // namespace

std::unique_ptr<qrx_image_RGBAn8> ReduceToFit(const qrx_image_RGBAn8& picture, unsigned side) {
    unsigned w = 0, h = 0;
    qrx_area_reducer::fit(picture.width, picture.height, side, w, h);
    auto out = std::make_unique<qrx_image_RGBAn8>(w, h);
    if (picture.pixel_count() > 0 && (!out->pixels || !picture.pixels)) return nullptr;
    if (w == picture.width && h == picture.height) {
        for (unsigned y = 0; y < h; ++y)
            std::copy_n(Row(picture, y), w, out->pixels + uint64_t{y} * w);
        return out;
    }
    qrx_area_reducer reducer(picture.width, picture.height, w, h, 4);
    for (unsigned y = 0; y < picture.height; ++y)
        reducer.add_rgba_row(Row(picture, y));
    reducer.rgba_result(out->pixels);
    return out;
}

unsigned MakeThumbnail(const std::string& path, unsigned side, Thumbnail& out,
                       const QRX::qrx_log* log) {
    const ImageCodecs& codecs = ImageCodecs::shared();
    LoadedImage loaded;
    unsigned code = QRX::QRX_IMAGE_CANNOT_OPEN;
    // A name no codec knows (a Radiance picture called ".pic", say): our
    // codecs look at the content first, then the rows open to any file,
    // movies among them.
    if (!codecs.namesExtension(ImageCodecs::ExtensionOf(path)))
        code = codecs.loadByContent(path, loaded, log);
    if (code != QRX::QRX_IMAGE_OK && code != QRX::QRX_IMAGE_TOO_LARGE)
        code = codecs.loadReduced(path, side, loaded, log, true);
    if (code != QRX::QRX_IMAGE_OK) return code;
    auto image =
        loaded.hdr ? ToneMappedThumbnail(*loaded.image, side) : ReduceToFit(*loaded.image, side);
    if (!image) return QRX::QRX_IMAGE_CANNOT_ALLOCATE;
    out.image = std::move(image);
    out.alpha = loaded.file.alpha && !loaded.hdr;
    out.file = loaded.file;
    return QRX::QRX_IMAGE_OK;
}

std::string MimeTypeOf(std::string_view path) {
    struct Type {
        const char* extension;
        const char* mime;
    };
    static constexpr Type kTypes[] = {
        {"hdr", "image/vnd.radiance"}, {"pic", "image/vnd.radiance"},
        {"tga", "image/x-tga"},        {"psd", "image/vnd.adobe.photoshop"},
        {"png", "image/png"},          {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},        {"jpe", "image/jpeg"},
        {"jfif", "image/jpeg"},        {"bmp", "image/bmp"},
        {"tif", "image/tiff"},         {"tiff", "image/tiff"},
        {"gif", "image/gif"},          {"pict", "image/x-pict"},
        {"pct", "image/x-pict"},       {"mov", "video/quicktime"},
        {"mp4", "video/mp4"},          {"mpg", "video/mpeg"},
        {"mpeg", "video/mpeg"},
    };
    const std::string extension = ImageCodecs::ExtensionOf(path);
    for (const Type& type : kTypes)
        if (extension == type.extension) return type.mime;
    return {};
}

}  // namespace Korvel
