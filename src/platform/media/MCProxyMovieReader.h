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

class MCProxyMovieReader : public XIMovieReader {
public:
    explicit MCProxyMovieReader(const Korvel::CChemin& path = Korvel::CChemin(""));
    ~MCProxyMovieReader() override;
    MCProxyMovieReader(const MCProxyMovieReader&) = delete;
    MCProxyMovieReader& operator=(const MCProxyMovieReader&) = delete;

    /// The path of the open movie again answers whether a movie is open;
    /// another path closes the present movie and opens that one.
    bool SetMovieFilePath(const Korvel::CChemin& path) override;
    bool GetMovieSize(int* width, int* height) override;
    int GetMovieDurationInMilliseconds() override;
    bool GetImage(int milliseconds, QRX::qrx_image_RGBAn8* image) override;

private:
    Korvel::CChemin mPath;
    int mDurationInMilliseconds = 0;
    std::unique_ptr<platform::media::MovieInput> mMovie;
};
