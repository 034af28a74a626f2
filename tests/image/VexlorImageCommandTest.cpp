// Runs the built vexlor-image command on good and bad files.
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "TestSupport.h"
#include "image/freeimage/ImageTool.h"
#include "image/hdr/qrx_hdr.h"
#include "image/hdr/qrx_hdrtool.h"
#include "image/psd/qrx_psd.h"
#include "image/tga/qrx_tgatool.h"

using QRX::qrx_image_RGBAn8;
using QRX::qrx_RGBAn8;

namespace {

#ifdef VEXLOR_IMAGE_COMMAND
constexpr const char* kCommand = VEXLOR_IMAGE_COMMAND;
#else
constexpr const char* kCommand = nullptr;
#endif

using Result = testsupport::ProgramResult;

std::vector<char*> Argv(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(kCommand));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

const qrx_RGBAn8 kPattern[6] = {qrx_RGBAn8(255, 0, 0, 255),  qrx_RGBAn8(0, 255, 0, 128),
                                qrx_RGBAn8(0, 0, 255, 0),    qrx_RGBAn8(10, 20, 30, 255),
                                qrx_RGBAn8(40, 50, 60, 200), qrx_RGBAn8(255, 255, 255, 255)};

std::string PatternBytes() {
    return std::string(reinterpret_cast<const char*>(kPattern), sizeof kPattern);
}

std::string RgbaBytes(const qrx_image_RGBAn8& image) {
    return std::string(reinterpret_cast<const char*>(image.pixels), image.pixel_count() * 4);
}

struct CommandFixture : ::testing::Test {
    testsupport::TempDir dir;

    void SetUp() override {
        if (!kCommand) GTEST_SKIP() << "vexlor-image is not built";
    }

    // Runs the command with standard output and error in files.
    Result Run(const std::vector<std::string>& args) {
        return testsupport::runProgram(kCommand, args, dir.path());
    }

    // Runs the command on a pseudo-terminal; everything it prints comes back.
    Result RunOnTerminal(const std::vector<std::string>& args) {
        std::vector<char*> argv = Argv(args);
        int master = -1;
        Result result;
        const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
        if (pid == 0) {
            execv(kCommand, argv.data());
            _exit(127);
        }
        if (pid < 0) return result;
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0) {
                result.out.append(buffer, static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            break;  // EIO once the child has closed the terminal
        }
        close(master);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return result;
    }

    // The pattern (3 x 2, top row first) saved in the format of `name`.
    std::string Make(const std::string& name) {
        const std::string path = dir.file(name);
        qrx_image_RGBAn8 image(3, 2);
        std::copy(std::begin(kPattern), std::end(kPattern), image.pixels);
        const QRX::qrx_path file(path);
        if (file.use_extension(".tga")) {
            EXPECT_EQ(QRX::qrx_tgatool().save(path, image), 0u);
        } else {
            EXPECT_EQ(Korvel::ImageTool().save(path, image), 0u);
        }
        return path;
    }

    // A 2 x 1 Radiance picture: (2, 0.5, 0) and (0.25, 1, 4).
    std::string MakeHdr(const std::string& name) {
        QRX::qrx_image_hdr image(2, 1);
        image.set(0, 0, QRX::qrx_RGBf(2.0f, 0.5f, 0.0f));
        image.set(1, 0, QRX::qrx_RGBf(0.25f, 1.0f, 4.0f));
        const std::string path = dir.file(name);
        EXPECT_EQ(QRX::qrx_hdrtool().save(path, image), 0u);
        return path;
    }

    // A one-layer Photoshop document of the pattern (four channels).
    std::string MakePsd(const std::string& name) {
        const std::string layer = Make(name + ".layer.tga");
        QRX::qrx_psd::writer writer;
        EXPECT_TRUE(writer.add(layer, QRX::qrx_psd::BLEND_NORMAL, 255));
        const std::string path = dir.file(name);
        EXPECT_TRUE(writer.write(path));
        return path;
    }

    std::string Bad(const std::string& name) {
        const std::string path = dir.file(name);
        testsupport::writeFile(path, "this is not a picture\n");
        return path;
    }
};

TEST_F(CommandFixture, InfoPrintsOneLinePerFileAndGoesOnPastFailures) {
    const std::string png = Make("good.png"), tga = Make("good.tga"), hdr = MakeHdr("sky.hdr"),
                      psd = MakePsd("doc.psd"), jpg = Make("flat.jpg"), bad = Bad("bad.png"),
                      missing = dir.file("missing.png");
    Result r = Run({"info", png, bad, tga, missing, hdr, psd, jpg});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, png + ": PNG, 3x2, alpha: yes\n" + tga + ": TGA, 3x2, alpha: yes\n" + hdr +
                         ": HDR, 2x1, alpha: no\n" + psd + ": PSD, 3x2, alpha: yes\n" + jpg +
                         ": JPEG, 3x2, alpha: no\n");
    EXPECT_EQ(r.err, "vexlor-image: " + bad +
                         ": not a readable picture, or corrupted (code 33)\n"
                         "vexlor-image: " +
                         missing + ": No such file or directory\n");

