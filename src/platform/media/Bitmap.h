// A bitmap for textures and file conversion: decodes an image file or bytes
// (through the codec table, as the image services do) into 8-bit
// premultiplied RGBA pixels (top row first), keeps what the source was made
// of, and writes its pixels to a file by type identifier.
// Each bitmap owns its state; copies are deep. Not locked: one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/media/PlatformImage.h"

namespace OpenGL::Image {

struct BitmapStruct;

/// A bitmap for textures and file conversion: decodes an image file or bytes
/// into 8-bit premultiplied RGBA pixels (top row first), keeps what the source
/// was made of (colour model, alpha, depth), and writes its pixels to a file by
/// type identifier. Each bitmap owns its state, except the caller's bytes that
/// SetBitmapData() without copying points at; copies are always deep. Not
/// locked: one thread at a time.
class Bitmap {
public:
    /// Colour models of a decoded source.
    enum ColorSpaceModel : uint32_t {
        kModelMonochrome = 0,
        kModelRGB = 1,
        kModelCMYK = 2,
        kModelLab = 3,
        kModelDeviceN = 4,
        kModelIndexed = 5,
        kModelUnknown = 0xFFFFFFFF,
    };
    /// Alpha of a decoded source; 0 means it has none.
    enum AlphaInfo : uint32_t {
        kAlphaNone = 0,
        kAlphaPremultipliedLast = 1,
        kAlphaLast = 3,
    };

    /// An empty bitmap: no size, no pixels.
    Bitmap();
    /// Decodes `image`; an empty bitmap when it cannot be decoded.
    explicit Bitmap(const platform::media::PlatformImage& image);
    /// Loads the file; an empty bitmap when it cannot be loaded.
    ///@{
    explicit Bitmap(const std::string& path);
    explicit Bitmap(const char* path);
    ///@}
    /// Four components per pixel, width x 4 bytes per row, no pixels yet. A
    /// size of more than 4 GiB leaves the bitmap without a size.
    Bitmap(unsigned width, unsigned height);
    /// A deep copy: pixels `other` points at without owning become the copy's
    /// own.
    Bitmap(const Bitmap& other);
    /// A copy of `other`, or an empty bitmap when it is null.
    explicit Bitmap(const Bitmap* other);
    /// Replaces this bitmap by a deep copy of `other`.
    Bitmap& operator=(const Bitmap& other);
    ~Bitmap();

    /// Decode a source (an image, a file, or the bytes of a file): its colour
    /// model must be monochrome, RGB, CMYK or indexed and its depth 8 to 32
    /// bits per pixel. Files and bytes are read through the codec table, as
    /// the image services read them. True when decoded; on failure (also for
    /// an empty or null path, or no bytes) the bitmap stays as it was.
    ///@{
    bool LoadBitmap(const platform::media::PlatformImage& image);
    bool LoadBitmap(const std::string& path);
    bool LoadBitmap(const char* path);
    bool LoadBitmap(const void* bytes, size_t length);
    ///@}

    /// The pixels as an image (sRGB, premultiplied RGBA); null without pixels
    /// or when they are fewer than width x 4 x height bytes.
    platform::media::PlatformImage BitmapToCGImage();
    /// Writes the pixels as a file of the type identifier ("public.jpeg" when
    /// empty): "public.jpeg", "public.png", "com.microsoft.bmp", "public.tiff",
    /// "com.truevision.tga-image", "com.compuserve.gif",
    /// "com.adobe.photoshop-image". False for an empty path, an unknown
    /// identifier, no pixels or a failed write.
    bool BitmapToFile(const std::string& path, const std::string& typeIdentifier = {});

    /// Record the source's layout, as SetBitmapSize() then uses it; always
    /// true.
    ///@{
    bool SetBitmapBitsPerPixel(size_t bits);
    bool SetBitmapBitsPerComponent(size_t bits);
    bool SetBitmapSamplesPerPixel(size_t samples);
    ///@}
    /// Records the size and the row layout (width x samples per pixel bytes
    /// per row) and forgets the pixels; false, changing nothing, when a row
    /// or the whole would exceed 4 GiB.
    bool SetBitmapSize(unsigned width, unsigned height);
    /// Without `copy` the bitmap points at the caller's bytes, which must stay
    /// valid and hold GetBitmapSize() bytes; with it the bytes are copied.
    /// Returns whether pixels are present.
    bool SetBitmapData(bool copy, const void* bytes);

    /// The layout and description recorded for the bitmap: depth, samples,
    /// the source's bitmap and alpha information (AlphaInfo), its colour model
    /// (ColorSpaceModel), the size in pixels, the bytes per row and in all.
    ///@{
    size_t GetBitmapBitsPerPixel() const;
    size_t GetBitmapBitsPerComponent() const;
    size_t GetBitmapSamplesPerPixel() const;
    uint32_t GetBitmapInfo() const;
    uint32_t GetBitmapAlphaInfo() const;
    uint32_t GetBitmapColorSpaceModel() const;
    unsigned GetBitmapWidth() const;
    unsigned GetBitmapHeight() const;
    unsigned GetBitmapRowBytes() const;
    unsigned GetBitmapSize() const;
    ///@}
    /// The pixels, owned by the bitmap or by the caller of SetBitmapData();
    /// null without pixels.
    const uint8_t* GetBitmapData() const;

private:
    std::unique_ptr<BitmapStruct> mBitmap;
};

}  // namespace OpenGL::Image
