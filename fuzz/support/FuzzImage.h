// Checks shared by the fuzz targets of the image codecs.
#pragma once

#include <sanitizer/allocator_interface.h>

#include <cstdint>
#include <cstring>

#include "image/qrx_timage.h"
#include "support/FuzzSupport.h"

namespace fuzzsupport {

// The image holds exactly width x height pixels: its array is one heap block of
// that size (none for an empty image), and every pixel can be read.
template <class T>
void CheckPixels(const QRX::qrx_timage<T>& image, const char* what) {
    const uint64_t count = image.pixel_count();
    if (count == 0) return;
    FUZZ_CHECK(image.pixels != nullptr, "%s: %ux%u image without pixels", what, image.width,
               image.height);
    FUZZ_CHECK(__sanitizer_get_ownership(image.pixels),
               "%s: pixels are not the start of a heap block", what);
    const uint64_t bytes = __sanitizer_get_allocated_size(image.pixels);
    FUZZ_CHECK(bytes == count * sizeof(T), "%s: %ux%u image with a block of %llu bytes", what,
               image.width, image.height, static_cast<unsigned long long>(bytes));
    uint8_t sum = 0;
    const auto* raw = reinterpret_cast<const uint8_t*>(image.pixels);
    for (uint64_t i = 0; i < bytes; ++i)
        sum = static_cast<uint8_t>(sum + raw[i]);
    volatile uint8_t sink = sum;
    (void)sink;
}

template <class T>
bool SamePixels(const QRX::qrx_timage<T>& a, const QRX::qrx_timage<T>& b) {
    if (a.width != b.width || a.height != b.height) return false;
    if (a.pixel_count() == 0) return true;
    return std::memcmp(a.pixels, b.pixels, a.pixel_count() * sizeof(T)) == 0;
}

inline bool KnownLoadCode(unsigned code) {
    return code == QRX::QRX_IMAGE_OK || code == QRX::QRX_IMAGE_CANNOT_OPEN ||
           code == QRX::QRX_IMAGE_CORRUPTED || code == QRX::QRX_IMAGE_CANNOT_ALLOCATE;
}

}  // namespace fuzzsupport
