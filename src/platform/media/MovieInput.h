// Private to the platform layer: an open movie file read through FFmpeg, for
// the movie reader and the image previews. Opens local files of the common
// movie containers only. Owns its FFmpeg state; not copyable; one thread.
#pragma once

#include <QImage>

#include <cstdint>
#include <memory>
#include <string>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct SwsContext;

namespace platform::media {

class MovieInput {
public:
    enum class OpenResult {
        kOpened,
        kNotAMovie,  // no movie container this layer reads
        kFailed,     // a movie whose streams cannot be read; see the error text
    };

    // Opens `path`; on kFailed `error` gets FFmpeg's description.
    static OpenResult open(const std::string& path, std::unique_ptr<MovieInput>& movie,
                           std::string& error);
    ~MovieInput();
    MovieInput(const MovieInput&) = delete;
    MovieInput& operator=(const MovieInput&) = delete;

    bool hasVideo() const { return mVideoStream >= 0; }
    // The size of the video as shown (pixel aspect applied); 0 x 0 without video.
    void naturalSize(int& width, int& height) const;
    // In microseconds; negative when the container does not say.
    int64_t durationMicroseconds() const;
    // The frame shown at `milliseconds` as 8-bit RGBA; null when the time is
    // outside the movie or nothing can be decoded there.
    QImage frameAt(int64_t milliseconds);

private:
    MovieInput() = default;
    bool openDecoder();
    QImage toImage(const AVFrame* frame);

    AVFormatContext* mFormat = nullptr;
    AVCodecContext* mDecoder = nullptr;
    SwsContext* mScaler = nullptr;
    int mVideoStream = -1;
};

// FFmpeg's description of an error code.
std::string ffmpegErrorText(int code);

// Keeps FFmpeg's own log lines off standard error; our messages tell failures.
void quietFFmpeg();

}  // namespace platform::media
