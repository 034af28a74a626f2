// The built vexlor-image's thumbnail command, run as the desktop runs it from
// the packaged thumbnailer entry, and the packaged MIME type of HDR pictures
// as the desktop's MIME database answers it.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "TestSupport.h"
#include "foundation/Md5.h"
#include "image/freeimage/ImageTool.h"
#include "image/hdr/qrx_hdrtool.h"
#include "image/psd/qrx_psd.h"
#include "image/tga/qrx_tgatool.h"
#include "image/thumbnail/ThumbnailCache.h"

using Korvel::ThumbnailCache;
using QRX::qrx_image_RGBAn8;
using QRX::qrx_RGBAn8;

namespace {

constexpr const char* kCommand = imagetest::kVexlorImageCommand;

std::string Packaging(const std::string& name) {
    return imagetest::DataPath("") + "../../../packaging/" + name;
}

bool HasProgram(const std::string& name) {
    return system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The entry's keys ("Exec", "TryExec", "MimeType").
std::map<std::string, std::string> ThumbnailerEntry() {
    std::map<std::string, std::string> keys;
    std::istringstream lines(testsupport::readFile(Packaging("vexlor.thumbnailer")));
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos) keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

struct Picture {
    std::string path;
    unsigned width, height;
};

struct ThumbnailCommand : ::testing::Test {
    testsupport::TempDir dir;
    testsupport::TempDir outputs;

    void SetUp() override {
        if (!kCommand) GTEST_SKIP() << "vexlor-image is not built";
    }

    testsupport::ProgramResult Run(const std::vector<std::string>& args) {
        return testsupport::runProgram(kCommand, args, outputs.path());
    }

    // The entry's Exec line with the desktop's substitutions; the program is
    // found where the desktop's PATH would have it.
    testsupport::ProgramResult RunEntry(unsigned size, const std::string& in,
                                        const std::string& out) {
        std::istringstream words(ThumbnailerEntry().at("Exec"));
        std::vector<std::string> argv;
        for (std::string word; words >> word;) {
            if (word == "%s") word = std::to_string(size);
            if (word == "%i") word = in;
            if (word == "%o") word = out;
            argv.push_back(word);
        }
        EXPECT_EQ(argv.at(0), ThumbnailerEntry().at("TryExec"));
        const std::string program = std::string(kCommand);
        EXPECT_EQ(program.substr(program.rfind('/') + 1), argv.at(0));
        argv.erase(argv.begin());
        return testsupport::runProgram(program, argv, outputs.path());
    }

    Picture Tga(unsigned width, unsigned height) {
        qrx_image_RGBAn8 image(width, height);
        imagetest::FillPattern(image);
        const std::string path = dir.file("texture.tga");
        EXPECT_EQ(QRX::qrx_tgatool().save(path, image), 0u);
        return {path, width, height};
    }
    Picture Hdr(unsigned width, unsigned height) {
        QRX::qrx_image_hdr sky(width, height);
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x)
                sky.set(x, y, QRX::qrx_RGBf(x * 0.1f, 2.0f, y * 0.05f));
        const std::string path = dir.file("sky.hdr");
        EXPECT_EQ(QRX::qrx_hdrtool().save(path, sky), 0u);
        return {path, width, height};
    }
    Picture Psd(unsigned width, unsigned height) {
        qrx_image_RGBAn8 layer(width, height);
        imagetest::FillPattern(layer, 5);
        QRX::qrx_psd::writer writer;
        EXPECT_TRUE(writer.add(layer, "Layer", QRX::qrx_psd::BLEND_NORMAL, 255));
        const std::string path = dir.file("layers.psd");
        EXPECT_TRUE(writer.write(path));
        return {path, width, height};
    }
};

}  // namespace

TEST_F(ThumbnailCommand, TheEntrysExecLineThumbnailsTgaHdrAndPsd) {
    const std::string types = ThumbnailerEntry().at("MimeType");
    for (const char* type : {"image/vnd.radiance;", "image/x-tga;", "image/vnd.adobe.photoshop;"})
        EXPECT_NE(types.find(type), std::string::npos) << type;
    const Picture pictures[] = {Tga(300, 120), Hdr(512, 256), Psd(90, 270)};
    for (const Picture& picture : pictures) {
        SCOPED_TRACE(picture.path);
        struct stat st;
        ASSERT_EQ(stat(picture.path.c_str(), &st), 0);
        const std::string out = dir.file("thumb.png");
        const auto result = RunEntry(128, picture.path, out);
        ASSERT_EQ(result.status, 0) << result.err;
        qrx_image_RGBAn8 thumbnail;
        ASSERT_EQ(Korvel::ImageTool().load_nocache(out, thumbnail, false), 0u);
        const bool wide = picture.width >= picture.height;
        EXPECT_EQ(std::max(thumbnail.width, thumbnail.height), 128u);
        const double shape = static_cast<double>(picture.width) / picture.height;
        EXPECT_NEAR(static_cast<double>(thumbnail.width) / thumbnail.height, shape, 0.05);
        EXPECT_EQ(wide ? thumbnail.width : thumbnail.height, 128u);
        const auto keys = ThumbnailCache::ReadTextKeys(out);
        EXPECT_EQ(keys.at("Thumb::URI"), ThumbnailCache::FileUri(picture.path));
        EXPECT_EQ(keys.at("Thumb::MTime"), std::to_string(st.st_mtime));
    }
}

