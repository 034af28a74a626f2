#include "platform/media/MovieInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <climits>
#include <mutex>

#include "image/qrx_pixel_limit.h"

namespace platform::media {

namespace {

// The demuxers of movie containers. Everything else (playlists, lists of
// other files, text shown as video) is refused, so that a file can never make
// the reader open another file or address.
constexpr char kMovieDemuxers[] =
    "mov,mp4,m4a,3gp,3g2,mj2,avi,mpeg,mpegts,mpegvideo,m4v,matroska,webm,flv,asf,dv,ogg";

struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

// Width stretched by the pixel aspect ratio, as the movie is shown.
int shownWidth(int width, AVRational aspect) {
    if (aspect.num <= 0 || aspect.den <= 0 || aspect.num == aspect.den) return width;
    const int64_t shown = int64_t{width} * aspect.num / aspect.den;
    return shown > INT_MAX ? INT_MAX : static_cast<int>(shown);
}

}  // namespace

void quietFFmpeg() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

std::string ffmpegErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

MovieInput::OpenResult MovieInput::open(const std::string& path, std::unique_ptr<MovieInput>& movie,
                                        std::string& error) {
    quietFFmpeg();
    movie.reset();
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kMovieDemuxers, 0);
    AVFormatContext* format = nullptr;
    // "file:" keeps a name holding a colon from being read as another protocol.
    const std::string address = "file:" + path;
    int result = avformat_open_input(&format, address.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (result < 0) return OpenResult::kNotAMovie;
    result = avformat_find_stream_info(format, nullptr);
    if (result < 0) {
        avformat_close_input(&format);
        error = ffmpegErrorText(result);
        return OpenResult::kFailed;
    }
    movie.reset(new MovieInput);
    movie->mFormat = format;
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // A cover picture is not video.
    if (stream >= 0 && !(format->streams[stream]->disposition & AV_DISPOSITION_ATTACHED_PIC) &&
        format->streams[stream]->codecpar->width > 0 &&
        format->streams[stream]->codecpar->height > 0)
        movie->mVideoStream = stream;
    return OpenResult::kOpened;
}

MovieInput::~MovieInput() {
    sws_freeContext(mScaler);
    avcodec_free_context(&mDecoder);
    avformat_close_input(&mFormat);
}

void MovieInput::naturalSize(int& width, int& height) const {
    width = height = 0;
    if (!hasVideo()) return;
    const AVStream* stream = mFormat->streams[mVideoStream];
    AVRational aspect = stream->sample_aspect_ratio;
    if (aspect.num <= 0) aspect = stream->codecpar->sample_aspect_ratio;
    width = shownWidth(stream->codecpar->width, aspect);
    height = stream->codecpar->height;
}

int64_t MovieInput::durationMicroseconds() const {
    return mFormat->duration == AV_NOPTS_VALUE ? -1 : mFormat->duration;
}

bool MovieInput::openDecoder() {
    if (mDecoder) return true;
    const AVStream* stream = mFormat->streams[mVideoStream];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return false;
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    if (!decoder) return false;
    // The decoder refuses frames over the process's pixel limit before allocating them.
    decoder->max_pixels = static_cast<int64_t>(std::min<uint64_t>(QRX::max_pixels(), INT64_MAX));
    if (avcodec_parameters_to_context(decoder, stream->codecpar) < 0 ||
        avcodec_open2(decoder, codec, nullptr) < 0) {
        avcodec_free_context(&decoder);
        return false;
    }
    mDecoder = decoder;
    return true;
}

QImage MovieInput::frameAt(int64_t milliseconds) {
    if (!hasVideo() || milliseconds < 0) return {};
    const int64_t duration = durationMicroseconds();
    if (duration >= 0 && milliseconds * 1000 >= duration) return {};
    if (!openDecoder()) return {};

    const AVStream* stream = mFormat->streams[mVideoStream];
    const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    const int64_t target =
        start + av_rescale_q(milliseconds, AVRational{1, 1000}, stream->time_base);
    // One frame's span, to tell the last frame from a time after it.
    int64_t span = 0;
    if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
        span = av_rescale_q(1, av_inv_q(stream->avg_frame_rate), stream->time_base);

    av_seek_frame(mFormat, mVideoStream, target, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(mDecoder);

    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    std::unique_ptr<AVFrame, FrameDeleter> best(av_frame_alloc());
    if (!packet || !frame || !best) return {};
    bool haveBest = false;
    int64_t bestTime = AV_NOPTS_VALUE;
    bool passedTarget = false;
    bool draining = false;
    while (!passedTarget) {
        if (!draining) {
            if (av_read_frame(mFormat, packet.get()) < 0) {
                draining = true;
                avcodec_send_packet(mDecoder, nullptr);
            } else {
                // A packet the decoder refuses is skipped, as a player would.
                if (packet->stream_index == mVideoStream)
                    avcodec_send_packet(mDecoder, packet.get());
                av_packet_unref(packet.get());
            }
        }
        while (avcodec_receive_frame(mDecoder, frame.get()) == 0) {
            int64_t time = frame->best_effort_timestamp;
            if (time == AV_NOPTS_VALUE) time = frame->pts;
            if (time != AV_NOPTS_VALUE && time > target) {
                // The first frame already lies after the time: the movie shows it there.
                if (!haveBest) {
                    av_frame_move_ref(best.get(), frame.get());
                    haveBest = true;
                    bestTime = time;
                }
                passedTarget = true;
                break;
            }
            av_frame_unref(best.get());
            av_frame_move_ref(best.get(), frame.get());
            haveBest = true;
            bestTime = time;
        }
        av_frame_unref(frame.get());
        // Once drained, every frame the decoder held has been seen.
        if (draining) break;
    }
    if (!haveBest) return {};
    // Ran out of frames: a time after the last one's span shows nothing.
    if (!passedTarget && span > 0 && bestTime != AV_NOPTS_VALUE && target >= bestTime + span)
        return {};
    return toImage(best.get());
}

QImage MovieInput::toImage(const AVFrame* frame) {
    const int width = frame->width;
    const int height = frame->height;
    if (width <= 0 || height <= 0) return {};
    const int shown = shownWidth(width, frame->sample_aspect_ratio);
    if (!QRX::pixels_allowed(static_cast<unsigned>(shown), static_cast<unsigned>(height)))
        return {};
    QImage image(shown, height, QImage::Format_RGBA8888);
    if (image.isNull()) return {};
    mScaler = sws_getCachedContext(mScaler, width, height,
                                   static_cast<AVPixelFormat>(frame->format), shown, height,
                                   AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!mScaler) return {};
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(mScaler, frame->data, frame->linesize, 0, height, planes, strides) != height)
        return {};
    return image;
}

}  // namespace platform::media
