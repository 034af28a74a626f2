// Makes the platform products of the image services: an image reader-writer,
// a movie reader and a movie writer. Each call returns a new product that the
// caller keeps and deletes. The application gives its platform's factory to
// XCImageTool at start-up.
#pragma once

#include "image/services/XIImageReaderWriter.h"
#include "image/services/XIMovieReader.h"
#include "image/services/XIMovieWriter.h"

/// Makes the platform products of the image services. Each call returns a
/// new product that the caller keeps and deletes.
class XIRenderingProductFactory {
public:
    /// Virtual, for the platforms' factories.
    virtual ~XIRenderingProductFactory() = default;
    /// A new image reader-writer, owned by the caller.
    virtual XIImageReaderWriter* MakeImageReaderWriter() = 0;
    /// A new movie reader, owned by the caller.
    virtual XIMovieReader* MakeMovieReader() = 0;
    /// A new movie writer, owned by the caller.
    virtual XIMovieWriter* MakeMovieWriter() = 0;
};

/// The base of the platforms' factories.
class XCProxyRenderingProductFactory : public XIRenderingProductFactory {};
