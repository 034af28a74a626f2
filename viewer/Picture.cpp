#include "Picture.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <new>

#include "foundation/RowBands.h"
#include "image/hdr/qrx_hdr.h"
#include "image/qrx_pixel_limit.h"

namespace viewer {

namespace {

// Why a path cannot be read as a picture before any codec tries: a FIFO
// would block the reader and a device never ends.
std::string inputProblem(const std::string& path, unsigned long long& size) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT ? "The file does not exist (any more)." : strerror(errno);
    if (S_ISDIR(st.st_mode)) return "This is a folder, not a picture.";
    if (!S_ISREG(st.st_mode)) return "This is not a regular file.";
    size = static_cast<unsigned long long>(st.st_size);
    return {};
}

std::string resultMessage(unsigned code) {
    switch (code) {
        case QRX::QRX_IMAGE_TOO_LARGE:
            return QRX::pixel_limit_refusal();
        case QRX::QRX_IMAGE_CORRUPTED:
            return "The picture is damaged or cut short.";
        case QRX::QRX_IMAGE_CANNOT_ALLOCATE:
            return "There is not enough memory for this picture.";
        default:
            return "No reader takes this file, or its header is damaged.";
    }
}

// Straight 8-bit pixels top row first, as the views draw them.
std::shared_ptr<platform::PixelImage> shownPixels(const QRX::qrx_image_RGBAn8& image) {
    auto shown = std::make_shared<platform::PixelImage>();
    shown->width = static_cast<int>(image.width);
    shown->height = static_cast<int>(image.height);
    shown->pixels.resize(image.pixel_count());
    for (unsigned y = 0; y < image.height; ++y) {
        const unsigned from = image.y_inverted ? image.height - 1 - y : y;
        platform::PixelImage::Pixel* row = shown->pixels.data() + uint64_t{y} * image.width;
        const QRX::qrx_RGBAn8* in = image.pixels + uint64_t{from} * image.width;
        for (unsigned x = 0; x < image.width; ++x)
            row[x] = {in[x].r, in[x].g, in[x].b, in[x].a};
    }
    return shown;
}

// The sRGB encoding of a linear value in 0..1, as a byte.
uint8_t encode(double linear) {
    if (!(linear > 0)) return 0;
    if (linear >= 1) return 255;
    const double v =
        linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return static_cast<uint8_t>(std::lround(v * 255));
}

}  // namespace

std::optional<Picture> loadPicture(const std::string& path, std::string& message) {
    Picture picture;
    picture.path = path;
    message = inputProblem(path, picture.fileSize);
    if (!message.empty()) return std::nullopt;
    const Korvel::ImageCodecs& codecs = Korvel::ImageCodecs::shared();
    Korvel::LoadedImage loaded;
    try {
        const unsigned code = codecs.load(path, loaded, nullptr, true);
        if (code != QRX::QRX_IMAGE_OK || !loaded.image) {
            message = resultMessage(code);
            return std::nullopt;
        }
        if (loaded.image->pixel_count() > 0 && !loaded.image->pixels) {
            message = resultMessage(QRX::QRX_IMAGE_CANNOT_ALLOCATE);
            return std::nullopt;
        }
        picture.info = loaded.file;
        picture.info.width = loaded.image->width;
        picture.info.height = loaded.image->height;
        // The header tells what the load may not have (channels, bits, layers).
        Korvel::ImageFileInfo header;
        if (codecs.info(path, header, true)) {
            if (picture.info.channels == 0) picture.info.channels = header.channels;
            if (picture.info.bitsPerChannel == 0)
                picture.info.bitsPerChannel = header.bitsPerChannel;
            if (picture.info.layers < 0) picture.info.layers = header.layers;
            if (picture.info.format.empty()) picture.info.format = header.format;
        }
        if (loaded.hdr) {
            std::shared_ptr<QRX::qrx_image_hdr> hdr(
                dynamic_cast<QRX::qrx_image_hdr*>(loaded.image.get()));
            if (!hdr) {
                message = resultMessage(QRX::QRX_IMAGE_CORRUPTED);
                return std::nullopt;
            }
            loaded.image.release();
            picture.shown = exposeHdr(*hdr, 0);
            picture.hdr = std::move(hdr);
        } else {
            picture.shown = shownPixels(*loaded.image);
        }
    } catch (const std::bad_alloc&) {
        message = resultMessage(QRX::QRX_IMAGE_CANNOT_ALLOCATE);
        return std::nullopt;
    }
    if (!picture.shown) {
        message = resultMessage(QRX::QRX_IMAGE_CANNOT_ALLOCATE);
        return std::nullopt;
    }
    return picture;
}

