// Reads movies for the image services: size, duration and the frame shown at a
// given time. Made by the rendering-product factory; the caller keeps the
// reader. Main thread only.
#pragma once

#include "foundation/CChemin.h"
#include "image/qrx_timage.h"

/// Reads movies for the image services: size, duration and the frame shown at
/// a given time, one movie at a time. Made by the rendering-product factory;
/// the caller keeps the reader. Main thread only.
class XIMovieReader {
public:
    /// Virtual, for the platforms' implementations.
    virtual ~XIMovieReader() = default;
    /// Opens the movie at `path`; the same path as the open one does nothing.
    /// Whether a movie is open.
    virtual bool SetMovieFilePath(const Korvel::CChemin& path) = 0;
    /// The natural size; 0 x 0 and false without a movie.
    virtual bool GetMovieSize(int* width, int* height) = 0;
    /// The duration in whole seconds, times 1000.
    virtual int GetMovieDurationInMilliseconds() = 0;
    /// Fills `image` (the caller's) with the frame shown at `milliseconds`;
    /// false without one.
    virtual bool GetImage(int milliseconds, QRX::qrx_image_RGBAn8* image) = 0;
};
