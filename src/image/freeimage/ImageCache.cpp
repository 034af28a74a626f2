#include "image/freeimage/ImageCache.h"

#include <algorithm>
#include <new>

namespace Korvel {

using QRX::qrx_image_RGBAn8;
using QRX::qrx_RGBAn8;

ImageCache::ImageCache(uint32_t bucket_count)
    : qrx_hashtable(bucket_count, &ImageCache::_hashfunc, &ImageCache::_equalfunc) {}

ImageCache::~ImageCache() {
    clear();
}

ImageCache& ImageCache::shared() {
    static ImageCache cache(256);
    return cache;
}

int32_t ImageCache::_hashfunc(const std::string& key) {
    // Summed as unsigned so that very long keys wrap instead of overflowing.
    uint32_t sum = 0;
    for (const char c : key)
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    return static_cast<int32_t>(sum);
}

bool ImageCache::_equalfunc(const std::string& a, const std::string& b) {
    return a == b;
}

bool ImageCache::get(const std::string& path, qrx_image_RGBAn8& image) {
    const uint32_t index = find_cell(path);
    if (index == npos) return false;
    const qrx_image_RGBAn8* cached = cell_at(index).value;
    if (!cached) return false;
    image.resize(cached->width, cached->height, cached->pixels, false);
    return true;
}

bool ImageCache::add(const std::string& path, qrx_image_RGBAn8& image) {
    uint32_t index = find_cell(path);
    qrx_image_RGBAn8* cached = index == npos ? nullptr : cell_at(index).value;
    if (cached && cached->pixels && cached->pixels == image.pixels) {
        // Already the cached array of this entry.
        image.owns_pixels = false;
        return true;
    }

    // The cache must own what it holds: borrowed pixels are copied.
    qrx_RGBAn8* data = image.pixels;
    const bool copied = data && !image.owns_pixels;
    if (copied) {
        data = qrx_image_RGBAn8::allocate(image.pixel_count(), false);
        if (!data) return false;
        std::copy(image.pixels, image.pixels + image.pixel_count(), data);
    }

    if (!cached) {
        cached = new (std::nothrow) qrx_image_RGBAn8();
        if (!cached) {
            if (copied) delete[] data;
            return false;
        }
        if (index == npos) {
            if (link_cell(path, cached) == npos) {
                delete cached;
                if (copied) delete[] data;
                return false;
            }
        } else {
            cell_at(index).value = cached;
        }
    }

    cached->resize(image.width, image.height, data, true);
    if (copied)
        image.resize(image.width, image.height, data, false);
    else
        image.owns_pixels = false;
    return true;
}

bool ImageCache::remove(const std::string& path) {
    const uint32_t index = find_cell(path);
    if (index == npos) return false;
    delete cell_at(index).value;
    cell_at(index).value = nullptr;
    return unlink_cell(path);
}

bool ImageCache::clear() {
    for (uint32_t i = 0; i < cell_count(); ++i) {
        if (!is_live(i)) continue;
        delete cell_at(i).value;
        cell_at(i).value = nullptr;
    }
    clear_cells();
    return true;
}

}  // namespace Korvel
