// The codecs and the vexlor-image command with links, FIFOs, devices, a full
// disk and borrowed pixels: nothing of the user's is lost, followed or
// overwritten, and nothing waits for ever.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "ImageTestSupport.h"
#include "SmallFilesystem.h"
#include "TestSupport.h"
#include "foundation/qrx_path.h"
#include "image/freeimage/ImageCache.h"
#include "image/freeimage/ImageTool.h"
#include "image/hdr/qrx_hdrtool.h"
#include "image/psd/qrx_psd.h"
#include "image/psd/qrx_psdtool.h"
#include "image/tga/qrx_tgatool.h"

using QRX::qrx_image_RGBAn8;
using QRX::qrx_RGBAn8;

namespace {

// May be null; every test that runs the command checks this first and skips when it is null.
constexpr const char* kCommand = imagetest::kVexlorImageCommand;

// lstat reports a symbolic link itself rather than its target, so callers can tell whether a link
// stayed a link or was replaced by a regular file. If lstat fails, the test fails and the zeroed
// mode is returned.
mode_t Mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(0, lstat(path.c_str(), &st)) << path;
    return st.st_mode;
}

// The full-disk tests compare this count with the number of files they created, so a temporary
// file left behind by a failed save shows up as one entry too many.
size_t Entries(const std::string& folder) {
    return QRX::qrx_path::parse(folder, false).size();
}

struct SafetyFixture : ::testing::Test {
    testsupport::TempDir dir;

    // A 4 x 3 pattern saved as TGA, PSD, HDR or through FreeImage.
    std::string Make(const std::string& name) {
        // The extension picks the writer, so the returned path is a readable 4 x 3 picture in that
        // format. Any extension other than tga, hdr and psd goes through ImageTool.
        const std::string path = dir.file(name);
        qrx_image_RGBAn8 image(4, 3);
        imagetest::FillPattern(image);
        const QRX::qrx_path file(path);
        if (file.use_extension(".tga")) {
            EXPECT_EQ(QRX::qrx_tgatool().save(path, image), 0u);
        } else if (file.use_extension(".hdr")) {
            QRX::qrx_image_hdr hdr(4, 3);
            // The HDR image has its own pixel type, so the 12 pattern pixels of the 4 x 3 image
            // are copied across.
            std::copy(image.pixels, image.pixels + 12, hdr.pixels);
            EXPECT_EQ(QRX::qrx_hdrtool().save(path, hdr), 0u);
        } else if (file.use_extension(".psd")) {
            // A PSD is built from a TGA layer made by a recursive call and named after the PSD
            // plus '.layer.tga', so the folder also gets that file.
            const std::string layer = Make(name + ".layer.tga");
            QRX::qrx_psd::writer writer;
            EXPECT_TRUE(writer.add(layer, QRX::qrx_psd::BLEND_NORMAL, 255));
            EXPECT_TRUE(writer.write(path));
        } else {
            EXPECT_EQ(Korvel::ImageTool().save(path, image), 0u);
        }
        return path;
    }

    testsupport::ProgramResult Run(const std::vector<std::string>& args) {
        // The tests check the status, out and err of the returned result.
        return testsupport::runProgram(kCommand, args, dir.path());
    }
};

// Each loader with the code it answers for a file it cannot open.
struct Loader {
    const char* extension;
    // The code expected for a FIFO or device: QRX_IMAGE_CANNOT_OPEN from the TGA, PSD and HDR
    // loaders, and QRX_IMAGE_CORRUPTED from the PNG path through ImageTool.
    unsigned refused;
    unsigned (*load)(const std::string& path, qrx_image_RGBAn8& image);
};

