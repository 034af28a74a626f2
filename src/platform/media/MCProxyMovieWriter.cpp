#include "platform/media/MCProxyMovieWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <QImage>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <string_view>

#include "foundation/AtomicFile.h"
#include "platform/UserFolders.h"
#include "platform/media/MCImageTool.h"
#include "platform/media/MovieInput.h"

namespace platform::media {

// One movie file being written: an MPEG-4 part 2 stream in a movie container.
class MovieOutput {
public:
    static std::unique_ptr<MovieOutput> create(const std::string& path, int width, int height,
                                               int timeScale, int64_t frameDuration, long quality,
                                               std::string& error);
    ~MovieOutput();
    MovieOutput(const MovieOutput&) = delete;
    MovieOutput& operator=(const MovieOutput&) = delete;

    // Encodes premultiplied RGBA pixels as the next frame.
    bool addFrame(const QImage& image);
    // Flushes the encoder, writes the container's index and puts the movie in
    // place of its path.
    bool finish();

private:
    MovieOutput() = default;
    bool writePackets();

    AVFormatContext* mFormat = nullptr;
    AVCodecContext* mEncoder = nullptr;
    AVStream* mStream = nullptr;
    SwsContext* mScaler = nullptr;
    AVFrame* mFrame = nullptr;
    AVPacket* mPacket = nullptr;
    int64_t mNextTime = 0;
    int64_t mFrameDuration = 1;
    // The movie is written beside its path and replaces it only when
    // finished; one never finished is removed.
    std::unique_ptr<Korvel::AtomicFile> mOut;
};

namespace {

// Containers a movie is written in; any other name gets a QuickTime movie, so
// that a name can never turn the writer into an image-sequence writer.
bool isMovieContainer(std::string_view name) {
    return name == "mov" || name == "mp4" || name == "avi" || name == "matroska";
}

// The quality scale of the callers (0 least, 1024 lossless) onto MPEG-4's
// quantiser (31 coarsest, 2 finest).
int quantiserFor(long quality) {
    const long clamped = std::clamp(quality, 0L, 1024L);
    return static_cast<int>(31 - (clamped * 29 + 512) / 1024);
}

}  // namespace

std::unique_ptr<MovieOutput> MovieOutput::create(const std::string& path, int width, int height,
                                                 int timeScale, int64_t frameDuration, long quality,
                                                 std::string& error) {
    quietFFmpeg();
    if (width <= 0 || height <= 0 || timeScale <= 0 || frameDuration <= 0 || path.empty()) {
        error = ffmpegErrorText(AVERROR(EINVAL));
        return nullptr;
    }
    // MPEG-4 part 2 keeps its time base within 16 bits: a faster time scale
    // is reduced to one unit per frame.
    AVRational timeBase{1, timeScale};
    if (timeScale > 65535) {
        timeBase = AVRational{1, static_cast<int>(timeScale / frameDuration)};
        frameDuration = 1;
        if (timeBase.den <= 0 || timeBase.den > 65535) {
            error = ffmpegErrorText(AVERROR(EINVAL));
            return nullptr;
        }
    }

    std::unique_ptr<MovieOutput> movie(new MovieOutput);
    movie->mFrameDuration = frameDuration;
    const AVOutputFormat* container = av_guess_format(nullptr, path.c_str(), nullptr);
    if (!container || !isMovieContainer(container->name))
        container = av_guess_format("mov", nullptr, nullptr);
    int result = avformat_alloc_output_context2(&movie->mFormat, container, nullptr, path.c_str());
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (result < 0 || !codec) {
        error = ffmpegErrorText(result < 0 ? result : AVERROR_ENCODER_NOT_FOUND);
        return nullptr;
    }
    movie->mStream = avformat_new_stream(movie->mFormat, nullptr);
    movie->mEncoder = avcodec_alloc_context3(codec);
    movie->mFrame = av_frame_alloc();
    movie->mPacket = av_packet_alloc();
    if (!movie->mStream || !movie->mEncoder || !movie->mFrame || !movie->mPacket) {
        error = ffmpegErrorText(AVERROR(ENOMEM));
        return nullptr;
    }
    AVCodecContext* encoder = movie->mEncoder;
    encoder->width = width;
    encoder->height = height;
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder->time_base = timeBase;
    encoder->framerate = av_inv_q(AVRational{static_cast<int>(frameDuration), timeBase.den});
    encoder->gop_size = 12;
    encoder->flags |= AV_CODEC_FLAG_QSCALE;
    encoder->global_quality = FF_QP2LAMBDA * quantiserFor(quality);
    if (movie->mFormat->oformat->flags & AVFMT_GLOBALHEADER)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    result = avcodec_open2(encoder, codec, nullptr);
    if (result >= 0) result = avcodec_parameters_from_context(movie->mStream->codecpar, encoder);
    if (result < 0) {
        error = ffmpegErrorText(result);
        return nullptr;
    }
    movie->mStream->time_base = timeBase;

    movie->mFrame->format = encoder->pix_fmt;
    movie->mFrame->width = encoder->width;
    movie->mFrame->height = encoder->height;
    result = av_frame_get_buffer(movie->mFrame, 0);
    movie->mOut = std::make_unique<Korvel::AtomicFile>(path);
    if (result >= 0 && !movie->mOut->open()) result = AVERROR(errno);
    if (result >= 0)
        result = avio_open(&movie->mFormat->pb, ("file:" + movie->mOut->writtenPath()).c_str(),
                           AVIO_FLAG_WRITE);
    if (result >= 0) result = avformat_write_header(movie->mFormat, nullptr);
    if (result < 0) {
        error = ffmpegErrorText(result);
        return nullptr;
    }
    return movie;
}

MovieOutput::~MovieOutput() {
    if (mFormat && mFormat->pb) avio_closep(&mFormat->pb);
    avformat_free_context(mFormat);
    avcodec_free_context(&mEncoder);
    sws_freeContext(mScaler);
    av_frame_free(&mFrame);
    av_packet_free(&mPacket);
}

bool MovieOutput::writePackets() {
    int result = 0;
    while ((result = avcodec_receive_packet(mEncoder, mPacket)) == 0) {
        // Every frame lasts one frame duration, the last one included.
        mPacket->duration = mFrameDuration;
        av_packet_rescale_ts(mPacket, mEncoder->time_base, mStream->time_base);
        mPacket->stream_index = mStream->index;
        // The muxer takes the packet's data and leaves the packet blank.
        if (av_interleaved_write_frame(mFormat, mPacket) < 0) return false;
    }
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF;
}

bool MovieOutput::addFrame(const QImage& image) {
    if (image.isNull() || av_frame_make_writable(mFrame) < 0) return false;
    // The colours of premultiplied pixels are the picture laid on black.
    mScaler = sws_getCachedContext(mScaler, image.width(), image.height(), AV_PIX_FMT_RGBA,
                                   mEncoder->width, mEncoder->height, AV_PIX_FMT_YUV420P,
                                   SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!mScaler) return false;
    const uint8_t* planes[4] = {image.constBits(), nullptr, nullptr, nullptr};
    const int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(mScaler, planes, strides, 0, image.height(), mFrame->data, mFrame->linesize) !=
        mEncoder->height)
        return false;
    mFrame->pts = mNextTime;
    mFrame->quality = mEncoder->global_quality;
    mNextTime += mFrameDuration;
    if (avcodec_send_frame(mEncoder, mFrame) < 0) return false;
    return writePackets();
}

