// Pictures through the codec table: a PNG and a TGA written and read back,
// and a row added for a format of our own (binary PPM, "P6"), which the
// table then reads and writes like any other.
//   images FOLDER
#include <cstdio>
#include <memory>
#include <string>

#include "image/ImageCodecs.h"
#include "image/qrx_pixel_limit.h"
#include "image/qrx_timage.h"

using Korvel::ImageCodec;
using Korvel::ImageCodecs;
using Korvel::LoadedImage;

//! [ppm row]
// Writes 8-bit RGB, dropping alpha.
unsigned savePpm(const std::string& path, const QRX::qrx_image_RGBAn8& image, const QRX::qrx_log*,
                 const Korvel::CodecOptions&) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return QRX::QRX_IMAGE_CANNOT_CREATE;
    bool written = fprintf(file, "P6\n%u %u\n255\n", image.width, image.height) > 0;
    for (unsigned y = 0; y < image.height && written; ++y)
        for (unsigned x = 0; x < image.width && written; ++x) {
            const QRX::qrx_RGBAn8& p = image.at(x, y);
            const unsigned char rgb[3] = {p.r, p.g, p.b};
            written = fwrite(rgb, 1, 3, file) == 3;
        }
    return fclose(file) == 0 && written ? QRX::QRX_IMAGE_OK : QRX::QRX_IMAGE_CANNOT_WRITE;
}

// Reads the header, checks the size against the pixel limit, then the pixels.
unsigned loadPpm(const std::string& path, LoadedImage& out, const QRX::qrx_log*) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return QRX::QRX_IMAGE_CANNOT_OPEN;
    unsigned width = 0, height = 0, maximum = 0;
    if (fscanf(file, "P6 %u %u %u", &width, &height, &maximum) != 3 || maximum != 255 ||
        fgetc(file) == EOF || !QRX::pixels_allowed(width, height)) {
        fclose(file);
        return QRX::QRX_IMAGE_CANNOT_OPEN;
    }
    auto image = std::make_unique<QRX::qrx_image_RGBAn8>(width, height);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            unsigned char rgb[3];
            if (fread(rgb, 1, 3, file) != 3) {
                fclose(file);
                return QRX::QRX_IMAGE_CORRUPTED;
            }
            image->set_pixel(x, y, QRX::qrx_RGBAn8(rgb[0], rgb[1], rgb[2], 255));
        }
    fclose(file);
    out.image = std::move(image);
    out.file.format = "PPM";
    return QRX::QRX_IMAGE_OK;
}

void addPpmRow() {
    ImageCodec row;
    row.name = "PPM";
    row.extensions = {"ppm"};
    row.final = true;  // our answer is the answer for .ppm files
    row.load = loadPpm;
    row.save = savePpm;
    if (!ImageCodecs::shared().has(row.name)) ImageCodecs::shared().add(std::move(row));
}
//! [ppm row]

//! [round trip]
int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: images FOLDER\n");
        return 2;
    }
    addPpmRow();
    QRX::qrx_image_RGBAn8 picture(4, 3);
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 4; ++x)
            picture.set_pixel(x, y,
                              QRX::qrx_RGBAn8(static_cast<unsigned char>(60 * x),
                                              static_cast<unsigned char>(100 * y), 30, 255));
    const ImageCodecs& codecs = ImageCodecs::shared();
    for (const char* name : {"picture.png", "picture.tga", "picture.ppm"}) {
        const std::string path = std::string(argv[1]) + "/" + name;
        // The extension picks the row; 0 is success, else an image result code.
        if (unsigned code = codecs.save(path, picture)) {
            fprintf(stderr, "images: cannot write %s (code %u)\n", path.c_str(), code);
            return 1;
        }
        LoadedImage loaded;
        if (unsigned code = codecs.load(path, loaded)) {
            fprintf(stderr, "images: cannot read %s (code %u)\n", path.c_str(), code);
            return 1;
        }
        const QRX::qrx_RGBAn8& corner = loaded.image->at(3, 2);
        printf("%s: %ux%u by %s, corner %d,%d,%d\n", name, loaded.image->width,
               loaded.image->height, loaded.codec->name.c_str(), corner.r, corner.g, corner.b);
        if (corner.r != 180 || corner.g != 200 || corner.b != 30) return 1;
    }
    return 0;
}
//! [round trip]
