// Runs the built vexlor-image command's preview, snapleaf and movie commands.
#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "TestSupport.h"
#include "image/freeimage/ImageTool.h"
#include "image/hdr/qrx_hdrtool.h"
#include "image/tga/qrx_tgatool.h"

using QRX::qrx_image_RGBAn8;
using QRX::qrx_RGBAn8;

namespace {

constexpr const char* kCommand = imagetest::kVexlorImageCommand;

using Outcome = testsupport::ProgramResult;

bool HasProgram(const std::string& name) {
    return system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

struct MediaCommand : ::testing::Test {
    testsupport::TempDir dir;
    testsupport::TempDir outputs;  // where the command's outputs for standard streams go

    void SetUp() override {
        if (!kCommand) GTEST_SKIP() << "vexlor-image is not built";
    }

    Outcome Run(const std::vector<std::string>& args) {
        return testsupport::runProgram(kCommand, args, outputs.path());
    }

    std::string Picture(const std::string& name, unsigned width, unsigned height,
                        qrx_RGBAn8 colour) {
        qrx_image_RGBAn8 image(width, height);
        for (unsigned i = 0; i < width * height; ++i)
            image.pixels[i] = colour;
        const std::string path = dir.file(name);
        EXPECT_EQ(QRX::qrx_tgatool().save(path, image), 0u);
        return path;
    }

    std::string Movie(const std::string& name, double seconds) {
        const std::string path = dir.file(name);
        EXPECT_EQ(system(("ffmpeg -v error -y -f lavfi -i color=c=red:s=64x48:r=10:d=" +
                          std::to_string(seconds) + " -c:v mpeg4 '" + path + "' 2>/dev/null")
                             .c_str()),
                  0);
        return path;
    }

    // The file read back through FreeImage.
    std::unique_ptr<qrx_image_RGBAn8> Load(const std::string& path) {
        auto image = std::make_unique<qrx_image_RGBAn8>();
        EXPECT_EQ(Korvel::ImageTool().load_nocache(path, *image, false), 0u) << path;
        return image;
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir.path().c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.' || (e->d_name[1] != '\0' && e->d_name[1] != '.'))
                    names.emplace_back(e->d_name);
            closedir(d);
        }
        return names;
    }
};

}  // namespace

TEST_F(MediaCommand, MoviePrintsSizeAndWholeSecondDuration) {
    if (!HasProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    const std::string movie = Movie("clip.mov", 2.9);
    const std::string still = Picture("still.tga", 4, 4, qrx_RGBAn8(1, 2, 3, 255));
    Outcome o = Run({"movie", movie});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, movie + ": 64x48, 2000 ms\n");

    // Failures are told, and the other files still done.
    o = Run({"movie", still, dir.file("gone.mov"), movie});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, movie + ": 64x48, 2000 ms\n");
    EXPECT_NE(o.err.find("vexlor-image: " + still + ": not a movie file"), std::string::npos)
        << o.err;
    EXPECT_NE(o.err.find("vexlor-image: " + dir.file("gone.mov") + ": No such file or directory"),
              std::string::npos)
        << o.err;
}

