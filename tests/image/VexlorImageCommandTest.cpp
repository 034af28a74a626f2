// Runs the built vexlor-image command on good and bad files.
#include <gtest/gtest.h>
#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <zlib.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ImageTestSupport.h"
#include "TestSupport.h"
#include "image/freeimage/ImageTool.h"
#include "image/hdr/qrx_hdr.h"
#include "image/hdr/qrx_hdrtool.h"
#include "image/hdr/qrx_image_hdr.h"
#include "image/psd/qrx_psd.h"
#include "image/qrx_pixel_limit.h"
#include "image/tga/qrx_tgatool.h"

using QRX::qrx_image_RGBAn8;
using QRX::qrx_RGBAn8;

namespace {

constexpr const char* kCommand = imagetest::kVexlorImageCommand;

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

    // The largest resident size of the commands run so far, in kilobytes.
    static long PeakKilobytes() {
        rusage usage{};
        return getrusage(RUSAGE_CHILDREN, &usage) == 0 ? usage.ru_maxrss : -1;
    }
    // A memory bound: larger under the sanitizers, which keep shadow memory.
    static constexpr long Megabytes([[maybe_unused]] long plain, [[maybe_unused]] long sanitized) {
#if defined(__SANITIZE_ADDRESS__)
        return sanitized;
#else
        return plain;
#endif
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
    const auto bytes = [](const std::string& path) {
        return ", " + std::to_string(testsupport::readFile(path).size()) + " bytes\n";
    };
    EXPECT_EQ(r.out, png + ": PNG, 3x2, alpha: yes, 4 channels of 8 bits" + bytes(png) + tga +
                         ": TGA, 3x2, alpha: yes, 4 channels of 8 bits" + bytes(tga) + hdr +
                         ": HDR, 2x1, alpha: no, 3 channels of 32 bits" + bytes(hdr) + psd +
                         ": PSD, 3x2, alpha: yes, 4 channels of 8 bits, 1 layer" + bytes(psd) +
                         jpg + ": JPEG, 3x2, alpha: no, 3 channels of 8 bits" + bytes(jpg));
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

void PutBe32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>(v >> shift & 0xFF);
}

// A PNG of 8 x 2 pixels at 1 bit, of colour type 3 (palette: black, white)
// or 0 (grey), its pixel data stored uncompressed.
std::string OneBitPng(int colourType) {
    const auto crc = [](const std::string& bytes) {
        uint32_t c = 0xFFFFFFFF;
        for (unsigned char b : bytes) {
            c ^= b;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320 ^ (c >> 1) : c >> 1;
        }
        return c ^ 0xFFFFFFFF;
    };
    std::string png = "\x89PNG\r\n\x1a\n";
    const auto chunk = [&](const std::string& type, const std::string& data) {
        PutBe32(png, static_cast<uint32_t>(data.size()));
        png += type + data;
        PutBe32(png, crc(type + data));
    };
    std::string header;
    PutBe32(header, 8);
    PutBe32(header, 2);
    header += std::string{1, static_cast<char>(colourType), 0, 0, 0};
    chunk("IHDR", header);
    if (colourType == 3) chunk("PLTE", std::string("\0\0\0\xff\xff\xff", 6));
    const std::string rows("\0\xaa\0\x55", 4);  // filter byte, then 8 pixels, per row
    uint32_t a = 1, b = 0;
    for (unsigned char byte : rows)
        a = (a + byte) % 65521, b = (b + a) % 65521;
    std::string zlib("\x78\x01\x01\x04\x00\xfb\xff", 7);
    zlib += rows;
    PutBe32(zlib, b << 16 | a);
    chunk("IDAT", zlib);
    chunk("IEND", "");
    return png;
}

// A PSD file of 2 x 2 pixels without layers: header, empty sections, raw data.
std::string PlainPsd(unsigned channels, unsigned depth, unsigned mode) {
    std::string psd = "8BPS";
    psd += std::string{0, 1, 0, 0, 0, 0, 0, 0, 0, static_cast<char>(channels)};
    PutBe32(psd, 2);
    PutBe32(psd, 2);
    psd += std::string{0, static_cast<char>(depth), 0, static_cast<char>(mode)};
    psd += std::string(12, '\0') + std::string(2, '\0');
    return psd + std::string(channels * 4 * depth / 8, '\x40');
}

TEST_F(CommandFixture, InfoTellsChannelsAndBitsAsTheFileStoresThem) {
    const struct {
        const char* name;
        std::string content;
        const char* shown;
    } cases[] = {
        {"palette.png", OneBitPng(3), "PNG, 8x2, alpha: no, 3 channels of 8 bits"},
        {"grey.png", OneBitPng(0), "PNG, 8x2, alpha: no, 1 channel of 1 bits"},
        {"deep.psd", PlainPsd(3, 16, 3), "PSD, 2x2, alpha: no, 3 channels of 16 bits, 0 layers"},
        {"grey.psd", PlainPsd(1, 8, 1), "PSD, 2x2, alpha: no, 1 channel of 8 bits, 0 layers"},
        {"greyalpha.psd", PlainPsd(2, 8, 1),
         "PSD, 2x2, alpha: yes, 2 channels of 8 bits, 0 layers"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file(c.name);
        testsupport::writeFile(path, c.content);
        const Result r = Run({"info", path});
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.out,
                  path + ": " + c.shown + ", " + std::to_string(c.content.size()) + " bytes\n")
            << c.name;
    }
    // BMP files FreeImage reads, and one with an alpha mask only the toolkit reads.
    const std::string bmp = Make("plain.bmp");
    const std::string masked = imagetest::DataPath("third_party/bmp_v5_alpha.bmp");
    const Result r = Run({"info", bmp, masked});
    EXPECT_NE(r.out.find("BMP, 3x2, alpha: no, 3 channels of 8 bits"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("BMP, 7x5, alpha: yes, 4 channels of 8 bits"), std::string::npos) << r.out;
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
    const std::string tga = imagetest::RunLengthGreyTga(65535, 2048);
    const std::string path = dir.file("huge.tga");
    testsupport::writeFile(path, tga);
    // The dynamic loader names every library it loads.
    setenv("LD_DEBUG", "files", 1);
    const Result r = Run({"info", path});
    unsetenv("LD_DEBUG");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, path + ": TGA, 65535x2048, alpha: no, 1 channel of 8 bits, " +
                         std::to_string(tga.size()) + " bytes\n");
    // Started without the platform layer: neither its module nor Qt nor FFmpeg.
    for (const char* library : {"vexlor-image-platform", "libQt6", "libavformat"})
        EXPECT_EQ(r.err.find(library), std::string::npos) << library;
    // Far below the 512 MB of decoded pixels, and the program itself small
    // (some 8 MB; more under the sanitizers).
    EXPECT_LT(PeakKilobytes(), Megabytes(20, 160) * 1024) << "kilobytes";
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

    // A cut PNG: the toolkit's reader, tried last, has libpng print its error.
    qrx_image_RGBAn8 image(64, 64);
    for (unsigned i = 0; i < 64 * 64; ++i)
        image.pixels[i] = qrx_RGBAn8(i * 7 & 255, i * 13 & 255, i & 255, 255);
    const std::string cut = dir.file("cut.png");
    ASSERT_EQ(Korvel::ImageTool().save(cut, image), 0u);
    ASSERT_EQ(truncate(cut.c_str(), testsupport::readFile(cut).size() / 2), 0);
    const std::string failed = "vexlor-image: " + cut + ": not a readable picture";
    r = Run({"decode", cut, "-o", dir.file("cut.raw")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind(failed, 0), 0u) << r.err;
    EXPECT_EQ(r.err.find("libpng"), std::string::npos) << r.err;
    r = Run({"-v", "decode", cut, "-o", dir.file("cut.raw")});
    EXPECT_NE(r.err.find("vexlor-image: WARNING: 'toolkit' : libpng error: "), std::string::npos)
        << r.err;
    // On a terminal, in a batch: never glued onto the progress line.
    for (const bool verbose : {false, true}) {
        std::vector<std::string> args = {"convert", "-j", "2", "--to", "tga", cut, Make("ok.png")};
        if (verbose) args.insert(args.begin(), "-v");
        r = RunOnTerminal(args);
        EXPECT_EQ(r.status, 1);
        if (!verbose) {
            EXPECT_EQ(r.out.find("libpng"), std::string::npos) << r.out;
        } else {
            // At the start of a line, or just after the progress line was cleared.
            const size_t at = r.out.find("vexlor-image: WARNING: 'toolkit' : libpng error");
            ASSERT_NE(at, std::string::npos) << r.out;
            ASSERT_GT(at, 0u);
            EXPECT_TRUE(r.out[at - 1] == '\n' || r.out.compare(at - 4, 4, "\r\033[K") == 0)
                << r.out;
        }
    }
}

TEST_F(CommandFixture, ProgressAndTerminalChecksApplyOnlyOnATerminal) {
    const std::string a = Make("a.png"), b = Make("b.png");
    Result r = RunOnTerminal({"convert", "--to", "tga", a, b});
    EXPECT_EQ(r.status, 0);
    // One line, rewritten in place: files done of all, time spent.
    EXPECT_NE(r.out.find("\r\033[K0/2 files, 0:00 elapsed"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2 of 2 files converted"), std::string::npos) << r.out;
    r = RunOnTerminal({"convert", "-j", "1", "--to", "bmp", a, Bad("c.png"), b});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("1/3 files, "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" remaining"), std::string::npos) << r.out;
    // A message clears the progress line before it is printed.
    EXPECT_NE(r.out.find("\r\033[Kvexlor-image: " + dir.file("c.png") + ": not a readable"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("2 of 3 files converted"), std::string::npos) << r.out;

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

TEST_F(CommandFixture, TheManualPageNamesTheFormatsThatHelpDoes) {
    const Result help = Run({"--help"});
    const size_t at = help.out.find("Written formats: ");
    ASSERT_NE(at, std::string::npos) << help.out;
    const std::string line = help.out.substr(at, help.out.find('\n', at) - at);
    for (const char* extension : {" jpeg,", " psd,", " gif."})
        EXPECT_NE(line.find(extension), std::string::npos) << line;
    const std::string manual =
        testsupport::readFile(imagetest::DataPath("../../../packaging/vexlor-image.1"));
    ASSERT_FALSE(manual.empty());
    EXPECT_NE(manual.find("\n" + line + "\n"), std::string::npos) << line;
    EXPECT_EQ(manual.find("2024"), std::string::npos);
}

TEST_F(CommandFixture, OneAndTwoWorkersWriteTheSameBytesAndMessagesInArgumentOrder) {
    std::vector<std::string> inputs, names;
    for (int i = 0; i < 8; ++i) {
        names.push_back("p" + std::to_string(i));
        inputs.push_back(Make(names.back() + (i % 2 ? ".tga" : ".png")));
    }
    names.push_back("sky");
    inputs.push_back(MakeHdr("sky.hdr"));
    names.push_back("doc");
    inputs.push_back(MakePsd("doc.psd"));
    const std::string bad = Bad("bad.png"), missing = dir.file("missing.png");
    inputs.insert(inputs.begin() + 1, bad);
    inputs.insert(inputs.begin() + 5, missing);
    const std::string expected = "vexlor-image: " + bad +
                                 ": not a readable picture, or corrupted (code 33)\n"
                                 "vexlor-image: " +
                                 missing + ": No such file or directory\n";
    for (const char* jobs : {"1", "2"}) {
        const std::string folder = dir.file(std::string("j") + jobs);
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        std::vector<std::string> args = {"convert", "-j",           jobs,  "--to",
                                         "jpg",     "--output-dir", folder};
        args.insert(args.end(), inputs.begin(), inputs.end());
        const Result r = Run(args);
        EXPECT_EQ(r.status, 1) << jobs;
        EXPECT_EQ(r.out, "") << jobs;
        EXPECT_EQ(r.err, expected) << jobs;
    }
    for (const std::string& name : names) {
        const std::string one = testsupport::readFile(dir.file("j1/" + name + ".jpg"));
        EXPECT_FALSE(one.empty()) << name;
        EXPECT_EQ(one, testsupport::readFile(dir.file("j2/" + name + ".jpg"))) << name;
    }
    EXPECT_EQ(QRX::qrx_path::parse(dir.file("j2"), false).size(), names.size());
}

TEST_F(CommandFixture, BatchOutputsReplaceOnlyTheExtensionOfAFileName) {
    // ".hidden" has no extension, and the dot of a folder's name is not one.
    const std::string folder = dir.file("v1.2");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string png = testsupport::readFile(Make("source.png"));
    for (const char* name : {".hidden", "plain", "a.b.png"})
        testsupport::writeFile(folder + "/" + name, png);
    const Result r = Run(
        {"convert", "--to", "tga", folder + "/.hidden", folder + "/plain", folder + "/a.b.png"});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* name : {".hidden.tga", "plain.tga", "a.b.tga"})
        EXPECT_TRUE(testsupport::exists(folder + "/" + name)) << name;
    EXPECT_FALSE(testsupport::exists(folder + "/.tga"));
    EXPECT_FALSE(testsupport::exists(dir.file("v1.tga")));
}

TEST_F(CommandFixture, ConvertOptionsAreCheckedAndApplied) {
    const std::string png = Make("a.png"), hdr = MakeHdr("sky.hdr");
    const std::string existing = dir.file("existing.jpg"), folder = dir.file("out");
    testsupport::writeFile(existing, "kept");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string error;    // part of standard error; none when empty
        std::string written;  // a file the run leaves, under the test folder
    };
    const Case cases[] = {
        {{"convert", "--quality", "10", png, dir.file("q10.jpg")}, 0, "", "q10.jpg"},
        {{"convert", "--quality=100", png, dir.file("q100.jpg")}, 0, "", "q100.jpg"},
        {{"convert", "--to", "JPG", "--quality", "60", "--output-dir", folder, png},
         0,
         "",
         "out/a.JPG"},
        {{"convert", "--quality", "0", png, dir.file("x.jpg")}, 2, "invalid quality '0'", ""},
        {{"convert", "--quality", "101", png, dir.file("x.jpg")}, 2, "invalid quality '101'", ""},
        {{"convert", "--quality", "9x", png, dir.file("x.jpg")}, 2, "invalid quality '9x'", ""},
        {{"convert", "--quality"}, 2, "option '--quality' requires an argument", ""},
        {{"convert", "--quality", "50", png, dir.file("x.png")}, 2, "--quality is for JPEG", ""},
        {{"convert", "--to", "png", "--quality", "50", png}, 2, "--quality is for JPEG", ""},
        {{"convert", "--resize", "2x2", png, dir.file("fit.png")}, 0, "", "fit.png"},
        {{"convert", "--resize=6X6", png, dir.file("grown.png")}, 0, "", "grown.png"},
        {{"convert", "--resize", "0x4", png, dir.file("x.png")}, 2, "invalid size '0x4'", ""},
        {{"convert", "--resize", "4", png, dir.file("x.png")}, 2, "invalid size '4'", ""},
        {{"convert", "--resize", "4x99999", png, dir.file("x.png")}, 2, "invalid size", ""},
        {{"convert", "--resize", "2x2", hdr, dir.file("x.hdr")}, 1, "not resized into an HDR", ""},
        {{"convert", "--tone-map", hdr, dir.file("mapped.png")}, 0, "", "mapped.png"},
        {{"convert", hdr, dir.file("clamped.png")}, 0, "", "clamped.png"},
        {{"convert", "--output-dir", folder, png, dir.file("x.png")},
         2,
         "--output-dir is for a batch",
         ""},
        {{"convert", "--to", "tga", "--output-dir", dir.file("nowhere"), png},
         1,
         dir.file("nowhere") + ": No such file or directory",
         ""},
        {{"convert", "--to", "tga", "--output-dir", png, png}, 1, png + ": Not a directory", ""},
        {{"convert", "--to", "tga", "--output-dir", folder + "/", png}, 0, "", "out/a.tga"},
        {{"convert", "--no-clobber", png, existing},
         1,
         "vexlor-image: " + existing + ": exists; kept as it is (--no-clobber)\n",
         ""},
        {{"convert", "--no-clobber", "--to", "bmp", png}, 0, "", "a.bmp"},
        {{"convert", "--no-clobber", "--to", "bmp", png}, 1, "a.bmp: exists; kept as it is", ""},
        {{"convert", "-j", "0", "--to", "tga", png}, 2, "invalid job count '0'", ""},
        {{"convert", "--jobs=two", "--to", "tga", png}, 2, "invalid job count 'two'", ""},
        {{"convert", "-j3", "--to", "gif", png}, 0, "", "a.gif"},
        {{"info", "--quality", "5", png}, 2, "only for convert", ""},
        {{"info", "--tone-map", png}, 2, "only for convert", ""},
        {{"decode", "-j", "2", png}, 2, "only for convert", ""},
        {{"decode", "--json", png}, 2, "'--json' is only for info", ""},
        {{"info", "--format", "pam", png}, 2, "'--format' is only for decode", ""},
        {{"decode", "--format", "bmp", png, "-o", dir.file("x.raw")},
         2,
         "unknown format 'bmp'",
         ""},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args)
            shown += a + " ";
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << shown << r.err;
        if (c.error.empty())
            EXPECT_EQ(r.err, "") << shown;
        else
            EXPECT_NE(r.err.find(c.error), std::string::npos) << shown << r.err;
        if (!c.written.empty()) {
            EXPECT_TRUE(testsupport::exists(dir.file(c.written))) << shown;
        }
    }
    EXPECT_EQ(testsupport::readFile(existing), "kept");
    for (const char* never : {"x.jpg", "x.png", "x.hdr", "x.raw", "a.tga"})
        EXPECT_FALSE(testsupport::exists(dir.file(never))) << never;

    // The quality reaches the encoder.
    EXPECT_LT(testsupport::readFile(dir.file("q10.jpg")).size(),
              testsupport::readFile(dir.file("q100.jpg")).size());
    // Fitted keeping the 3:2 shape, down and up.
    const auto load = [](const std::string& path) {
        auto image = std::make_unique<qrx_image_RGBAn8>();
        EXPECT_EQ(Korvel::ImageTool().load_nocache(path, *image, false), 0u) << path;
        return image;
    };
    const auto fitted = load(dir.file("fit.png")), enlarged = load(dir.file("grown.png"));
    const qrx_image_RGBAn8 &fit = *fitted, &grown = *enlarged;
    EXPECT_EQ(fit.width, 2u);
    EXPECT_EQ(fit.height, 1u);
    EXPECT_EQ(grown.width, 6u);
    EXPECT_EQ(grown.height, 4u);
    // Tone-mapped as the HDR picture's displayable image, not clamped.
    QRX::qrx_image_hdr picture;
    ASSERT_EQ(QRX::qrx_hdrtool().load(hdr, picture), 0u);
    const std::unique_ptr<qrx_image_RGBAn8> displayable(
        picture.get_displayable_rgba_image(0, 0, true));
    const auto mappedFile = load(dir.file("mapped.png")),
               clampedFile = load(dir.file("clamped.png"));
    const qrx_image_RGBAn8 &mapped = *mappedFile, &clamped = *clampedFile;
    ASSERT_EQ(mapped.width, 2u);
    ASSERT_EQ(mapped.height, 1u);
    EXPECT_EQ(RgbaBytes(mapped), RgbaBytes(*displayable));
    EXPECT_EQ(clamped.pixels[0].r, 255);  // 2.0, clamped to 1
    EXPECT_EQ(clamped.pixels[0].b, 0);
    EXPECT_NE(RgbaBytes(mapped), RgbaBytes(clamped));
}

TEST_F(CommandFixture, DecodeWritesAPamFileThatOtherProgramsRead) {
    const std::string png = Make("a.png");
    const std::string header =
        "P7\nWIDTH 3\nHEIGHT 2\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    const std::string pam = dir.file("a.pam");
    Result r = Run({"decode", "--format", "pam", png, "-o", pam});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testsupport::readFile(pam), header + PatternBytes());
    r = Run({"decode", "--format=pam", png});
    EXPECT_EQ(r.out, header + PatternBytes());
    // Raw stays the default.
    r = Run({"decode", png});
    EXPECT_EQ(r.out, PatternBytes());
    r = Run({"decode", "--format", "raw", png});
    EXPECT_EQ(r.out, PatternBytes());

    const std::string back = dir.file("back.rgba");
    if (imagetest::HaveImageMagick()) {
        ASSERT_EQ(imagetest::Run("convert '" + pam + "' -depth 8 'rgba:" + back + "'"), 0);
    } else if (imagetest::HavePillow()) {
        ASSERT_EQ(imagetest::Run("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                                 "open(sys.argv[2], 'wb').write(Image.open(sys.argv[1])"
                                 ".convert('RGBA').tobytes())\" '" +
                                 pam + "' '" + back + "'"),
                  0);
    } else {
        GTEST_SKIP() << "imagemagick or python3-pil missing";
    }
    EXPECT_EQ(testsupport::readFile(back), PatternBytes());
}

TEST_F(CommandFixture, InfoJsonIsReadByPythonsJsonModule) {
    if (!testsupport::exists("/usr/bin/python3")) GTEST_SKIP() << "python3 missing";
    const std::string png = Make("a.png"), hdr = MakeHdr("sky.hdr"), psd = MakePsd("doc.psd");
    // A name with a quote, a backslash, a tab and a byte that is not UTF-8.
    const std::string odd = dir.file("we\"ird\\\tname\xff\xc3\xa9.png");
    testsupport::writeFile(odd, testsupport::readFile(png));
    const Result r = Run({"info", "--json", png, hdr, psd, odd, dir.file("missing.png")});
    EXPECT_EQ(r.status, 1);
    const std::string json = dir.file("info.json");
    testsupport::writeFile(json, r.out);
    const std::string script = dir.file("read.py");
    testsupport::writeFile(script,
                           "import json, os, sys\n"
                           "for line in open(sys.argv[1], encoding='utf-8'):\n"
                           "    o = json.loads(line)\n"
                           "    name = os.fsencode(o.pop('file')).hex()\n"
                           "    print(name, json.dumps(o, sort_keys=True))\n");
    const Result py = testsupport::runProgram("/usr/bin/python3", {script, json}, dir.path());
    ASSERT_EQ(py.status, 0) << py.err;
    const auto hex = [](const std::string& text) {
        std::string out;
        char digits[3];
        for (unsigned char c : text) {
            snprintf(digits, sizeof digits, "%02x", c);
            out += digits;
        }
        return out;
    };
    const auto size = [](const std::string& path) {
        return std::to_string(testsupport::readFile(path).size());
    };
    const std::string pngFields =
        "{\"alpha\": true, \"bits_per_channel\": 8, \"channels\": 4, "
        "\"file_size\": " +
        size(png) +
        ", \"format\": \"PNG\", \"height\": 2, \"layers\": null, "
        "\"width\": 3}\n";
    EXPECT_EQ(
        py.out,
        hex(png) + " " + pngFields + hex(hdr) +
            " {\"alpha\": false, \"bits_per_channel\": 32, \"channels\": 3, "
            "\"file_size\": " +
            size(hdr) + ", \"format\": \"HDR\", \"height\": 1, \"layers\": null, \"width\": 2}\n" +
            hex(psd) +
            " {\"alpha\": true, \"bits_per_channel\": 8, \"channels\": 4, "
            "\"file_size\": " +
            size(psd) + ", \"format\": \"PSD\", \"height\": 2, \"layers\": 1, \"width\": 3}\n" +
            hex(odd) + " " + pngFields);
}

// A square of noise, slow to encode, saved as TGA.
std::string Noise(const testsupport::TempDir& dir, const std::string& name, unsigned side) {
    qrx_image_RGBAn8 image(side, side);
    std::mt19937 random(side);
    for (unsigned i = 0; i < side * side; ++i)
        image.pixels[i] = qrx_RGBAn8(random() & 255, random() & 255, random() & 255, 255);
    const std::string path = dir.file(name);
    EXPECT_EQ(QRX::qrx_tgatool().save(path, image), 0u);
    return path;
}

// The children of `pid`, as the kernel lists them.
std::vector<pid_t> ChildrenOf(pid_t pid) {
    std::ifstream list("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                       "/children");
    std::vector<pid_t> children;
    for (pid_t child; list >> child;)
        children.push_back(child);
    return children;
}

// A child of `pid` that holds a file of `folder` open other than `known`
// (its output being written), looked for during ten seconds; 0 when none.
pid_t WorkerWritingInto(pid_t pid, const std::string& folder,
                        const std::vector<std::string>& known) {
    for (int i = 0; i < 5000; ++i) {
        for (const pid_t child : ChildrenOf(pid)) {
            const std::string fds = "/proc/" + std::to_string(child) + "/fd";
            for (const auto& entry : QRX::qrx_path::parse(fds, false)) {
                char target[4096];
                const std::string link = fds + "/" + entry.name + entry.extension;
                const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
                if (n <= 0) continue;
                const std::string named(target, static_cast<size_t>(n));
                if (named.compare(0, folder.size() + 1, folder + "/") == 0 &&
                    std::find(known.begin(), known.end(), named) == known.end())
                    return child;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 0;
}

// Starts the command with standard output to /dev/null and standard error
// into `errors`; answers its pid once it runs `workers` workers, or -1.
pid_t StartWithWorkers(const std::vector<std::string>& args, const std::string& errors,
                       size_t workers) {
    std::vector<char*> argv = Argv(args);
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
        execv(kCommand, argv.data());
        _exit(127);
    }
    for (int i = 0; pid > 0 && i < 2000; ++i) {
        if (ChildrenOf(pid).size() >= workers) return pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (pid > 0) kill(pid, SIGKILL);
    return -1;
}

// The names in `folder` that a writer left: hidden or temporary ones.
std::vector<std::string> Leftovers(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : QRX::qrx_path::parse(folder, false)) {
        const std::string name = entry.name + entry.extension;
        if (name[0] == '.' || entry.extension == ".tmp") names.push_back(name);
    }
    return names;
}

size_t Outputs(const std::string& folder, const std::string& extension) {
    size_t count = 0;
    for (const auto& entry : QRX::qrx_path::parse(folder, false))
        count += entry.extension == extension ? 1 : 0;
    return count;
}

TEST_F(CommandFixture, AKilledWorkerFailsItsFileAndLeavesNoTemporaryFile) {
    const std::string a = Noise(dir, "a.tga", 1500), b = Noise(dir, "b.tga", 1500);
    const std::string errors = dir.file("errors.txt");
    const pid_t pid = StartWithWorkers({"convert", "-j", "2", "--to", "png", a, b}, errors, 2);
    ASSERT_GT(pid, 0);
    // Well into its job: the picture is read and its file being written.
    const pid_t worker = WorkerWritingInto(pid, dir.path(), {a, b, errors});
    ASSERT_GT(worker, 0) << "no worker was seen writing";
    ASSERT_EQ(kill(worker, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(testsupport::readFile(errors).find("the worker was stopped by signal 9"),
              std::string::npos)
        << testsupport::readFile(errors);
    EXPECT_EQ(Leftovers(dir.path()), std::vector<std::string>{});
    EXPECT_LE(Outputs(dir.path(), ".png"), 1u);
}

TEST_F(CommandFixture, KillingTheCommandStopsItsWorkers) {
    std::vector<std::string> args = {"convert", "-j", "2", "--to", "png"};
    for (const char* name : {"a.tga", "b.tga", "c.tga", "d.tga"})
        args.push_back(Noise(dir, name, 1500));
    const std::string folder = dir.path(), errors = dir.file("errors.txt");
    // This child takes in the orphaned workers, to see how they end.
    const int outcome = testsupport::exitStatusOf(testsupport::startChild([&] {
        alarm(60);
        if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) return 1;
        const pid_t pid = StartWithWorkers(args, errors, 2);
        if (pid < 0) return 2;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(pid, SIGKILL);
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return 3;
        const size_t written = Outputs(folder, ".png");
        // Every worker must end by the same signal, before writing anything more.
        pid_t worker;
        while ((worker = waitpid(-1, &status, 0)) > 0)
            if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) return 4;
        if (Outputs(folder, ".png") != written) return 5;
        return Leftovers(folder).empty() ? 0 : 6;
    }));
    EXPECT_EQ(outcome, 0);
}

}  // namespace

namespace {

// A zlib stream of `rows` rows of `rowBytes` zero bytes, each after `prefix`.
std::string DeflatedZeros(size_t rows, size_t rowBytes, const std::string& prefix = {}) {
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, Z_BEST_SPEED), Z_OK);
    std::string row = prefix + std::string(rowBytes, '\0');
    std::string out;
    std::vector<unsigned char> chunk(1 << 16);
    for (size_t y = 0; y < rows; ++y) {
        z.next_in = reinterpret_cast<Bytef*>(row.data());
        z.avail_in = static_cast<uInt>(row.size());
        const int flush = y + 1 == rows ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = chunk.data();
            z.avail_out = static_cast<uInt>(chunk.size());
            deflate(&z, flush);
            out.append(reinterpret_cast<char*>(chunk.data()), chunk.size() - z.avail_out);
        } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in > 0));
    }
    deflateEnd(&z);
    return out;
}

