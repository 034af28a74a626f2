// Private to the platform layer: writing a platform image to a file chosen by
// a uniform type identifier, through the writer of the codec table's row for
// that file type (image/ImageCodecs.h). Main thread only.
#pragma once

#include <QImage>

#include <string>
#include <string_view>

namespace platform::media {

enum class DestinationResult {
    kWritten,
    kCannotCreate,    // no path or an identifier this layer cannot write
    kCannotFinalize,  // no picture, or the writer failed
};

// Whether an identifier names a format this layer can write.
bool isWritableTypeIdentifier(std::string_view typeIdentifier);

// Writes `image` (any toolkit format; premultiplied formats are
// un-premultiplied once) as one picture of the identifier's format. Formats
// without alpha drop it; GIF files hold the picture reduced to 256 colours.
DestinationResult writeImageToFile(const QImage& image, const std::string& path,
                                   std::string_view typeIdentifier);

}  // namespace platform::media