TEST_F(ThumbnailCommand, CacheIsNamedByTheUriPrivateAndRewrittenOnlyWhenTheFileChanges) {
    const Picture picture = Hdr(600, 200);
    setenv("XDG_CACHE_HOME", dir.file("cache").c_str(), 1);
    auto result = Run({"thumbnail", "--cache", picture.path});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string name = Korvel::Md5Hex(ThumbnailCache::FileUri(picture.path)) + ".png";
    const std::string normal = dir.file("cache/thumbnails/normal/" + name);
    const std::string large = dir.file("cache/thumbnails/large/" + name);
    struct stat first;
    ASSERT_EQ(stat(large.c_str(), &first), 0);
    EXPECT_EQ(first.st_mode & 07777, 0600u);
    EXPECT_TRUE(testsupport::exists(normal));
    struct stat folder;
    ASSERT_EQ(stat(dir.file("cache/thumbnails/large").c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 07777, 0700u);

    result = Run({"thumbnail", "--cache", "-j", "2", picture.path});
    ASSERT_EQ(result.status, 0) << result.err;
    struct stat again;
    ASSERT_EQ(stat(large.c_str(), &again), 0);
    EXPECT_EQ(again.st_ino, first.st_ino);  // a rewrite renames a new file in

    const struct timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, picture.path.c_str(), times, 0), 0);
    result = Run({"thumbnail", "--cache", "-s", "256", picture.path});
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(stat(large.c_str(), &again), 0);
    EXPECT_NE(again.st_ino, first.st_ino);
    EXPECT_EQ(ThumbnailCache::ReadTextKeys(large).at("Thumb::MTime"), "1600000000");
    unsetenv("XDG_CACHE_HOME");
}

TEST_F(ThumbnailCommand, HostileFilesExitQuicklyWithNothingWritten) {
    // A header claiming 60000 x 60000 pixels; a truncated run-length HDR; no
    // picture at all.
    imagetest::Bytes huge;
    huge.u8(0).u8(0).u8(2).fill(5, 0).le16(0).le16(0).le16(60000).le16(60000).u8(32).u8(0x28);
    huge.fill(64, 0x7F);
    testsupport::writeFile(dir.file("huge.tga"), huge.data);
    std::string hdr = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 4000 +X 4000\n";
    hdr += std::string("\x02\x02\x0f\xa0", 4) + std::string(40000, '\x7f');
    testsupport::writeFile(dir.file("cut.hdr"), hdr);
    testsupport::writeFile(dir.file("noise.psd"), std::string(4096, '\x42'));
    for (const char* name : {"huge.tga", "cut.hdr", "noise.psd", "missing.tga"}) {
        SCOPED_TRACE(name);
        const std::string out = dir.file(std::string(name) + ".png");
        const auto start = std::chrono::steady_clock::now();
        const auto result = RunEntry(256, dir.file(name), out);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_NE(result.status, 0);
        EXPECT_NE(result.err, "");
        EXPECT_FALSE(testsupport::exists(out));
        EXPECT_LT(seconds, 20.0);  // bounded, not a speed goal
    }
}

