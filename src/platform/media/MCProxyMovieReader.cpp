#include "platform/media/MCProxyMovieReader.h"

#include <cstdint>

#include "platform/UserFolders.h"
#include "platform/media/MCImageTool.h"
#include "platform/media/MovieInput.h"

using platform::media::MovieInput;

MCProxyMovieReader::MCProxyMovieReader(const Korvel::CChemin& path) : mPath(path) {}

MCProxyMovieReader::~MCProxyMovieReader() = default;

bool MCProxyMovieReader::SetMovieFilePath(const Korvel::CChemin& path) {
    if (path.str() == mPath.str()) return mMovie != nullptr;
    mPath = path;
    mDurationInMilliseconds = 0;
    mMovie.reset();
    if (!mPath.FichierExiste()) {
        platform::PlatformLog("%s Movie file doesn't exist at path : %s!", "SetMovieFilePath",
                              mPath.c_str());
        return false;
    }
    std::string error;
    switch (MovieInput::open(mPath.str(), mMovie, error)) {
        case MovieInput::OpenResult::kNotAMovie:
            platform::PlatformLog("%s Movie file cannot be initialised at path : %s!",
                                  "SetMovieFilePath", mPath.c_str());
            return false;
        case MovieInput::OpenResult::kFailed:
            platform::PlatformLog("%s %s", "SetMovieFilePath", error.c_str());
            return false;
        case MovieInput::OpenResult::kOpened:
            break;
    }
    // Whole seconds: the movie's time divided by its time scale.
    const int64_t duration = mMovie->durationMicroseconds();
    if (duration >= 0) {
        const int64_t seconds = duration / 1000000;
        mDurationInMilliseconds =
            seconds > INT32_MAX / 1000 ? INT32_MAX / 1000 * 1000 : static_cast<int>(seconds * 1000);
    }
    return true;
}

bool MCProxyMovieReader::GetMovieSize(int* width, int* height) {
    int w = 0;
    int h = 0;
    if (mMovie) mMovie->naturalSize(w, h);
    if (width) *width = w;
    if (height) *height = h;
    return mMovie != nullptr;
}

int MCProxyMovieReader::GetMovieDurationInMilliseconds() {
    return mDurationInMilliseconds;
}

bool MCProxyMovieReader::GetImage(int milliseconds, QRX::qrx_image_RGBAn8* image) {
    if (!mMovie || !image) return false;
    if (!mMovie->hasVideo()) {
        platform::PlatformLog("%s Movie file doesn't have video at path : %s!", "GetImage",
                              mPath.c_str());
        return false;
    }
    const QImage frame = mMovie->frameAt(milliseconds);
    if (frame.isNull() ||
        !MCImageTool::convertNSImage(platform::media::PlatformImage(frame), image)) {
        platform::PlatformLog(
            "%s Movie file doesn't have frame image at time : %d (in "
            "milliseconds)!",
            "GetImage", milliseconds);
        return false;
    }
    return true;
}
