// Writes movies for the image services: parameters, a new movie file, frames
// one by one, then the finished file. Made by the rendering-product factory;
// the caller keeps the writer. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "foundation/CChemin.h"
#include "image/qrx_timage.h"

class XIMovieWriter {
public:
    virtual ~XIMovieWriter() = default;
    // Size, rate and codec quality of the next movie; `parameter` and the last
    // argument are kept for the callers and have no effect.
    virtual void SetParameters(int width, int height, int framesPerSecond, long parameter,
                               long codecQuality, unsigned unused) = 0;
    virtual bool CreateMovie(const Korvel::CChemin& path) = 0;
    // Adds the picture as the next frame; the caller keeps the image.
    virtual void AddImage(QRX::qrx_image_RGBAn8* image) = 0;
    // The codecs offered: display names and their types, in parallel lists.
    virtual bool GetCodecListAndTypes(std::vector<std::string>& names,
                                      std::vector<long>& types) = 0;
    virtual bool FinalizeMovie() = 0;
};