TEST_F(MediaCommand, MoviesAreFoundByContentWhateverTheirExtension) {
    if (!HasProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    const std::string mov = Movie("clip.mov", 1);
    std::vector<std::string> names;
    for (const char* name : {"clip.mkv", "clip.avi", "clip.webm", "clip"}) {
        names.push_back(dir.file(name));
        testsupport::writeFile(names.back(), testsupport::readFile(mov));
    }
    std::vector<std::string> args = {"movie"};
    args.insert(args.end(), names.begin(), names.end());
    const Outcome o = Run(args);
    EXPECT_EQ(o.status, 0) << o.err;
    std::string expected;
    for (const std::string& name : names)
        expected += name + ": 64x48, 1000 ms\n";
    EXPECT_EQ(o.out, expected);
}

TEST_F(MediaCommand, PreviewFitsPicturesHdrAndMovies) {
    const std::string wide = Picture("wide.tga", 400, 100, qrx_RGBAn8(0, 128, 255, 255));
    Outcome o = Run({"preview", wide, dir.file("wide.png"), "--size", "100x100"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "");
    auto preview = Load(dir.file("wide.png"));
    EXPECT_EQ(preview->width, 100u);
    EXPECT_EQ(preview->height, 25u);
    EXPECT_EQ(preview->at(50, 12), qrx_RGBAn8(0, 128, 255, 255));

    QRX::qrx_image_hdr sky(400, 300);
    for (unsigned i = 0; i < 400 * 300; ++i)
        sky.pixels[i] = qrx_RGBAn8(128, 128, 128, 129);
    ASSERT_EQ(QRX::qrx_hdrtool().save(dir.file("sky.hdr"), sky), 0u);
    o = Run({"preview", dir.file("sky.hdr"), dir.file("sky.tif"), "--size=80x80"});
    ASSERT_EQ(o.status, 0) << o.err;
    preview = Load(dir.file("sky.tif"));
    EXPECT_EQ(preview->width, 80u);  // panoramas preview twice as wide as high
    EXPECT_EQ(preview->height, 40u);

    if (HasProgram("ffmpeg")) {
        const std::string movie = Movie("clip.mp4", 1);
        o = Run({"preview", movie, dir.file("clip.jpg"), "-s", "32x32"});
        ASSERT_EQ(o.status, 0) << o.err;
        preview = Load(dir.file("clip.jpg"));
        EXPECT_EQ(preview->width, 32u);  // a movie keeps its shape too
        EXPECT_EQ(preview->height, 24u);
        EXPECT_GT(preview->at(16, 12).r, 200);
        EXPECT_LT(preview->at(16, 12).g, 60);
    }
}

TEST_F(MediaCommand, SnapleafCentresThePictureOnASignedCard) {
    const std::string picture = Picture("red.tga", 40, 20, qrx_RGBAn8(255, 0, 0, 255));
    const Outcome o = Run({"snapleaf", picture, dir.file("card.png"), "--size", "120x80"});
    ASSERT_EQ(o.status, 0) << o.err;
    const auto card = Load(dir.file("card.png"));
    ASSERT_EQ(card->width, 120u);
    ASSERT_EQ(card->height, 80u);
    EXPECT_EQ(card->at(60, 40), qrx_RGBAn8(255, 0, 0, 255));
    EXPECT_EQ(card->at(100, 20), qrx_RGBAn8(255, 255, 255, 255));
    EXPECT_EQ(card->at(0, 0), qrx_RGBAn8(128, 128, 128, 255));
    int dark = 0;
    for (unsigned y = 66; y < 78; ++y)
        for (unsigned x = 3; x < 80; ++x)
            dark += card->at(x, y).r < 100;
    EXPECT_GT(dark, 20);  // the signature
}

TEST_F(MediaCommand, AFailureLeavesAnExistingOutputAsItWas) {
    testsupport::writeFile(dir.file("bad.png"), "not a picture");
    testsupport::writeFile(dir.file("out.png"), "keep me");
    const Outcome o = Run({"preview", dir.file("bad.png"), dir.file("out.png"), "--size", "9x9"});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("vexlor-image: " + dir.file("bad.png") + ": "), std::string::npos);
    EXPECT_EQ(testsupport::readFile(dir.file("out.png")), "keep me");
    EXPECT_EQ(Names().size(), 2u);  // no temporary file left behind
}

TEST_F(MediaCommand, UsageErrorsExitWith2AndWriteNothing) {
    const std::string picture = Picture("p.tga", 4, 4, qrx_RGBAn8(9, 9, 9, 255));
    const std::string out = dir.file("out.png");
    const std::vector<std::vector<std::string>> lines = {
        {"preview", picture, out},
        {"preview", picture, out, "--size", "0x5"},
        {"preview", picture, out, "--size", "12"},
        {"preview", picture, out, "--size", "40000x10"},
        {"preview", picture, out, "--size"},
        {"preview", picture, "--size", "5x5"},
        {"preview", picture, dir.file("out.xyz"), "--size", "5x5"},
        {"snapleaf", picture, dir.file("out.pct"), "--size", "5x5"},
        {"snapleaf", picture, out, "--size", "5x5", "--colour"},
        {"movie"},
        {"movie", picture, "--size", "5x5"},
    };
    for (const auto& line : lines) {
        const Outcome o = Run(line);
        EXPECT_EQ(o.status, 2) << line.back();
        EXPECT_NE(o.err.find("Try 'vexlor-image --help'"), std::string::npos) << line.back();
    }
    EXPECT_EQ(Names().size(), 1u);
    const Outcome help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* command :
         {"preview FILE OUT --size WxH", "snapleaf IN OUT --size WxH", "movie FILE", "info FILE"})
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
}