const Loader kLoaders[] = {
    {".tga", QRX::QRX_IMAGE_CANNOT_OPEN,
     [](const std::string& p, qrx_image_RGBAn8& i) { return QRX::qrx_tgatool().load(p, i); }},
    {".psd", QRX::QRX_IMAGE_CANNOT_OPEN,
     [](const std::string& p, qrx_image_RGBAn8& i) { return QRX::qrx_psdtool().load(p, i); }},
    {".hdr", QRX::QRX_IMAGE_CANNOT_OPEN,
     [](const std::string& p, qrx_image_RGBAn8&) {
         // The HDR loader fills its own image type, so the image passed in is left untouched and
         // its pixels stay null for the check below.
         QRX::qrx_image_hdr hdr;
         return QRX::qrx_hdrtool().load(p, hdr);
     }},
    {".png", QRX::QRX_IMAGE_CORRUPTED,
     [](const std::string& p, qrx_image_RGBAn8& i) {
         return Korvel::ImageTool().load_nocache(p, i, false);
     }},
};

TEST_F(SafetyFixture, LoadersRefuseFifosAndEndlessDevicesWithTheirOpenCode) {
    for (const Loader& loader : kLoaders) {
        // Each loader gets a FIFO with no writer plus links to /dev/zero and /dev/urandom. Reading
        // the FIFO would block and the devices never end, so only a refusal by file type lets the
        // loop finish.
        const std::string fifo = dir.file(std::string("pipe") + loader.extension);
        ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
        const std::string zero = dir.file(std::string("zero") + loader.extension);
        ASSERT_EQ(0, symlink("/dev/zero", zero.c_str()));
        const std::string noise = dir.file(std::string("noise") + loader.extension);
        ASSERT_EQ(0, symlink("/dev/urandom", noise.c_str()));
        for (const std::string& path : {fifo, zero, noise}) {
            qrx_image_RGBAn8 image;
            EXPECT_EQ(loader.load(path, image), loader.refused) << path;
            // A refusal must leave the image with no pixels at all.
            EXPECT_EQ(image.pixels, nullptr) << path;
        }
        // A link to a regular picture is still read.
        const std::string real = Make(std::string("real") + loader.extension);
        const std::string link = dir.file(std::string("link") + loader.extension);
        ASSERT_EQ(0, symlink(real.c_str(), link.c_str()));
        qrx_image_RGBAn8 image;
        EXPECT_EQ(loader.load(link, image), 0u) << link;
    }
}

TEST_F(SafetyFixture, HdrHeaderIsReadOnlyUpToItsBound) {
    const struct {
        const char* name;
        std::string body;
    } cases[] = {
        {"zeros.hdr", std::string(1 << 20, '\0')},
        {"one-long-line.hdr", std::string(1 << 20, 'A')},
        {"many-lines.hdr", std::string(1 << 20, '\n')},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file(c.name);
        testsupport::writeFile(path, "#?RADIANCE\n" + c.body + "-Y 1 +X 1\nabcd");
        QRX::qrx_image_hdr image;
        EXPECT_EQ(QRX::qrx_hdrtool().load(path, image), QRX::QRX_IMAGE_CANNOT_OPEN) << c.name;
    }
    // A header with comments well within the bound is read.
    const std::string comments = dir.file("comments.hdr");
    // 100 comment lines of 17 bytes make a 1700-byte header, far under a megabyte; the extra
    // newline ends it before the resolution line.
    std::string text = "#?RADIANCE\n";
    for (int i = 0; i < 100; ++i)
        text += "# a comment line\n";
    testsupport::writeFile(comments, text + "\n-Y 1 +X 1\nabcd");
    QRX::qrx_image_hdr image;
    EXPECT_EQ(QRX::qrx_hdrtool().load(comments, image), QRX::QRX_IMAGE_OK);
}

TEST_F(SafetyFixture, LoadersNeverOverwriteBorrowedPixels) {
    for (const Loader& loader : kLoaders) {
        const std::string path = Make(std::string("picture") + loader.extension);
        // Pixels shared with someone else, as cached pictures are.
        std::vector<qrx_RGBAn8> borrowed(12, qrx_RGBAn8(1, 2, 3, 4));
        const std::vector<qrx_RGBAn8> before = borrowed;
        // The HDR loader needs its own image type, so this row is called directly rather than
        // through the table.
        if (std::string(loader.extension) == ".hdr") {
            QRX::qrx_image_hdr image(4, 3, borrowed.data(), false);
            EXPECT_EQ(QRX::qrx_hdrtool().load(path, image), 0u);
            EXPECT_NE(image.pixels, borrowed.data());
            EXPECT_TRUE(image.owns_pixels);
        } else {
            qrx_image_RGBAn8 image(4, 3, borrowed.data(), false);
            EXPECT_EQ(loader.load(path, image), 0u) << loader.extension;
            EXPECT_NE(image.pixels, borrowed.data()) << loader.extension;
            EXPECT_TRUE(image.owns_pixels) << loader.extension;
        }
        EXPECT_EQ(borrowed, before) << loader.extension;
    }
}