namespace {

// Pictures of this many pixels and more are exposed over a few threads.
constexpr uint64_t kManyPixels = uint64_t{1} << 18;

// Each RGBE byte pair (mantissa, exponent) gives one displayed byte: a table
// of 256 x 256 entries, exponent major, replaces a power per channel. Only
// the few exponents whose values straddle the screen's range need powers;
// below them every entry is black, above them white.
std::vector<uint8_t> exposureTable(double stops) {
    const double scale = std::exp2(stops);
    std::vector<uint8_t> table(256 * 256);
    const auto linear = [](unsigned m, unsigned e) {
        QRX::qrx_RGBf c;
        QRX::qrx_hdr::rgbe2float(
            QRX::qrx_RGBAn8(static_cast<unsigned char>(m), 0, 0, static_cast<unsigned char>(e)), c);
        return static_cast<double>(c.r);
    };
    for (unsigned e = 0; e < 256; ++e) {
        uint8_t* row = table.data() + e * 256;
        if (encode(linear(255, e) * scale) == 0) continue;
        if (encode(linear(1, e) * scale) == 255) {
            std::fill(row + 1, row + 256, uint8_t{255});
            row[0] = encode(linear(0, e) * scale);
            continue;
        }
        for (unsigned m = 0; m < 256; ++m)
            row[m] = encode(linear(m, e) * scale);
    }
    return table;
}

platform::PixelImage::Pixel exposed(const std::vector<uint8_t>& table, const QRX::qrx_RGBAn8& p) {
    const uint8_t* byExponent = table.data() + p.a * 256;
    return {byExponent[p.r], byExponent[p.g], byExponent[p.b], 255};
}

}  // namespace

std::shared_ptr<platform::PixelImage> exposeHdr(const QRX::qrx_image_hdr& hdr, double stops) {
    const std::vector<uint8_t> table = exposureTable(stops);
    std::shared_ptr<platform::PixelImage> shown;
    try {
        shown = std::make_shared<platform::PixelImage>();
        shown->width = static_cast<int>(hdr.width);
        shown->height = static_cast<int>(hdr.height);
        shown->pixels.resize(hdr.pixel_count());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!hdr.pixels) return shown;
    Korvel::ForRowBands(
        hdr.height, hdr.pixel_count() >= kManyPixels, [&](unsigned from, unsigned to) {
            for (unsigned y = from; y < to; ++y) {
                const unsigned source = hdr.y_inverted ? hdr.height - 1 - y : y;
                const QRX::qrx_RGBAn8* in = hdr.pixels + uint64_t{source} * hdr.width;
                platform::PixelImage::Pixel* out = shown->pixels.data() + uint64_t{y} * hdr.width;
                for (unsigned x = 0; x < hdr.width; ++x)
                    out[x] = exposed(table, in[x]);
            }
        });
    return shown;
}

