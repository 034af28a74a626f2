// The platform's rendering-product factory, which the application hands to
// the image services at start-up: makes the image reader-writer, the movie
// reader and the movie writer of this platform. Each product is new and
// belongs to the caller. Stateless.
#pragma once

#include "image/services/XIRenderingProductFactory.h"

/// The platform's rendering-product factory, which the application hands to
/// the image services at start-up. Each product is new and belongs to the
/// caller. Stateless.
class MCProxyRenderingProductFactory : public XCProxyRenderingProductFactory {
public:
    /// A new MCProxyImageReaderWriter.
    XIImageReaderWriter* MakeImageReaderWriter() override;
    /// A reader without a movie (empty path).
    XIMovieReader* MakeMovieReader() override;
    /// A writer with size, rate and parameters 0.
    XIMovieWriter* MakeMovieWriter() override;
};
