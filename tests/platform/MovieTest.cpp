// The movie reader and writer over FFmpeg, on movies made by the ffmpeg
// program in each test and checked again with it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "MediaTestSupport.h"
#include "TestSupport.h"
#include "foundation/qrx_path.h"
#include "platform/media/MCProxyMovieReader.h"
#include "platform/media/MCProxyMovieWriter.h"

using QRX::qrx_image_RGBAn8;
using QRX::qrx_RGBAn8;
using testsupport::TempDir;

namespace {

const qrx_RGBAn8 kRed(255, 0, 0, 255);
const qrx_RGBAn8 kBlue(0, 0, 255, 255);

class MovieTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!mediatest::HasProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    }
    TempDir dir;
};

}  // namespace

TEST_F(MovieTest, ReaderGivesNaturalSizeAndWholeSecondDuration) {
    const std::string path = dir.file("short.mov");
    ASSERT_TRUE(mediatest::MakeMovie(path, "64x48", 2.9));
    MCProxyMovieReader reader;
    ASSERT_TRUE(reader.SetMovieFilePath(path));
    int width = 0;
    int height = 0;
    EXPECT_TRUE(reader.GetMovieSize(&width, &height));
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    EXPECT_EQ(reader.GetMovieDurationInMilliseconds(), 2000);
    // The same path again keeps the open movie.
    EXPECT_TRUE(reader.SetMovieFilePath(path));
    EXPECT_EQ(reader.GetMovieDurationInMilliseconds(), 2000);
}

TEST_F(MovieTest, ReaderTakesTheFrameShownAtATime) {
    const std::string path = dir.file("colours.mp4");
    ASSERT_TRUE(mediatest::MakeMovie(path, "32x24", 2.9));
    MCProxyMovieReader reader;
    ASSERT_TRUE(reader.SetMovieFilePath(path));
    // Out of order on purpose: every request seeks.
    for (const auto& [time, colour] : std::vector<std::pair<int, qrx_RGBAn8>>{
             {1500, kBlue}, {0, kRed}, {2850, kBlue}, {950, kRed}, {1000, kBlue}}) {
        qrx_image_RGBAn8 frame;
        ASSERT_TRUE(reader.GetImage(time, &frame)) << time;
        ASSERT_EQ(frame.width, 32u);
        ASSERT_EQ(frame.height, 24u);
        EXPECT_TRUE(mediatest::Near(frame.at(16, 12), colour, 24))
            << time << ": " << int(frame.at(16, 12).r) << "," << int(frame.at(16, 12).b);
        EXPECT_EQ(frame.at(16, 12).a, 255);
    }
}

