#include "platform/media/MCProxyRenderingProductFactory.h"

#include "platform/media/MCProxyImageReaderWriter.h"
#include "platform/media/MCProxyMovieReader.h"
#include "platform/media/MCProxyMovieWriter.h"
#include "platform/media/PlatformCodecs.h"

XIImageReaderWriter* MCProxyRenderingProductFactory::MakeImageReaderWriter() {
    return new MCProxyImageReaderWriter;
}

XIMovieReader* MCProxyRenderingProductFactory::MakeMovieReader() {
    platform::media::registerPlatformCodecs();
    return new MCProxyMovieReader(Korvel::CChemin(""));
}

XIMovieWriter* MCProxyRenderingProductFactory::MakeMovieWriter() {
    return new MCProxyMovieWriter(0, 0, 0, 0);
}
