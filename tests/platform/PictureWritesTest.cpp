// The platform's picture writers (the PNG snapshot of a window, the image
// destination of every format) with a link at the target, a FIFO and
// /dev/null: a link is replaced, never written through; a special file is
// written in place and stays what it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>

#include "TestSupport.h"
#include "UiToolkit.h"
#include "image/XCExtensionTool.h"
#include "image/freeimage/ImageTool.h"
#include "platform/media/Bitmap.h"
#include "platform/media/MCProxyImageReaderWriter.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ScreenCapture.h"

using Korvel::XCExtensionTool;

namespace {

mode_t Mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(0, lstat(path.c_str(), &st)) << path;
    return st.st_mode;
}

platform::PixelImage Picture() {
    platform::PixelImage image;
    image.width = 3;
    image.height = 2;
    image.pixels.assign(6, platform::PixelImage::Pixel{10, 200, 30, 255});
    return image;
}

TEST(PictureWrites, ASnapshotReplacesALinkInsteadOfWritingThroughIt) {
    ensureOffscreenToolkit();
    testsupport::TempDir dir;
    const std::string users = dir.file("users-file.txt");
    testsupport::writeFile(users, "the user's own file");
    const std::string picture = dir.file("log.png");
    ASSERT_EQ(0, symlink(users.c_str(), picture.c_str()));

    ASSERT_TRUE(platform::writePNG(Picture(), picture));
    EXPECT_EQ(testsupport::readFile(users), "the user's own file");
    EXPECT_TRUE(S_ISREG(Mode(picture)));
    QRX::qrx_image_RGBAn8 back;
    ASSERT_EQ(Korvel::ImageTool().load_nocache(picture, back, false), 0u);
    EXPECT_EQ(back.width, 3u);
    EXPECT_EQ(back.at(1, 1), QRX::qrx_RGBAn8(10, 200, 30, 255));
}

TEST(PictureWrites, EveryDestinationFormatReplacesLinksAndWritesSpecialFilesInPlace) {
    ensureOffscreenToolkit();
    testsupport::TempDir dir;
    const std::string users = dir.file("users-file.txt");
    testsupport::writeFile(users, "the user's own file");
    QRX::qrx_image_RGBAn8 image(4, 4);
    for (unsigned i = 0; i < 16; ++i)
        image.pixels[i] = QRX::qrx_RGBAn8(20, 40, 60, 255);
    MCProxyImageReaderWriter rw;
    const struct {
        const char* name;
        XCExtensionTool::EFileType type;
    } formats[] = {
        {"a.png", XCExtensionTool::eFileTypePNG},       {"a.jpg", XCExtensionTool::eFileTypeJPEG},
        {"a.bmp", XCExtensionTool::eFileTypeBMP},       {"a.tif", XCExtensionTool::eFileTypeTIFF},
        {"a.gif", XCExtensionTool::eFileTypeGIF},       {"a.tga", XCExtensionTool::eFileTypeTGA},
        {"a.psd", XCExtensionTool::eFileTypePhotoshop},
    };
    for (const auto& f : formats) {
        const std::string link = dir.file(f.name);
        ASSERT_EQ(0, symlink(users.c_str(), link.c_str()));
        EXPECT_TRUE(rw.SaveImageToFile(image, link.c_str(), f.type)) << f.name;
        EXPECT_TRUE(S_ISREG(Mode(link))) << f.name;
        EXPECT_GT(testsupport::readFile(link).size(), 0u) << f.name;
    }
    EXPECT_EQ(testsupport::readFile(users), "the user's own file");

    // A FIFO with a reader receives the PNG file and stays a FIFO.
    const std::string fifo = dir.file("pipe.png");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::string received;
    std::thread reader([&] {
        char buffer[4096];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof buffer)) != 0 || received.empty()) {
            if (n > 0) received.append(buffer, static_cast<size_t>(n));
            if (n == 0) std::this_thread::yield();
        }
    });
    EXPECT_TRUE(rw.SaveImageToFile(image, fifo.c_str(), XCExtensionTool::eFileTypePNG));
    reader.join();
    close(fd);
    EXPECT_EQ(received.substr(1, 3), "PNG");
    EXPECT_TRUE(S_ISFIFO(Mode(fifo)));

    EXPECT_TRUE(rw.SaveImageToFile(image, "/dev/null", XCExtensionTool::eFileTypePNG));
    EXPECT_TRUE(S_ISCHR(Mode("/dev/null")));
}

TEST(PictureWrites, ReadersRefuseFifosAndDevicesWithoutWaiting) {
    ensureOffscreenToolkit();
    testsupport::TempDir dir;
    const std::string fifo = dir.file("pipe.png");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    const std::string zero = dir.file("zero.tif");
    ASSERT_EQ(0, symlink("/dev/zero", zero.c_str()));
    MCProxyImageReaderWriter rw;
    for (const std::string& path : {fifo, zero}) {
        OpenGL::Image::Bitmap bitmap;
        EXPECT_FALSE(bitmap.LoadBitmap(path)) << path;
        std::unique_ptr<QRX::qrx_image_RGBAn8> image(rw.LoadImageFromFilePath(path.c_str(), false));
        EXPECT_TRUE(!image || !image->pixels) << path;
    }
}

}  // namespace
