// Makes the thumbnail of a picture, an HDR picture or a movie's first frame:
// 8-bit RGBA no larger than a square of the asked side, its shape kept. The
// codecs decode no more than they need (ImageCodecs::loadReduced): JPEG with
// its decoder's own scaling and its Exif orientation, HDR and PSD averaged
// down as they are decoded; the rest is averaged down from the whole picture. HDR colours are
// tone-mapped to the key 0.18, not clamped. Every load obeys the pixel limit.
// Plain functions; one thread at a time (the codecs keep process-wide state).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "foundation/qrx_log.h"
#include "image/ImageCodecs.h"
#include "image/qrx_timage.h"

namespace Korvel {

/// A thumbnail made by MakeThumbnail().
struct Thumbnail {
    /// Straight alpha, top row first; owned by the structure.
    std::unique_ptr<QRX::qrx_image_RGBAn8> image;
    /// The file carries transparency: the thumbnail keeps its alpha.
    bool alpha = false;
    /// What the reading codec learnt of the file (its format among it).
    ImageFileInfo file;
};

/// Makes the thumbnail of `path` whose longer side is at most `side` (a
/// smaller picture keeps its size): 8-bit RGBA, HDR colours tone-mapped, a
/// movie's first frame for a movie. Answers an image result code (0 on
/// success, 65 over the pixel limit); decoders report to `log` when set.
[[nodiscard]] unsigned MakeThumbnail(const std::string& path, unsigned side, Thumbnail& out,
                                     const QRX::qrx_log* log = nullptr);

/// A new picture: `picture` averaged down to fit into a square of `side`
/// (the same size, copied, when it fits); null when memory runs out.
[[nodiscard]] std::unique_ptr<QRX::qrx_image_RGBAn8> ReduceToFit(
    const QRX::qrx_image_RGBAn8& picture, unsigned side);

/// The MIME type of a file by its extension, for the types the codecs read;
/// empty when unknown.
[[nodiscard]] std::string MimeTypeOf(std::string_view path);

}  // namespace Korvel