// A deflate TIFF of side x side grey pixels: one row per strip, every strip
// the same few bytes, so 40000 x 40000 (1.6 GB of grey) takes some 320 KB.
std::string TiffBomb(uint32_t side) {
    imagetest::Bytes tiff;
    const uint32_t ifd = 8, entries = 9;
    const uint32_t offsets = ifd + 2 + entries * 12 + 4;
    const uint32_t counts = offsets + side * 4;
    const uint32_t data = counts + side * 4;
    const std::string strip = DeflatedZeros(1, side);
    tiff.text("II").le16(42).le32(ifd).le16(entries);
    const auto entry = [&](unsigned tag, unsigned type, uint32_t count, uint32_t value) {
        tiff.le16(tag).le16(type).le32(count);
        if (type == 3 && count == 1)
            tiff.le16(value).le16(0);
        else
            tiff.le32(value);
    };
    entry(256, 4, 1, side);        // width
    entry(257, 4, 1, side);        // height
    entry(258, 3, 1, 8);           // bits per sample
    entry(259, 3, 1, 8);           // deflate
    entry(262, 3, 1, 1);           // black is zero
    entry(273, 4, side, offsets);  // strip offsets
    entry(277, 3, 1, 1);           // one sample per pixel
    entry(278, 4, 1, 1);           // one row per strip
    entry(279, 4, side, counts);   // strip byte counts
    tiff.le32(0);
    for (uint32_t i = 0; i < side; ++i)
        tiff.le32(data);
    for (uint32_t i = 0; i < side; ++i)
        tiff.le32(static_cast<uint32_t>(strip.size()));
    return tiff.text(strip).data;
}

