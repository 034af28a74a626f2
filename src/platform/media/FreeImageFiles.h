// Private to the platform layer: reading, through FreeImage, the picture
// formats the toolkit has no reader for (TIFF, TGA, PSD), for the bitmap.
// Pixels cross as toolkit images. Main thread only.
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

}  // namespace platform::media