TEST_F(SafetyFixture, LoadingOverACachedPictureLeavesTheCacheAsItWas) {
    const std::string first = Make("first.tga");
    const std::string second = dir.file("second.tga");
    qrx_image_RGBAn8 other(4, 3);
    // Same 4 x 3 size but a different pattern, so writing this picture into the cached storage
    // would change what a later cached load returns.
    imagetest::FillPattern(other, 9);
    ASSERT_EQ(QRX::qrx_tgatool().save(second, other), 0u);

    // Emptying the cache first makes both loads of first share one fresh entry; clear_cache
    // answers 0 here and again at the end.
    ASSERT_EQ(Korvel::ImageTool::clear_cache(), 0u);
    const Korvel::ImageTool tool;
    qrx_image_RGBAn8 cached;
    ASSERT_EQ(tool.load(first, cached, false), 0u);
    const std::vector<qrx_RGBAn8> picture = imagetest::Pixels(cached);
    qrx_image_RGBAn8 shared;
    ASSERT_EQ(tool.load(first, shared, false), 0u);
    // The same size, another picture, into the image that shares the cache.
    ASSERT_EQ(QRX::qrx_tgatool().load(second, shared), 0u);
    qrx_image_RGBAn8 again;
    ASSERT_EQ(tool.load(first, again, false), 0u);
    // The cache must still give the first picture even though the image sharing it now holds the
    // second.
    EXPECT_EQ(imagetest::Pixels(again), picture);
    EXPECT_EQ(imagetest::Pixels(shared), imagetest::Pixels(other));
    EXPECT_EQ(Korvel::ImageTool::clear_cache(), 0u);
}

TEST_F(SafetyFixture, EverySaverLeavesTheTargetUntouchedOnAFullDisk) {
    if (!kCommand) GTEST_SKIP() << "vexlor-image is not built";
    testsupport::SmallFilesystem disk;
    // When the small filesystem cannot be mounted, the test is skipped with the reason it gives.
    if (!disk.mounted) GTEST_SKIP() << disk.reason;
    // Large enough that no format fits in what is left of the small disk.
    const std::string source = dir.file("big.tga");
    // 256 x 256 pixels at four bytes each is 262144 bytes of pixel data.
    qrx_image_RGBAn8 image(256, 256);
    imagetest::FillPattern(image);
    ASSERT_EQ(QRX::qrx_tgatool().save(source, image), 0u);

    const char* const outputs[] = {"out.png", "out.tif", "out.tiff", "out.tga",
                                   "out.hdr", "out.bmp", "out.jpg"};
    // Each target already exists with the text 'previous' before the disk is filled, so a failed
    // save that truncated or replaced it would show.
    for (const char* name : outputs)
        testsupport::writeFile(disk.file(name), "previous");
    disk.fill();
    for (const char* name : outputs) {
        const testsupport::ProgramResult r = Run({"convert", source, disk.file(name)});
        // Status 1 is the command's failure, and the old content must survive it.
        EXPECT_EQ(r.status, 1) << name << ": " << r.err;
        EXPECT_EQ(testsupport::readFile(disk.file(name)), "previous") << name;
    }
    // The decoded pixels too.
    const testsupport::ProgramResult r = Run({"decode", source, "-o", disk.file("out.tga")});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    EXPECT_EQ(testsupport::readFile(disk.file("out.tga")), "previous");
    // No temporary file is left: the outputs and the filler only.
    EXPECT_EQ(Entries(disk.folder.path()), std::size(outputs) + 1);
}