TEST_F(MediaCommand, AModuleOfAnotherBuildIsNeitherLoadedNorRun) {
#ifndef FAKE_PLATFORM_MODULE
    GTEST_SKIP() << "the stranger module is not built";
#else
    // A module reporting this version and the sizes of the shared records,
    // in the place of the real one beside a copy of the program.
    testsupport::TempDir bin;
    const std::string program = bin.file("vexlor-image");
    testsupport::writeFile(program, testsupport::readFile(kCommand));
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    const std::string module = bin.file("vexlor-image-platform.so");
    testsupport::writeFile(module, testsupport::readFile(FAKE_PLATFORM_MODULE));
    const std::string mark = dir.file("module-ran");
    ASSERT_EQ(setenv("FAKE_MODULE_MARK", mark.c_str(), 1), 0);
    const Outcome o = testsupport::runProgram(
        program,
        {"preview", Picture("in.tga", 2, 2, {1, 2, 3, 255}), dir.file("out.png"), "--size", "4x4"},
        outputs.path());
    unsetenv("FAKE_MODULE_MARK");
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_NE(o.err.find(module + " belongs to another build"), std::string::npos) << o.err;
    EXPECT_FALSE(testsupport::exists(mark)) << "the stranger's code ran";
    EXPECT_FALSE(testsupport::exists(dir.file("out.png")));
#endif
}

TEST_F(MediaCommand, WithoutItsPlatformModuleTheCommandSaysWhyAndReadsTheRest) {
    // A copy of the program in a folder of its own: no module beside it or
    // where the package puts it; then a file of that name that is no module.
    testsupport::TempDir bin;
    const std::string program = bin.file("vexlor-image");
    testsupport::writeFile(program, testsupport::readFile(kCommand));
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    const std::string png = dir.file("p.png");
    qrx_image_RGBAn8 pixel(1, 1);
    ASSERT_EQ(Korvel::ImageTool().save(png, pixel), 0u);
    const std::string bmp = imagetest::DataPath("third_party/bmp_v5_alpha.bmp");
    for (const bool broken : {false, true}) {
        if (broken) testsupport::writeFile(bin.file("vexlor-image-platform.so"), "not a module");
        const std::string why = broken ? "vexlor-image-platform.so" : "not found";
        Outcome o = testsupport::runProgram(program, {"info", png}, outputs.path());
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err, "");
        o = testsupport::runProgram(program, {"preview", png, dir.file("out.png"), "--size", "4x4"},
                                    outputs.path());
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err.find("vexlor-image: preview needs the platform module: "),
                  std::string::npos)
            << o.err;
        EXPECT_NE(o.err.find(why), std::string::npos) << o.err;
        // A picture only the toolkit reads: the reason once, then the file's failure.
        o = testsupport::runProgram(program, {"info", bmp, bmp}, outputs.path());
        EXPECT_EQ(o.status, 1);
        const std::string missing =
            "the toolkit's picture readers and the movie reader are "
            "not available: ";
        const size_t at = o.err.find(missing);
        EXPECT_NE(at, std::string::npos) << o.err;
        EXPECT_EQ(o.err.find(missing, at + 1), std::string::npos) << o.err;
        EXPECT_NE(o.err.find(bmp + ": "), std::string::npos) << o.err;
    }
    EXPECT_FALSE(testsupport::exists(dir.file("out.png")));
}