// An RGBA PNG of side x side transparent pixels.
std::string PngBomb(uint32_t side) {
    const auto chunk = [](imagetest::Bytes& png, const char* type, const std::string& body) {
        png.be32(static_cast<uint32_t>(body.size()));
        const std::string typed = type + body;
        png.text(typed).be32(static_cast<uint32_t>(crc32(
            0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
    };
    imagetest::Bytes header;
    header.be32(side).be32(side).u8(8).u8(6).u8(0).u8(0).u8(0);
    imagetest::Bytes png;
    png.text("\x89PNG\r\n\x1a\n");
    chunk(png, "IHDR", header.data);
    chunk(png, "IDAT", DeflatedZeros(side, size_t{side} * 4, std::string(1, '\0')));
    chunk(png, "IEND", "");
    return png.data;
}

}  // namespace

TEST_F(CommandFixture, DecompressionBombsAreRefusedFromTheirHeadersInBoundedMemory) {
    struct Bomb {
        const char* name;
        std::string bytes;
    };
    const Bomb bombs[] = {
        {"deflate.tif", TiffBomb(40000)},
        {"rgba.png", PngBomb(10000)},
        {"runs.tga", imagetest::RunLengthGreyTga(65535, 2048)},
    };
    unsetenv(QRX::kMaxPixelsVariable);
    for (const Bomb& bomb : bombs) {
        const std::string path = dir.file(bomb.name);
        testsupport::writeFile(path, bomb.bytes);
        EXPECT_LT(bomb.bytes.size(), 2u << 20) << bomb.name;
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"decode", path, "-o", dir.file("out.rgba")},
              std::vector<std::string>{"convert", path, dir.file("out.png")}}) {
            // With at most 1 GiB of address space where the sanitizers, which
            // reserve far more, are not in the way.
#if defined(__SANITIZE_ADDRESS__)
            const std::string limit = "";
#else
            const std::string limit = "ulimit -v 1048576 && ";
#endif
            std::vector<std::string> args = {"-c", limit + "exec \"$0\" \"$@\"", kCommand};
            args.insert(args.end(), command.begin(), command.end());
            const Result r = testsupport::runProgram("/bin/sh", args, dir.path());
            EXPECT_EQ(r.status, 1) << bomb.name << ": " << r.err;
            for (const char* named :
                 {"over the limit of 50000000 pixels", "--max-pixels", "VXR_MAX_PIXELS"})
                EXPECT_NE(r.err.find(named), std::string::npos)
                    << bomb.name << " " << command[0] << ": " << r.err;
            EXPECT_FALSE(testsupport::exists(dir.file("out.png"))) << bomb.name;
        }
    }
    // Far below what any of them would decode to.
    EXPECT_LT(PeakKilobytes(), Megabytes(100, 300) * 1024) << "kilobytes";
}