TEST_F(MovieTest, NoFramePastTheEndOrBeforeTheStart) {
    const std::string path = dir.file("short.mov");
    ASSERT_TRUE(mediatest::MakeMovie(path, "32x24", 2.9));
    MCProxyMovieReader reader;
    ASSERT_TRUE(reader.SetMovieFilePath(path));
    qrx_image_RGBAn8 frame;
    mediatest::CaptureStderr capture;
    EXPECT_FALSE(reader.GetImage(2950, &frame));
    EXPECT_FALSE(reader.GetImage(60000, &frame));
    EXPECT_FALSE(reader.GetImage(-5, &frame));
    const std::string log = capture.text();
    EXPECT_NE(log.find("GetImage Movie file doesn't have frame image at time : 2950 (in "
                       "milliseconds)!\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("time : 60000 (in milliseconds)!"), std::string::npos);
    EXPECT_EQ(frame.width, 0u);
}

TEST_F(MovieTest, ReaderFailuresAreLogged) {
    MCProxyMovieReader reader;
    qrx_image_RGBAn8 frame;
    int width = 7;
    int height = 7;
    EXPECT_FALSE(reader.GetMovieSize(&width, &height));
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_FALSE(reader.GetImage(0, &frame));

    const std::string text = dir.file("notes.mov");
    testsupport::writeFile(text, "these are not moving pictures\n");
    // A list naming another file (which the ffmpeg program itself would
    // follow) is not opened, so it cannot make the reader read elsewhere.
    ASSERT_TRUE(mediatest::MakeMovie(dir.file("short.mov"), "32x24", 1));
    const std::string playlist = dir.file("list.mov");
    testsupport::writeFile(playlist, "ffconcat version 1.0\nfile 'short.mov'\n");
    const std::string audio = dir.file("sound.mov");
    ASSERT_TRUE(mediatest::Run("ffmpeg -v error -y -f lavfi -i sine=d=1 -c:a aac '" + audio + "'"));

    mediatest::CaptureStderr capture;
    EXPECT_FALSE(reader.SetMovieFilePath(dir.file("missing.mov")));
    EXPECT_FALSE(reader.SetMovieFilePath(text));
    EXPECT_FALSE(reader.SetMovieFilePath(playlist));
    // The failed path again is still no movie.
    EXPECT_FALSE(reader.SetMovieFilePath(playlist));
    ASSERT_TRUE(reader.SetMovieFilePath(audio));
    EXPECT_TRUE(reader.GetMovieSize(&width, &height));
    EXPECT_EQ(width, 0);
    EXPECT_FALSE(reader.GetImage(0, &frame));
    const std::string log = capture.text();
    EXPECT_NE(log.find("SetMovieFilePath Movie file doesn't exist at path : " +
                       dir.file("missing.mov") + "!\n"),
              std::string::npos)
        << log;
    EXPECT_NE(
        log.find("SetMovieFilePath Movie file cannot be initialised at path : " + text + "!\n"),
        std::string::npos);
    EXPECT_NE(log.find("SetMovieFilePath Movie file cannot be initialised at path : " + playlist),
              std::string::npos);
    EXPECT_NE(log.find("GetImage Movie file doesn't have video at path : " + audio + "!\n"),
              std::string::npos);
}

TEST_F(MovieTest, WriterMakesAnMpeg4MovieAtTheRate) {
    const std::string path = dir.file("written.mov");
    {
        MCProxyMovieWriter writer;
        writer.SetParameters(48, 32, 10, 0, 1024, 0);
        ASSERT_TRUE(writer.CreateMovie(path));
        qrx_image_RGBAn8 red(48, 32);
        mediatest::Fill(red, kRed);
        qrx_image_RGBAn8 blue(96, 64);  // scaled to the movie's size
        mediatest::Fill(blue, kBlue);
        for (int i = 0; i < 25; ++i)
            writer.AddImage(i < 10 ? &red : &blue);
        writer.AddImage(nullptr);
        EXPECT_TRUE(writer.FinalizeMovie());
        EXPECT_TRUE(writer.FinalizeMovie());  // nothing left to finish
    }
    std::string probe;
    ASSERT_TRUE(
        mediatest::Run("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                       "stream=codec_name,codec_tag_string,width,height,nb_read_frames,"
                       "avg_frame_rate -of default=nw=1 '" +
                           path + "'",
                       &probe));
    for (const char* expected : {"codec_name=mpeg4", "codec_tag_string=mp4v", "width=48",
                                 "height=32", "avg_frame_rate=10/1", "nb_read_frames=25"})
        EXPECT_NE(probe.find(expected), std::string::npos) << expected << "\n" << probe;

    MCProxyMovieReader reader;
    ASSERT_TRUE(reader.SetMovieFilePath(path));
    EXPECT_EQ(reader.GetMovieDurationInMilliseconds(), 2000);
    qrx_image_RGBAn8 frame;
    ASSERT_TRUE(reader.GetImage(500, &frame));
    EXPECT_TRUE(mediatest::Near(frame.at(20, 10), kRed, 24));
    ASSERT_TRUE(reader.GetImage(2200, &frame));
    EXPECT_TRUE(mediatest::Near(frame.at(20, 10), kBlue, 24));
}

TEST_F(MovieTest, WriterFinishesAnOpenMovieWhenDestroyedOrReplaced) {
    qrx_image_RGBAn8 red(16, 16);
    mediatest::Fill(red, kRed);
    {
        MCProxyMovieWriter writer;
        writer.SetParameters(16, 16, 5, 0, 512, 0);
        ASSERT_TRUE(writer.CreateMovie(dir.file("first.mov")));
        writer.AddImage(&red);
        ASSERT_TRUE(writer.CreateMovie(dir.file("second.mp4")));
        writer.AddImage(&red);
        writer.AddImage(&red);
    }
    for (const char* name : {"first.mov", "second.mp4"}) {
        MCProxyMovieReader reader;
        ASSERT_TRUE(reader.SetMovieFilePath(dir.file(name))) << name;
        qrx_image_RGBAn8 frame;
        EXPECT_TRUE(reader.GetImage(0, &frame)) << name;
    }
}

TEST_F(MovieTest, WriterReplacesALinkAndAnOldMovieOnlyWhenFinished) {
    const std::string users = dir.file("users-file.txt");
    testsupport::writeFile(users, "the user's own file");
    const std::string link = dir.file("linked.mov");
    ASSERT_EQ(0, symlink(users.c_str(), link.c_str()));
    const std::string old = dir.file("old.mov");
    testsupport::writeFile(old, "the previous movie");
    qrx_image_RGBAn8 red(16, 16);
    mediatest::Fill(red, kRed);
    for (const std::string& path : {link, old}) {
        MCProxyMovieWriter writer;
        writer.SetParameters(16, 16, 5, 0, 512, 0);
        ASSERT_TRUE(writer.CreateMovie(path));
        writer.AddImage(&red);
        // Until it is finished the movie is written beside its path.
        EXPECT_EQ(testsupport::readFile(users), "the user's own file");
        EXPECT_EQ(testsupport::readFile(old), "the previous movie");
        EXPECT_TRUE(writer.FinalizeMovie());
        MCProxyMovieReader reader;
        EXPECT_TRUE(reader.SetMovieFilePath(path)) << path;
    }
    EXPECT_EQ(testsupport::readFile(users), "the user's own file");
    struct stat st {};
    ASSERT_EQ(0, lstat(link.c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(QRX::qrx_path::parse(dir.path(), false).size(), 3u);
}

TEST_F(MovieTest, WriterRefusesBadParametersAndFolders) {
    MCProxyMovieWriter writer;
    mediatest::CaptureStderr capture;
    EXPECT_FALSE(writer.CreateMovie(dir.file("unset.mov")));  // no size or rate yet
    writer.SetParameters(16, 16, 10, 0, 512, 0);
    EXPECT_FALSE(writer.CreateMovie(dir.file("no/such/folder/m.mov")));
    qrx_image_RGBAn8 red(16, 16);
    writer.AddImage(&red);  // no movie: nothing happens
    EXPECT_TRUE(writer.FinalizeMovie());
    const std::string log = capture.text();
    EXPECT_NE(log.find("CreateMovie Invalid argument\n"), std::string::npos) << log;
    EXPECT_NE(log.find("CreateMovie No such file or directory\n"), std::string::npos) << log;
    EXPECT_FALSE(testsupport::exists(dir.file("unset.mov")));
}

TEST_F(MovieTest, CodecListIsTheSameOnEveryCall) {
    MCProxyMovieWriter writer;
    std::vector<std::string> names{"old"};
    std::vector<long> types{7, 8};
    for (int call = 0; call < 2; ++call) {
        EXPECT_TRUE(writer.GetCodecListAndTypes(names, types));
        EXPECT_EQ(names, std::vector<std::string>{"MP4v"});
        EXPECT_EQ(types, std::vector<long>{0});
    }
}
