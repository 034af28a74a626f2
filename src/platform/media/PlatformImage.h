// A picture of the platform, in place of the desktop's images: pixels with a
// scale (pixels per point). A value; copies share the pixels, which never
// change once made. Callers above the platform layer use the Qt-free members;
// the constructor from a QImage and qImage() are the platform layer's own.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QImage;

namespace platform::media {

/// A picture of the platform: pixels with a scale (pixels per point). A
/// value; copies share the pixels, which never change once made. The
/// constructor from a QImage and qImage() are the platform layer's own.
/// Main thread only.
class PlatformImage {
public:
    /// No picture.
    PlatformImage() = default;
    /// Shares a copy of `image`; no picture for a null one.
    explicit PlatformImage(const QImage& image);

    /// The picture in an image file as the toolkit decodes it; none when the
    /// file cannot be read or is not a regular file, or when its header gives more pixels than the
    /// process's limit (image/qrx_pixel_limit.h), which sets `tooLarge`.
    /// `format` receives the toolkit's name of the file's format.
    static PlatformImage fromFile(const std::string& path, bool* tooLarge = nullptr,
                                  std::string* format = nullptr);
    /// A copy of width x height 8-bit RGBA pixels, top row first, whose colours
    /// are premultiplied by alpha or not; none for empty sizes or no pixels.
    static PlatformImage fromPixels(const uint8_t* rgba, int width, int height, bool premultiplied);

    /// Whether there is no picture.
    bool isNull() const { return !mImage; }
    /// The size in pixels; 0 without a picture.
    ///@{
    int width() const;
    int height() const;
    ///@}
    /// Pixels per point; 1 without a picture.
    double scale() const;
    /// The pixels as 8-bit RGBA premultiplied by alpha, top row first; empty
    /// when there is no picture.
    std::vector<uint8_t> premultipliedPixels() const;

    /// The toolkit's image; a null one when there is no picture.
    const QImage& qImage() const;

private:
    std::shared_ptr<const QImage> mImage;
};

}  // namespace platform::media
