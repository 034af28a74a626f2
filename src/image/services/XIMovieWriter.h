// Writes movies for the image services: parameters, a new movie file, frames
// one by one, then the finished file. Made by the rendering-product factory;
// the caller keeps the writer. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "foundation/CChemin.h"
#include "image/qrx_timage.h"

/// Writes movies for the image services: parameters, a new movie file, frames
/// one by one, then the finished file. Made by the rendering-product factory;
/// the caller keeps the writer. Main thread only.
class XIMovieWriter {
public:
    /// Virtual, for the platforms' implementations.
    virtual ~XIMovieWriter() = default;
    /// Size, rate and codec quality of the next movie; `parameter` and the last
    /// argument are kept for the callers and have no effect.
    virtual void SetParameters(int width, int height, int framesPerSecond, long parameter,
                               long codecQuality, unsigned unused) = 0;
    /// Starts a new movie file at `path`; false when it cannot be made.
    virtual bool CreateMovie(const Korvel::CChemin& path) = 0;
    /// Adds the picture as the next frame; the caller keeps the image.
    virtual void AddImage(QRX::qrx_image_RGBAn8* image) = 0;
    /// The codecs offered: display names and their types, in parallel lists.
    virtual bool GetCodecListAndTypes(std::vector<std::string>& names,
                                      std::vector<long>& types) = 0;
    /// Finishes and closes the movie being written; false on failure.
    virtual bool FinalizeMovie() = 0;
};
