// The platform's rows of the codec table (image/ImageCodecs.h): the toolkit's
// picture readers behind every FreeImage row, and FFmpeg for movies, read by
// the movie extensions of the file-type table and, for any other file, by
// content. Registered once at start-up from the main thread; later calls do
// nothing.
#pragma once

#include <cstddef>

#include "image/ImageCodecs.h"
#include "image/qrx_timage.h"

class QImage;

namespace platform::media {

/// Registers the platform's rows in the codec table; only the first call
/// does anything.
void registerPlatformCodecs();

/// Loads an image file's bytes held in memory through the table, by content
/// (ImageCodecs::loadByContent): the bytes are read from an unnamed memory
/// file, so every codec reads them as it reads a file. The codes of `load`.
[[nodiscard]] unsigned loadBytes(const void* bytes, size_t length, Korvel::LoadedImage& out);

/// The readers those rows use, for a program that registers the rows itself
/// and loads the platform layer only when a row is first asked.
Korvel::ImageCodecs::PlatformReaders platformReaders();

/// The platform layer's own: a new top-down image of the picture's pixels with straight alpha; null
/// when the picture is null or memory runs out.
QRX::qrx_image_RGBAn8* straightImageOf(const QImage& picture);

}  // namespace platform::media
