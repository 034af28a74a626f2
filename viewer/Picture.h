// A picture file as the viewer shows it: read through the process's one
// codec table, its pixels as 8-bit RGBA ready to draw (HDR pictures also keep
// their RGBE pixels, re-exposed on demand), and what its header tells. Plain
// functions and values; any thread, one picture per thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image/ImageCodecs.h"
#include "image/hdr/qrx_image_hdr.h"
#include "platform/ui/GraphicsContext.h"

namespace viewer {

struct Picture {
    std::string path;
    // What is drawn: straight 8-bit RGBA, top row first.
    std::shared_ptr<const platform::PixelImage> shown;
    // HDR pictures only: the decoded RGBE pixels, top row first.
    std::shared_ptr<const QRX::qrx_image_hdr> hdr;
    Korvel::ImageFileInfo info;  // format, size, channels, bits, alpha, layers
    unsigned long long fileSize = 0;
};

// Reads `path`; on failure answers none and sets `message` to a sentence
// that says why (in English; the window translates the known ones).
std::optional<Picture> loadPicture(const std::string& path, std::string& message);

// HDR colours made displayable: scaled by 2^stops, clipped to 0..1 and
// encoded for the screen (sRGB). Null when memory runs out.
std::shared_ptr<platform::PixelImage> exposeHdr(const QRX::qrx_image_hdr& hdr, double stops);

// Part of an HDR picture made displayable as exposeHdr() does: the rectangle
// at (x, y) of width x height picture pixels, reduced by `scale` (0 to 1)
// by taking the picture pixel under the middle of each of its pixels. Null
// outside the picture or when memory runs out.
std::shared_ptr<platform::PixelImage> exposeHdrPart(const QRX::qrx_image_hdr& hdr, double stops,
                                                    unsigned x, unsigned y, unsigned width,
                                                    unsigned height, double scale);

// One HDR pixel as exposeHdr() shows it; none outside the picture.
std::optional<platform::PixelImage::Pixel> exposedPixel(const QRX::qrx_image_hdr& hdr, double stops,
                                                        int x, int y);

// The linear colour of an HDR pixel; none outside the picture.
std::optional<QRX::qrx_RGBf> hdrColour(const QRX::qrx_image_hdr& hdr, int x, int y);

// Every extension a reader of the codec table takes (lower case, no dot),
// movies included, without repeats.
std::vector<std::string> readableExtensions();

// The readable pictures of the folder holding `path`, sorted by name (by
// byte order), `path` among them even when its own type is not listed.
std::vector<std::string> picturesBeside(const std::string& path);

// The lines of the info panel: what `vexlor-image info` tells of a file.
std::vector<std::pair<std::string, std::string>> pictureFacts(const Picture& picture);

}  // namespace viewer