    r = Run({"info", png});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // A TGA file the TGA codec refuses is not handed to anyone else.
    r = Run({"info", Bad("bad.TGA")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("(code 32)"), std::string::npos) << r.err;
}

TEST_F(CommandFixture, DecodeWritesRawRgbaTopRowFirst) {
    const std::string png = Make("good.png");
    Result r = Run({"decode", png});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, PatternBytes());
    EXPECT_EQ(r.err, "");

    const std::string out = dir.file("pixels.rgba");
    r = Run({"decode", Make("good.tga"), "-o", out});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(testsupport::readFile(out), PatternBytes());

    // High dynamic range: clamped to 0..1, scaled, opaque.
    r = Run({"decode", "--output=-", MakeHdr("sky.hdr")});
    EXPECT_EQ(r.status, 0);
    const unsigned char expected[] = {255, 128, 0, 255, 64, 255, 255, 255};
    EXPECT_EQ(r.out, std::string(reinterpret_cast<const char*>(expected), sizeof expected));

    const std::string refused = dir.file("refused.rgba");
    r = Run({"decode", Bad("bad.png"), "-o", refused});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(testsupport::exists(refused));
}

TEST_F(CommandFixture, ConvertSavesInTheFormatTheOutputExtensionNames) {
    const std::string png = Make("in.png");
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {png, dir.file("out.tga")},  {dir.file("out.tga"), dir.file("back.png")},
        {png, dir.file("out.TIFF")}, {png, dir.file("out.jpg")},
        {png, dir.file("out.hdr")},  {MakeHdr("sky.hdr"), dir.file("sky.png")},
    };
    for (const Case& c : cases) {
        const Result r = Run({"convert", c.in, c.out});
        EXPECT_EQ(r.status, 0) << c.out << r.err;
        EXPECT_EQ(r.out + r.err, "") << c.out;
    }

    qrx_image_RGBAn8 image;
    ASSERT_EQ(QRX::qrx_tgatool().load(dir.file("out.tga"), image), 0u);
    EXPECT_EQ(RgbaBytes(image), PatternBytes());
    ASSERT_EQ(Korvel::ImageTool().load_nocache(dir.file("back.png"), image, false), 0u);
    EXPECT_EQ(RgbaBytes(image), PatternBytes());
    EXPECT_EQ(testsupport::readFile(dir.file("out.TIFF")).substr(0, 3), "II*");
    EXPECT_EQ(testsupport::readFile(dir.file("out.jpg")).substr(0, 3), "\xFF\xD8\xFF");
    QRX::qrx_image_hdr hdr;
    ASSERT_EQ(QRX::qrx_hdrtool().load(dir.file("out.hdr"), hdr), 0u);
    QRX::qrx_RGBf c;
    ASSERT_TRUE(hdr.pixel(1u, 0u, c));
    EXPECT_NEAR(c.g, 1.0f, 0.01f);
    EXPECT_NEAR(c.r, 0.0f, 0.01f);
    ASSERT_EQ(Korvel::ImageTool().load_nocache(dir.file("sky.png"), image, false), 0u);
    EXPECT_EQ(image.at(0, 0), qrx_RGBAn8(255, 128, 0, 255));
}

TEST_F(CommandFixture, AFailedConversionLeavesTheTargetAsItWas) {
    const std::string png = Make("in.png");
    const std::string kept = dir.file("kept.png");
    testsupport::writeFile(kept, "previous content");
    struct Case {
        std::string in, out, message;
    };
    const std::vector<Case> cases = {
        {Bad("bad.png"), kept, "bad.png: not a readable picture, or corrupted (code 33)"},
        {dir.file("missing.png"), kept, "missing.png: No such file or directory"},
        {png, dir.file("no/such/folder.png"),
         "folder.png: cannot create the output file (code 48)"},
        {png, png, "in.png: the input and the output are the same file"},
    };
    for (const Case& c : cases) {
        const Result r = Run({"convert", c.in, c.out});
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(testsupport::readFile(kept), "previous content");
    }
    // Nothing but the files the test made is left in the folder.
    const auto listing = QRX::qrx_path::parse(dir.path(), false);
    EXPECT_EQ(listing.size(), 3u);  // in.png, kept.png, bad.png
}