bool MovieOutput::finish() {
    if (avcodec_send_frame(mEncoder, nullptr) < 0) return false;
    if (!writePackets()) return false;
    if (av_write_trailer(mFormat) < 0) return false;
    return avio_closep(&mFormat->pb) >= 0 && mOut->commit();
}

}  // namespace platform::media

using platform::media::MovieOutput;

MCProxyMovieWriter::MCProxyMovieWriter(int width, int height, int framesPerSecond, long parameter)
    : mParameter(parameter), mWidth(width), mHeight(height) {
    mTimeScale =
        framesPerSecond > 0 && framesPerSecond <= INT_MAX / 100 ? framesPerSecond * 100 : 0;
}

MCProxyMovieWriter::~MCProxyMovieWriter() {
    FinalizeMovie();
}

void MCProxyMovieWriter::SetParameters(int width, int height, int framesPerSecond, long parameter,
                                       long codecQuality, unsigned) {
    mWidth = width;
    mHeight = height;
    mTimeScale =
        framesPerSecond > 0 && framesPerSecond <= INT_MAX / 100 ? framesPerSecond * 100 : 0;
    mParameter = parameter;
    mCodecQuality = codecQuality;
    mFrameDuration = 100;
}

bool MCProxyMovieWriter::CreateMovie(const Korvel::CChemin& path) {
    // A movie left open is finished first, so that it stays readable.
    FinalizeMovie();
    std::string error;
    mMovie = MovieOutput::create(path.str(), mWidth, mHeight, mTimeScale, mFrameDuration,
                                 mCodecQuality, error);
    if (!mMovie) {
        if (!error.empty())
            platform::PlatformLog("%s %s", "CreateMovie", error.c_str());
        else
            platform::PlatformLog("MCProxyMovieWriter::CreateMovie mMovieObject == NULL");
        return false;
    }
    return true;
}

void MCProxyMovieWriter::AddImage(QRX::qrx_image_RGBAn8* image) {
    if (!mMovie || !image) return;
    const platform::media::PlatformImage picture = MCImageTool::createNSImageFromQRXImage(image);
    if (picture.isNull() || !mMovie->addFrame(picture.qImage()))
        platform::PlatformLog("%s Movie frame cannot be added!", "AddImage");
}

bool MCProxyMovieWriter::GetCodecListAndTypes(std::vector<std::string>& names,
                                              std::vector<long>& types) {
    names.assign({"MP4v"});
    types.assign({0});
    return true;
}

bool MCProxyMovieWriter::FinalizeMovie() {
    if (!mMovie) return true;
    const bool finished = mMovie->finish();
    mMovie.reset();
    if (!finished) platform::PlatformLog("%s Movie file cannot be updated!", "FinalizeMovie");
    return finished;
}
