// The platform's movie writer (FFmpeg underneath): writes MPEG-4 part 2
// ("mp4v") movies frame by frame at a given rate and quality. Failures are
// told on the platform log. Owns the movie being written, which it finishes
// when destroyed; not copyable; main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "image/services/XIMovieWriter.h"

namespace platform::media {
class MovieOutput;
}

/// The platform's movie writer: writes MPEG-4 part 2 ("mp4v") movies frame
/// by frame at a given rate and quality. Failures are told on the platform
/// log. Owns the movie being written, which it finishes when destroyed; main
/// thread only.
class MCProxyMovieWriter : public XIMovieWriter {
public:
    /// A writer for movies of that size and rate; set them later with
    /// SetParameters() when 0.
    MCProxyMovieWriter(int width = 0, int height = 0, int framesPerSecond = 0, long parameter = 0);
    /// Finishes the movie still being written (FinalizeMovie()).
    ~MCProxyMovieWriter() override;
    MCProxyMovieWriter(const MCProxyMovieWriter&) = delete;
    MCProxyMovieWriter& operator=(const MCProxyMovieWriter&) = delete;

    /// The time scale becomes frames per second x 100 and one frame lasts 100
    /// of its units. The quality runs from 0 (least) to 1024 (lossless).
    void SetParameters(int width, int height, int framesPerSecond, long parameter,
                       long codecQuality, unsigned unused) override;
    /// Finishes any movie still open, then starts a new file at `path`.
    bool CreateMovie(const Korvel::CChemin& path) override;
    /// Encodes the picture, scaled to the movie's size, for one frame duration.
    void AddImage(QRX::qrx_image_RGBAn8* image) override;
    /// Exactly one codec: "MP4v", type 0.
    bool GetCodecListAndTypes(std::vector<std::string>& names, std::vector<long>& types) override;
    /// Finishes and closes the movie being written; true when there is none.
    /// False, told on the log, when the file could not be completed.
    bool FinalizeMovie() override;

private:
    long mParameter = 0;
    long mCodecQuality = 0;
    int mWidth = 0;
    int mHeight = 0;
    int mReserved = 0;
    int mTimeScale = 0;
    std::string mUnused;
    std::unique_ptr<platform::media::MovieOutput> mMovie;
    int64_t mFrameDuration = 100;  // in units of the time scale
};
