// Makes the platform products of the image services: an image reader-writer,
// a movie reader and a movie writer. Each call returns a new product that the
// caller keeps and deletes. The application gives its platform's factory to
// XCImageTool at start-up.
#pragma once

#include "image/services/XIImageReaderWriter.h"
#include "image/services/XIMovieReader.h"
#include "image/services/XIMovieWriter.h"

class XIRenderingProductFactory {
public:
    virtual ~XIRenderingProductFactory() = default;
    virtual XIImageReaderWriter* MakeImageReaderWriter() = 0;
    virtual XIMovieReader* MakeMovieReader() = 0;
    virtual XIMovieWriter* MakeMovieWriter() = 0;
};

// The base of the platforms' factories.
class XCProxyRenderingProductFactory : public XIRenderingProductFactory {};
