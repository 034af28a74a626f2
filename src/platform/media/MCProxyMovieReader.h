// The platform's movie reader (FFmpeg underneath): opens one movie at a time
// and answers its size, its duration in whole seconds and its frames as 8-bit
// RGBA images. Failures are told on the platform log. Owns its open movie;
// not copyable; main thread only.
#pragma once

#include <memory>

#include "foundation/CChemin.h"
#include "image/services/XIMovieReader.h"

namespace platform::media {
class MovieInput;
}

/// The platform's movie reader: opens one movie at a time and answers its
/// size, its duration in whole seconds and its frames as 8-bit RGBA images.
/// Failures are told on the platform log. Owns its open movie; main thread
/// only.
class MCProxyMovieReader : public XIMovieReader {
public:
    /// A reader with no movie open. `path` is only remembered: it does not
    /// open the movie, and a later SetMovieFilePath() of the same path answers
    /// false without opening it.
    explicit MCProxyMovieReader(const Korvel::CChemin& path = Korvel::CChemin(""));
    /// Closes the open movie.
    ~MCProxyMovieReader() override;
    MCProxyMovieReader(const MCProxyMovieReader&) = delete;
    MCProxyMovieReader& operator=(const MCProxyMovieReader&) = delete;

    /// The path of the open movie again answers whether a movie is open;
    /// another path closes the present movie and opens that one.
    bool SetMovieFilePath(const Korvel::CChemin& path) override;
    /// The open movie's natural size (0 x 0 without a movie; either pointer
    /// may be null); whether a movie is open.
    bool GetMovieSize(int* width, int* height) override;
    /// The open movie's duration, rounded down to whole seconds, in
    /// milliseconds; 0 without a movie.
    int GetMovieDurationInMilliseconds() override;
    /// Fills `image` with the frame at that time, at its own size; false (told
    /// on the log, except for no movie or a null image) when the movie has no
    /// video or no frame there.
    bool GetImage(int milliseconds, QRX::qrx_image_RGBAn8* image) override;

private:
    Korvel::CChemin mPath;
    int mDurationInMilliseconds = 0;
    std::unique_ptr<platform::media::MovieInput> mMovie;
};
