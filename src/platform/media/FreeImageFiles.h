// Private to the platform layer: reading and writing, through FreeImage, the
// picture formats the toolkit has no reader or writer for (TIFF, TGA, PSD
// reading, GIF writing). Pixels cross as toolkit images. Main thread only.
#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::media {

// A picture FreeImage decoded, with what its source was made of.
struct DecodedPicture {
    QImage pixels;            // 32-bit, straight alpha
    uint32_t colorModel = 0;  // OpenGL::Image::Bitmap::ColorSpaceModel
    size_t bitsPerPixel = 0;
    size_t bitsPerComponent = 0;
    bool hasAlpha = false;
};

// Decodes an 8-bit-per-channel picture (1 to 32 bits per pixel as stored);
// false for files FreeImage does not know, deeper pictures and pictures above
// the toolkit's allocation limit, which are refused before their pixels are read.
bool decodeWithFreeImage(const std::string& path, DecodedPicture& out);
bool decodeWithFreeImage(const void* bytes, size_t length, DecodedPicture& out);

enum class FreeImageFormat { kJPEG, kTIFF, kTGA, kGIF };

// Writes premultiplied RGBA pixels as one picture: 32-bit with straight alpha,
// 24-bit for JPEG, or reduced to 256 colours without alpha for GIF.
bool writeWithFreeImage(const QImage& image, const std::string& path, FreeImageFormat format);

}  // namespace platform::media
