// An image of the application: a size in points and the pixels it was read
// from or made with (possibly none). Images are shared between their users
// (std::shared_ptr). A named image is looked up among the images registered
// under that name, then among the main bundle's resources, where a found
// image is registered for the next look-up. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/Geometry.h"
#include "platform/ui/GraphicsContext.h"

namespace platform {

/// An image of the application: a size in points and the pixels it was read
/// from or made with (possibly none). Images are shared between their users
/// (`std::shared_ptr`). A named image is looked up among the images
/// registered under that name, then among the main bundle's resources, where
/// a found image is registered for the next look-up. Main thread only.
class Image {
public:
    /// An image of `size` without pixels.
    explicit Image(Size size = {}) : mSize(size) {}
    /// An image showing `pixels`, one point per pixel.
    explicit Image(PixelImage pixels);

    /// The image in the file at `path`, in any format the toolkit reads, one
    /// point per pixel; null when the path is empty or the file cannot be
    /// read (images beyond the toolkit's allocation limit included).
    static std::shared_ptr<Image> fromFile(const std::string& path);
    /// The image registered under `name`, else the main bundle's image
    /// resource of that name (with its extension, or as a PNG, TIFF, JPEG,
    /// GIF or BMP file), then registered under `name`; null when none exists,
    /// the name is empty, "." or "..", or holds a "/" or a zero byte (names
    /// are file names among the resources).
    static std::shared_ptr<Image> named(std::string_view name);
    /// Registers `image` under `name` for the life of the process and makes
    /// it the image's name(); null forgets the name. Empty names are refused.
    static void setNamed(std::string_view name, std::shared_ptr<Image> image);

    /// The size in points; setting it leaves the pixels as they are.
    ///@{
    Size size() const { return mSize; }
    void setSize(Size size) { mSize = size; }
    ///@}
    /// The name the image was last found or registered under; empty for others.
    const std::string& name() const { return mName; }
    /// The pixels; empty for an image made without.
    const PixelImage& pixels() const { return mPixels; }

private:
    Size mSize;
    std::string mName;
    PixelImage mPixels;
};

}  // namespace platform