std::shared_ptr<platform::PixelImage> exposeHdrPart(const QRX::qrx_image_hdr& hdr, double stops,
                                                    unsigned x, unsigned y, unsigned width,
                                                    unsigned height, double scale) {
    if (!hdr.pixels || !(scale > 0) || scale > 1 || x >= hdr.width || y >= hdr.height)
        return nullptr;
    width = std::min(width, hdr.width - x);
    height = std::min(height, hdr.height - y);
    const std::vector<uint8_t> table = exposureTable(stops);
    std::shared_ptr<platform::PixelImage> part;
    try {
        part = std::make_shared<platform::PixelImage>();
        part->width = std::max(1, static_cast<int>(std::lround(width * scale)));
        part->height = std::max(1, static_cast<int>(std::lround(height * scale)));
        part->pixels.resize(static_cast<size_t>(part->width) * part->height);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The picture column under the middle of each pixel of the part.
    const unsigned columns = static_cast<unsigned>(part->width);
    std::vector<unsigned> from(columns);
    for (unsigned column = 0; column < columns; ++column)
        from[column] =
            std::min(x + static_cast<unsigned>((column + 0.5) * width / columns), x + width - 1);
    const unsigned rows = static_cast<unsigned>(part->height);
    Korvel::ForRowBands(
        rows, part->pixels.size() >= kManyPixels, [&](unsigned first, unsigned end) {
            for (unsigned row = first; row < end; ++row) {
                const unsigned py = std::min(y + static_cast<unsigned>((row + 0.5) * height / rows),
                                             y + height - 1);
                const unsigned source = hdr.y_inverted ? hdr.height - 1 - py : py;
                const QRX::qrx_RGBAn8* in = hdr.pixels + uint64_t{source} * hdr.width;
                platform::PixelImage::Pixel* out = part->pixels.data() + uint64_t{row} * columns;
                for (unsigned column = 0; column < columns; ++column)
                    out[column] = exposed(table, in[from[column]]);
            }
        });
    return part;
}

std::optional<platform::PixelImage::Pixel> exposedPixel(const QRX::qrx_image_hdr& hdr, double stops,
                                                        int x, int y) {
    if (x < 0 || y < 0 || static_cast<unsigned>(x) >= hdr.width ||
        static_cast<unsigned>(y) >= hdr.height || !hdr.pixels)
        return std::nullopt;
    const unsigned row = hdr.y_inverted ? hdr.height - 1 - y : static_cast<unsigned>(y);
    const double scale = std::exp2(stops);
    QRX::qrx_RGBf c;
    QRX::qrx_hdr::rgbe2float(hdr.at(static_cast<unsigned>(x), row), c);
    return platform::PixelImage::Pixel{encode(c.r * scale), encode(c.g * scale),
                                       encode(c.b * scale), 255};
}

std::optional<QRX::qrx_RGBf> hdrColour(const QRX::qrx_image_hdr& hdr, int x, int y) {
    if (x < 0 || y < 0 || static_cast<unsigned>(x) >= hdr.width ||
        static_cast<unsigned>(y) >= hdr.height || !hdr.pixels)
        return std::nullopt;
    const unsigned row = hdr.y_inverted ? hdr.height - 1 - y : static_cast<unsigned>(y);
    QRX::qrx_RGBf c;
    QRX::qrx_hdr::rgbe2float(hdr.at(static_cast<unsigned>(x), row), c);
    return c;
}

std::vector<std::string> readableExtensions() {
    return Korvel::ImageCodecs::shared().readExtensions(true);
}

std::vector<std::string> picturesBeside(const std::string& path) {
    namespace fs = std::filesystem;
    const std::vector<std::string> extensions = readableExtensions();
    const fs::path file = fs::absolute(fs::path(path)).lexically_normal();
    std::vector<std::string> pictures;
    std::error_code error;
    for (fs::directory_iterator it(file.parent_path(), error), end; !error && it != end;
         it.increment(error)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        const std::string name = it->path().string();
        const std::string extension = Korvel::ImageCodecs::ExtensionOf(name);
        if (std::find(extensions.begin(), extensions.end(), extension) != extensions.end())
            pictures.push_back(name);
    }
    if (std::find(pictures.begin(), pictures.end(), file.string()) == pictures.end())
        pictures.push_back(file.string());
    std::sort(pictures.begin(), pictures.end());
    return pictures;
}

std::vector<std::pair<std::string, std::string>> pictureFacts(const Picture& picture) {
    const Korvel::ImageFileInfo& info = picture.info;
    std::vector<std::pair<std::string, std::string>> facts = {
        {"File", std::filesystem::path(picture.path).filename().string()},
        {"Format", info.format},
        {"Size", std::to_string(info.width) + " × " + std::to_string(info.height)},
    };
    if (info.channels > 0) facts.push_back({"Channels", std::to_string(info.channels)});
    if (info.bitsPerChannel > 0)
        facts.push_back({"Bits per channel", std::to_string(info.bitsPerChannel)});
    facts.push_back({"Alpha", info.alpha ? "yes" : "no"});
    if (info.layers >= 0) facts.push_back({"Layers", std::to_string(info.layers)});
    facts.push_back({"File size", std::to_string(picture.fileSize) + " bytes"});
    return facts;
}

}  // namespace viewer
