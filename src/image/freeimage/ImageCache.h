// The process-wide cache of decoded pictures, keyed by the path exactly as the
// caller gives it. The cache owns each cached picture and its pixel array;
// images filled by get() or given to add() point at the cached pixels without
// owning them, and become dangling when their entry is removed, replaced or
// cleared. No locks: used from one thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "image/freeimage/qrx_hashtable.h"
#include "image/qrx_timage.h"

namespace Korvel {

/// The process-wide cache of decoded pictures, keyed by the path exactly as
/// the caller gives it. The cache owns each cached picture and its pixel
/// array; images filled by get() or given to add() point at the cached pixels
/// without owning them, and become dangling when their entry is removed,
/// replaced or cleared. No locks: used from one thread at a time.
class ImageCache : public QRX::qrx_hashtable<std::string, QRX::qrx_image_RGBAn8*> {
public:
    /// An empty cache of that many buckets (at least 1).
    explicit ImageCache(uint32_t bucket_count = 256);
    /// Deletes the cached pictures with their pixels.
    ~ImageCache() override;

    /// The shared cache (256 buckets), made on first use and destroyed at exit.
    static ImageCache& shared();

    /// The sum of the key's bytes taken as signed 8-bit values (wrapping).
    static int32_t _hashfunc(const std::string& key);
    /// Whether two keys are the same bytes.
    static bool _equalfunc(const std::string& a, const std::string& b);

    /// When the path is cached, points `image` at the cached picture (size and
    /// pixels, not owning; an array the image owned is freed) and answers true.
    bool get(const std::string& path, QRX::qrx_image_RGBAn8& image);
    /// Moves the image's pixels into the cache under `path`, replacing what the
    /// entry held; the image keeps pointing at them without owning them. Pixels
    /// the image does not own are copied first. False, with the image left as it
    /// was, when memory runs out.
    bool add(const std::string& path, QRX::qrx_image_RGBAn8& image);
    /// Deletes the entry and its picture; false when the path is not cached.
    bool remove(const std::string& path);
    /// Deletes every entry and its picture; always true.
    bool clear();
};

}  // namespace Korvel