TEST_F(ThumbnailCommand, JpegIsTurnedByItsExifAndAlphaAndMoviesAreKept) {
    // Debian's own Python, which python3-pil serves (not one earlier on the PATH).
    if (system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-pil is not installed";
    // 400 x 200 stored, orientation 6: shown 200 x 400.
    const std::string jpeg = dir.file("turned.jpg");
    ASSERT_EQ(
        system(("/usr/bin/python3 -c \"from PIL import Image; im = Image.new('RGB', (400, 200), "
                "(200, 30, 30)); ex = Image.Exif(); ex[0x0112] = 6; im.save('" +
                jpeg + "', exif=ex)\"")
                   .c_str()),
        0);
    const std::string png = dir.file("clear.png");
    ASSERT_EQ(
        system(("/usr/bin/python3 -c \"from PIL import Image; im = Image.new('RGBA', (64, 32), "
                "(0, 0, 255, 0)); im.paste((0, 0, 255, 255), (0, 0, 32, 32)); im.save('" +
                png + "')\"")
                   .c_str()),
        0);
    auto result = Run({"thumbnail", "-s", "100", jpeg, dir.file("turned.png")});
    ASSERT_EQ(result.status, 0) << result.err;
    qrx_image_RGBAn8 image;
    ASSERT_EQ(Korvel::ImageTool().load_nocache(dir.file("turned.png"), image, false), 0u);
    EXPECT_EQ(image.width, 50u);
    EXPECT_EQ(image.height, 100u);

    result = Run({"thumbnail", png, dir.file("clear-thumb.png")});
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(Korvel::ImageTool().load_nocache(dir.file("clear-thumb.png"), image, false), 0u);
    EXPECT_EQ(image.width, 64u);  // small pictures keep their size
    EXPECT_EQ(image.at(10, 10).a, 255);
    EXPECT_EQ(image.at(50, 10).a, 0);

    if (HasProgram("ffmpeg")) {
        const std::string movie = dir.file("clip.mov");
        ASSERT_EQ(system(("ffmpeg -v error -y -f lavfi -i color=c=red:s=320x240:r=10:d=1 "
                          "-c:v mpeg4 '" +
                          movie + "' 2>/dev/null")
                             .c_str()),
                  0);
        result = Run({"thumbnail", "-s", "64", movie, dir.file("clip.png")});
        ASSERT_EQ(result.status, 0) << result.err;
        ASSERT_EQ(Korvel::ImageTool().load_nocache(dir.file("clip.png"), image, false), 0u);
        EXPECT_EQ(image.width, 64u);
        EXPECT_EQ(image.height, 48u);
        EXPECT_GT(image.at(32, 24).r, 200);
    }
}

TEST_F(ThumbnailCommand, UsageErrorsAreTold) {
    const struct {
        std::vector<std::string> args;
        const char* problem;
    } cases[] = {
        {{"thumbnail", "in.tga"}, "thumbnail: expects IN and OUT"},
        {{"thumbnail", "-s", "0", "a", "b"}, "invalid size '0'"},
        {{"thumbnail", "--cache"}, "thumbnail: missing FILE"},
        {{"thumbnail", "--cache", "-s", "300", "a"}, "invalid cache size '300'"},
        {{"thumbnail", "-j", "2", "a", "b"}, "option '--jobs' is only for thumbnail --cache"},
        {{"info", "--cache", "a"}, "only for thumbnail"},
    };
    for (const auto& c : cases) {
        const auto result = Run(c.args);
        EXPECT_EQ(result.status, 2) << c.problem;
        EXPECT_NE(result.err.find(c.problem), std::string::npos) << result.err;
    }
}

TEST(RadianceMimeType, TheDesktopKnowsHdrOnceThePackagesFileIsInstalled) {
    if (!HasProgram("xdg-mime") || !HasProgram("update-mime-database") || !HasProgram("gio"))
        GTEST_SKIP() << "xdg-utils, shared-mime-info or gio is not installed";
    testsupport::TempDir data;
    const std::string sky = data.file("sky.hdr");
    testsupport::writeFile(sky, "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n\1\1\1\x80");
    const std::string query = "XDG_CURRENT_DESKTOP=GNOME XDG_DATA_HOME='" + data.path() +
                              "' xdg-mime query filetype '" + sky + "' 2>/dev/null";
    const auto answer = [&] {
        std::string text;
        if (FILE* pipe = popen(query.c_str(), "r")) {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, pipe))
                text += buffer;
            pclose(pipe);
        }
        return text;
    };
    EXPECT_EQ(answer().find("image/vnd.radiance"), std::string::npos) << "known without us";
    ASSERT_EQ(mkdir(data.file("mime").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(data.file("mime/packages").c_str(), 0700), 0);
    testsupport::writeFile(data.file("mime/packages/vexlor.xml"),
                           testsupport::readFile(Packaging("vexlor-mime.xml")));
    ASSERT_EQ(system(("update-mime-database '" + data.file("mime") + "'").c_str()), 0);
    EXPECT_EQ(answer(), "image/vnd.radiance\n");
    // By content too, whatever the name.
    const std::string renamed = data.file("sky-without-extension");
    testsupport::writeFile(renamed, testsupport::readFile(sky));
    const std::string byContent = "XDG_DATA_HOME='" + data.path() + "' gio info '" + renamed +
                                  "' 2>/dev/null | grep -c 'content-type: image/vnd.radiance'";
    EXPECT_EQ(system((byContent + " >/dev/null").c_str()), 0);
}