TEST_F(CommandFixture, ThePixelLimitIsSetByTheOptionOverTheVariable) {
    const std::string path = Make("six.png");  // 3 x 2
    struct Case {
        const char* variable;  // null: unset
        std::vector<std::string> options;
        int status;
    };
    const Case cases[] = {
        {nullptr, {"--max-pixels", "5"}, 1},
        {nullptr, {"--max-pixels=6"}, 0},
        {"5", {}, 1},
        {"6", {}, 0},
        {"5", {"--max-pixels", "6"}, 0},
        {"6", {"--max-pixels", "5"}, 1},
        {nullptr, {"--max-pixels", "0"}, 2},
        {nullptr, {"--max-pixels", "lots"}, 2},
    };
    for (const Case& c : cases) {
        if (c.variable)
            setenv(QRX::kMaxPixelsVariable, c.variable, 1);
        else
            unsetenv(QRX::kMaxPixelsVariable);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"decode", path, "-o", dir.file("out.rgba")});
        const Result r = Run(args);
        EXPECT_EQ(r.status, c.status)
            << (c.variable ? c.variable : "-") << " " << c.options[0] << ": " << r.err;
        if (c.status == 1) {
            EXPECT_NE(r.err.find("over the limit of 5 pixels"), std::string::npos) << r.err;
        }
    }
    unsetenv(QRX::kMaxPixelsVariable);
}
