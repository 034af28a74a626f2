// Conversions between the system's 8-bit RGBA images and platform images
// (drawn with Qt underneath). Platform images are values; what a "create"
// function returns belongs to the caller, a null image meaning none. Main
// thread only: conversions use the main screen's scale.
#pragma once

#include "image/qrx_timage.h"
#include "platform/media/PlatformImage.h"

/// Conversions between the system's 8-bit RGBA images and platform images.
/// Only static functions. What a "create" function returns belongs to the
/// caller, a null image meaning none. Main thread only: conversions use the
/// main screen's scale.
class MCImageTool {
public:
    /// The platform's picture type.
    using PlatformImage = platform::media::PlatformImage;

    MCImageTool() = delete;

    /// The pixels of a platform image at its full pixel size.
    static PlatformImage CGImageFromNSImage(const PlatformImage& image);
    /// A transparent bitmap of width x height: 8-bit RGBA, alpha premultiplied
    /// and last, width x 4 bytes per row; null for an empty size or when the
    /// pixels cannot be had.
    static PlatformImage createRGBABitmapContextWithWidth(int width, int height);
    /// Such a bitmap of the image's size with the image drawn into it.
    static PlatformImage createRGBABitmapContext(const PlatformImage& image);

    /// Draws `source` with high-quality interpolation into a canvas of the
    /// desired size in points (pixels divided by the main screen's scale,
    /// truncated) and copies the canvas's premultiplied RGBA pixels, top row
    /// first, into `target`; with `yInverted` the rows are turned over. The
    /// target gets the canvas's pixel size (a new array, which the target then
    /// owns, when its size differs); its y_inverted flag is left alone.
    /// False when nothing could be drawn (empty sizes, no memory).
    /// With `straight` the target gets straight alpha instead. The canvas keeps
    /// 16 bits per channel, so faint pixels keep their colours.
    static bool convertNSImage(const PlatformImage& source, QRX::qrx_image_RGBAn8* target,
                               int desiredWidth, int desiredHeight, bool yInverted,
                               bool straight = false);
    /// The same at the source's own size, turned over when the target's
    /// y_inverted flag is set.
    static bool convertNSImage(const PlatformImage& source, QRX::qrx_image_RGBAn8* target);

    /// A platform image holding a copy of width x height premultiplied RGBA
    /// pixels; with `yflipped` row 0 becomes the bottom row. Null for empty
    /// sizes or no pixels.
    static PlatformImage createNSImageFromQRXPixels(const unsigned char* pixels, int width,
                                                    int height, bool yflipped);
    /// The same for an image, flipped when its y_inverted flag is set; null for
    /// a null image or a zero width or height.
    static PlatformImage createNSImageFromQRXImage(const QRX::qrx_image_RGBAn8* image);
    /// The same for an image whose pixels have straight alpha.
    static PlatformImage createNSImageFromStraightQRXImage(const QRX::qrx_image_RGBAn8* image);
};