TEST_F(CommandFixture, BatchConversionWritesBesideEachFileAndReportsOnlyFailures) {
    const std::string a = Make("a.png"), b = Make("b.tga"), bad = Bad("c.png");
    Result r = Run({"convert", "--to", "tif", a, bad, b});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // Standard error is no terminal: no progress, only the failure.
    EXPECT_EQ(r.err, "vexlor-image: " + bad + ": not a readable picture, or corrupted (code 33)\n");
    EXPECT_TRUE(testsupport::exists(dir.file("a.tif")));
    EXPECT_TRUE(testsupport::exists(dir.file("b.tif")));
    EXPECT_FALSE(testsupport::exists(dir.file("c.tif")));

    r = Run({"convert", "--to=.BMP", a});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(testsupport::readFile(dir.file("a.BMP")).substr(0, 2), "BM");
}

TEST_F(CommandFixture, BatchConversionRefusesTwoInputsForOneOutputBeforeWriting) {
    const std::string jpg = Make("photo.jpg"), png = Make("photo.png"), other = Make("x.tga");
    const Result r = Run({"convert", "--to", "bmp", other, jpg, png});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("'" + jpg + "' and '" + png + "' would both be written to '" +
                         dir.file("photo.bmp") + "'"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(testsupport::exists(dir.file("photo.bmp")));
    EXPECT_FALSE(testsupport::exists(dir.file("x.bmp")));
}

TEST_F(CommandFixture, InfoOfAHugeRunLengthTgaReadsItsHeaderOnly) {
    // 2 MB of runs that decode to 65535 x 2048 grey pixels (512 MB as RGBA).
    std::string tga = {0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, '\xFF', '\xFF', 0, 8, 8, 0x20};
    const uint64_t pixels = uint64_t{65535} * 2048;
    std::string runs;
    runs.reserve(pixels / 128 * 2 + 2);
    for (uint64_t i = 0; i < pixels / 128; ++i)
        runs += "\xFF\x4D";
    runs += static_cast<char>(0x80 | (pixels % 128 - 1));
    runs += '\x4D';
    const std::string path = dir.file("huge.tga");
    testsupport::writeFile(path, tga + runs);
    const Result r = Run({"info", path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, path + ": TGA, 65535x2048, alpha: no\n");
    // Far below the 512 MB of decoded pixels (the process itself takes some
    // 40 MB, more under the sanitizers).
    rusage usage{};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 384L * 1024) << "kilobytes";
}

TEST_F(CommandFixture, LibraryMessagesAreShownOnlyWhenVerbose) {
    const std::string tiff = imagetest::DataPath("third_party/ffmpeg_gray16.tif");
    Result r = Run({"decode", tiff, "-o", dir.file("quiet.raw")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    r = Run({"-v", "decode", tiff, "-o", dir.file("verbose.raw")});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("'libtiff' : "), std::string::npos) << r.err;
    EXPECT_EQ(testsupport::readFile(dir.file("quiet.raw")),
              testsupport::readFile(dir.file("verbose.raw")));
}

TEST_F(CommandFixture, ProgressAndTerminalChecksApplyOnlyOnATerminal) {
    const std::string a = Make("a.png"), b = Make("b.png");
    Result r = RunOnTerminal({"convert", "--to", "tga", a, b});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("[1/2] " + a), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[2/2] " + b), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2 of 2 files converted"), std::string::npos) << r.out;

    // Raw pixels are not written onto a terminal.
    r = RunOnTerminal({"decode", a});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("use -o OUT"), std::string::npos) << r.out;
}

TEST_F(CommandFixture, UsageErrorsExitWith2AndTouchNothing) {
    const std::string png = Make("a.png");
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"resize", png},
        {"info"},
        {"info", "--bogus", png},
        {"info", "-o", dir.file("x"), png},
        {"decode"},
        {"decode", png, png},
        {"decode", png, "-o"},
        {"convert", png},
        {"convert", png, dir.file("b.png"), dir.file("c.png")},
        {"convert", png, dir.file("b.pct")},
        {"convert", png, dir.file("b.mov")},
        {"convert", png, dir.file("noextension")},
        {"convert", "--to", "pict", png},
        {"convert", "--to", "png"},
        {"info", "--to", "png", png},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const std::string& a : args)
            shown += a + " ";
        const Result r = Run(args);
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_NE(r.err.find("Try 'vexlor-image --help' for more information."), std::string::npos)
            << shown << r.err;
    }
    EXPECT_EQ(QRX::qrx_path::parse(dir.path(), false).size(), 1u);  // a.png

    for (const std::vector<std::string>& help :
         {std::vector<std::string>{"--help"}, {"convert", "-h"}}) {
        const Result r = Run(help);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind("Usage: vexlor-image", 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
    }
    const Result version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("vexlor-image ", 0), 0u);
}

}  // namespace