TEST_F(SafetyFixture, DecodeRefusesToWriteOverItsInput) {
    if (!kCommand) GTEST_SKIP() << "vexlor-image is not built";
    const std::string png = Make("pic.png");
    const std::string original = testsupport::readFile(png);
    const std::string link = dir.file("link.raw");
    ASSERT_EQ(0, symlink(png.c_str(), link.c_str()));
    const std::string hard = dir.file("hard.raw");
    ASSERT_EQ(0, ::link(png.c_str(), hard.c_str()));
    // The output is named as the input itself, a symbolic link to it, a hard link to it and a path
    // through '/./'. All four reach the same file, so the check must compare the files reached,
    // not the strings, and refuse before writing.
    for (const std::string& out : {png, link, hard, dir.path() + "/./pic.png"}) {
        const testsupport::ProgramResult r = Run({"decode", png, "-o", out});
        EXPECT_EQ(r.status, 1) << out;
        EXPECT_NE(r.err.find("the input and the output are the same file"), std::string::npos)
            << r.err;
        EXPECT_EQ(testsupport::readFile(png), original) << out;
    }
    // Refusing also leaves the symbolic link as it was.
    EXPECT_TRUE(S_ISLNK(Mode(link)));
}

TEST_F(SafetyFixture, CommandWritesSpecialFilesInPlaceAndReplacesLinks) {
    if (!kCommand) GTEST_SKIP() << "vexlor-image is not built";
    const std::string tga = Make("in.tga");
    const std::string raw(4 * 3 * 4, '\0');

    // A FIFO with a reader gets the pixels and stays a FIFO.
    const std::string fifo = dir.file("pixels.fifo");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    std::string received;
    // O_NONBLOCK lets this open return although no writer exists yet; blocking is then restored so
    // the reader thread waits for data.
    const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::thread reader([&] {
        char buffer[256];
        ssize_t n;
        // read gives 0 while no writer is connected, so the loop keeps going until data has
        // arrived and ends at the first 0 after that, when the command closes its end.
        while ((n = read(fd, buffer, sizeof buffer)) != 0 || received.empty()) {
            if (n > 0) received.append(buffer, static_cast<size_t>(n));
            if (n == 0) std::this_thread::yield();
        }
    });
    testsupport::ProgramResult r = Run({"decode", tga, "-o", fifo});
    reader.join();
    close(fd);
    EXPECT_EQ(r.status, 0) << r.err;
    // 4 x 3 pixels at four bytes each is the 48 raw bytes expected.
    EXPECT_EQ(received.size(), raw.size());
    EXPECT_TRUE(S_ISFIFO(Mode(fifo)));

    // Without a reader the command fails at once.
    r = Run({"decode", tga, "-o", fifo});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(S_ISFIFO(Mode(fifo)));

    // A character device stays one.
    r = Run({"decode", tga, "-o", "/dev/null"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(S_ISCHR(Mode("/dev/null")));
    // The convert run's status is not checked here; only that /dev/null is still a character
    // device.
    r = Run({"convert", tga, "/dev/null"});
    EXPECT_TRUE(S_ISCHR(Mode("/dev/null")));

    // A link is replaced; the file it pointed to is left alone. A private
    // target stays private.
    const std::string users = dir.file("users.txt");
    testsupport::writeFile(users, "keep me");
    // The .raw name goes through decode and the image names through convert. Each link points at
    // users.txt and must end as a regular file, while users.txt still reads 'keep me'.
    for (const char* name : {"link.raw", "link.png", "link.tga", "link.hdr"}) {
        const std::string link = dir.file(name);
        ASSERT_EQ(0, symlink(users.c_str(), link.c_str()));
        const bool decode = QRX::qrx_path(link).use_extension(".raw");
        r = decode ? Run({"decode", tga, "-o", link}) : Run({"convert", tga, link});
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_TRUE(S_ISREG(Mode(link))) << name;
    }
    EXPECT_EQ(testsupport::readFile(users), "keep me");
    const std::string secret = dir.file("secret.png");
    testsupport::writeFile(secret, "old");
    // The existing target is made 0600 so the test can check that the file written in its place
    // keeps those permission bits.
    ASSERT_EQ(0, chmod(secret.c_str(), 0600));
    r = Run({"convert", tga, secret});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Mode(secret) & 07777, 0600u);
}

TEST_F(SafetyFixture, DecodeToDevStdoutWritesToTheOutputAndLeavesTheLink) {
    if (!kCommand) GTEST_SKIP() << "vexlor-image is not built";
    const std::string tga = Make("in.tga");
    // Standard output a regular file, then a pipe: the pixels arrive there
    // and "/dev/stdout" stays the link it was.
    std::string expected;
    // '-' and '/dev/stdout' must give the same 48 bytes on standard output. The first run's output
    // becomes the reference for the second run and for the pipe below.
    for (const char* output : {"-", "/dev/stdout"}) {
        const testsupport::ProgramResult r = Run({"decode", tga, "-o", output});
        EXPECT_EQ(r.status, 0) << output << ": " << r.err;
        EXPECT_EQ(r.out.size(), 4u * 3 * 4) << output;
        if (expected.empty()) expected = r.out;
        EXPECT_EQ(r.out, expected) << output;
        EXPECT_TRUE(S_ISLNK(Mode("/dev/stdout"))) << output;
    }
    FILE* pipe =
        popen((std::string(kCommand) + " decode '" + tga + "' -o /dev/stdout").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string piped;
    char buffer[256];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        piped.append(buffer, n);
    // pclose gives the command's wait status, so 0 means it exited normally with status 0.
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(piped, expected);
    EXPECT_TRUE(S_ISLNK(Mode("/dev/stdout")));
}

TEST_F(SafetyFixture, MediaCommandsReplaceLinksAndKeepTargetsOnAFullDisk) {
    if (!kCommand) GTEST_SKIP() << "vexlor-image is not built";
    const std::string tga = Make("in.tga");
    const std::string users = dir.file("users.txt");
    testsupport::writeFile(users, "keep me");
    for (const char* name : {"link.png", "link.tif", "link.psd"}) {
        const std::string link = dir.file(name);
        ASSERT_EQ(0, symlink(users.c_str(), link.c_str()));
        // Preview writes a 4 x 4 picture to each link name and must replace the link with a
        // regular file instead of writing through it.
        const testsupport::ProgramResult r = Run({"preview", tga, link, "--size", "4x4"});
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_TRUE(S_ISREG(Mode(link))) << name;
    }
    EXPECT_EQ(testsupport::readFile(users), "keep me");

    testsupport::SmallFilesystem disk;
    if (!disk.mounted) GTEST_SKIP() << disk.reason;
    // The full-disk check repeats the convert test for preview outputs, PSD included; the entry
    // count again allows only the outputs and the one filler file.
    const char* const outputs[] = {"out.png", "out.tif", "out.jpg", "out.bmp", "out.psd"};
    for (const char* name : outputs)
        testsupport::writeFile(disk.file(name), "previous");
    disk.fill();
    for (const char* name : outputs) {
        const testsupport::ProgramResult r =
            Run({"preview", tga, disk.file(name), "--size", "4x4"});
        EXPECT_EQ(r.status, 1) << name << ": " << r.err;
        EXPECT_EQ(testsupport::readFile(disk.file(name)), "previous") << name;
    }
    EXPECT_EQ(Entries(disk.folder.path()), std::size(outputs) + 1);
}

TEST_F(SafetyFixture, InfoRefusesDevicesAndFifosWithoutWaiting) {
    if (!kCommand) GTEST_SKIP() << "vexlor-image is not built";
    const std::string zero = dir.file("z.hdr");
    ASSERT_EQ(0, symlink("/dev/zero", zero.c_str()));
    const std::string noise = dir.file("u.hdr");
    ASSERT_EQ(0, symlink("/dev/urandom", noise.c_str()));
    const std::string fifo = dir.file("f.png");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    // Both device links and the writerless FIFO must be refused at once with 'not a regular file'
    // and status 1; reading any of them would block or never end.
    for (const std::string& path : {zero, noise, fifo}) {
        const testsupport::ProgramResult r = Run({"info", path});
        EXPECT_EQ(r.status, 1) << path;
        EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
    }
}

}  // namespace
