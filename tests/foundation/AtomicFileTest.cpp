// Writing a file so that it appears whole or not at all, with real links,
// FIFOs, devices and a full file system.
#include "foundation/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "OtherUser.h"
#include "SmallFilesystem.h"
#include "TestSupport.h"
#include "foundation/FileCopy.h"
#include "foundation/qrx_path.h"

using Korvel::AtomicFile;
using testsupport::TempDir;

namespace {

// The names in `folder`, "." and ".." left out.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

mode_t Mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(0, lstat(path.c_str(), &st)) << path;
    return st.st_mode;
}

// Reads everything from a FIFO on another thread until the writer closes it.
struct FifoReader {
    explicit FifoReader(const std::string& path) {
        fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        // Blocking reads from here on: the reader waits for the writer's data.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    void start() {
        thread = std::thread([this] {
            char buffer[4096];
            ssize_t n;
            // A FIFO answers end of file before any writer opened it: keep
            // reading until some data came and the writer closed.
            while ((n = read(fd, buffer, sizeof buffer)) != 0 || received.empty()) {
                if (n > 0) received.append(buffer, static_cast<size_t>(n));
                if (n == 0) std::this_thread::yield();
            }
        });
    }
    ~FifoReader() {
        if (thread.joinable()) thread.join();
        if (fd >= 0) close(fd);
    }
    int fd = -1;
    std::thread thread;
    std::string received;
};

// What a reader of `fifo` receives when `text` is written to `path`.
std::string WrittenThroughFifo(const std::string& fifo, const std::string& path,
                               const std::string& text) {
    FifoReader reader(fifo);
    reader.start();
    std::string error;
    EXPECT_TRUE(AtomicFile::WriteFile(path, text.data(), text.size(), &error)) << error;
    reader.thread.join();
    return reader.received;
}

TEST(AtomicFile, ReplacesARegularFileKeepingItsPermissionsAndLeavesNothingBehind) {
    TempDir dir;
    const std::string target = dir.file("secret.txt");
    testsupport::writeFile(target, "old content");
    ASSERT_EQ(0, chmod(target.c_str(), 0600));
    ASSERT_TRUE(AtomicFile::WriteFile(target, "new", 3));
    EXPECT_EQ("new", testsupport::readFile(target));
    EXPECT_EQ(0600u, Mode(target) & 07777);

    // A new file gets the usual permissions: 0666 less the umask.
    const mode_t mask = umask(022);
    ASSERT_TRUE(AtomicFile::WriteFile(dir.file("fresh.txt"), "", 0));
    umask(mask);
    EXPECT_EQ(0644u, Mode(dir.file("fresh.txt")) & 07777);
    EXPECT_EQ(2u, Names(dir.path()).size());
}

TEST(AtomicFile, ReplacesALinkInsteadOfWritingThroughIt) {
    TempDir dir;
    const std::string users = dir.file("users-file.txt");
    testsupport::writeFile(users, "precious");
    const std::string link = dir.file("out.png");
    ASSERT_EQ(0, symlink(users.c_str(), link.c_str()));
    // A dangling link is replaced too, and creates nothing where it points.
    const std::string dangling = dir.file("dangling.png");
    ASSERT_EQ(0, symlink(dir.file("elsewhere").c_str(), dangling.c_str()));

    ASSERT_TRUE(AtomicFile::WriteFile(link, "picture", 7));
    ASSERT_TRUE(AtomicFile::WriteFile(dangling, "picture", 7));
    EXPECT_EQ("precious", testsupport::readFile(users));
    EXPECT_TRUE(S_ISREG(Mode(link)));
    EXPECT_EQ("picture", testsupport::readFile(link));
    EXPECT_TRUE(S_ISREG(Mode(dangling)));
    EXPECT_FALSE(testsupport::exists(dir.file("elsewhere")));
}

TEST(AtomicFile, WritesSpecialFilesInPlaceAndNeverReplacesThem) {
    TempDir dir;
    // A FIFO with a reader receives the data and stays a FIFO.
    const std::string fifo = dir.file("pipe.raw");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    EXPECT_EQ("through the pipe", WrittenThroughFifo(fifo, fifo, "through the pipe"));
    EXPECT_TRUE(S_ISFIFO(Mode(fifo)));

    // Without a reader the open fails at once instead of waiting for one.
    std::string error;
    EXPECT_FALSE(AtomicFile::WriteFile(fifo, "x", 1, &error));
    EXPECT_NE(std::string::npos, error.find(fifo)) << error;
    EXPECT_TRUE(S_ISFIFO(Mode(fifo)));

    // A character device is written, not replaced by a regular file; one
    // that refuses the data says so.
    ASSERT_TRUE(AtomicFile::WriteFile("/dev/null", "discarded", 9));
    EXPECT_TRUE(S_ISCHR(Mode("/dev/null")));
    if (access("/dev/full", W_OK) == 0) {
        EXPECT_FALSE(AtomicFile::WriteFile("/dev/full", "refused", 7, &error));
        EXPECT_NE(std::string::npos, error.find("No space left on device")) << error;
        EXPECT_TRUE(S_ISCHR(Mode("/dev/full")));
    }
    EXPECT_EQ(1u, Names(dir.path()).size());
}

TEST(AtomicFile, StreamsWithSeeksAndDiscardsWhatIsNotCommitted) {
    TempDir dir;
    const std::string target = dir.file("doc.bin");
    testsupport::writeFile(target, "before");
    {
        AtomicFile out(target);
        ASSERT_TRUE(out.open());
        FILE* stream = out.stream();
        ASSERT_NE(nullptr, stream);
        EXPECT_EQ(4u, fwrite("....body", 1, 4, stream));
        EXPECT_EQ(4u, fwrite("body", 1, 4, stream));
        // Codecs patch lengths once known.
        ASSERT_EQ(0, fseek(stream, 0, SEEK_SET));
        EXPECT_EQ(4u, fwrite("head", 1, 4, stream));
        EXPECT_EQ("before", testsupport::readFile(target));
        EXPECT_TRUE(out.commit()) << out.error();
    }
    EXPECT_EQ("headbody", testsupport::readFile(target));
    {
        AtomicFile abandoned(target);
        ASSERT_TRUE(abandoned.open());
        ASSERT_TRUE(abandoned.write("half", 4));
    }
    EXPECT_EQ("headbody", testsupport::readFile(target));
    EXPECT_EQ(1u, Names(dir.path()).size());

    // A folder is not replaced; a missing folder gives a clear reason.
    std::string error;
    EXPECT_FALSE(AtomicFile::WriteFile(dir.path(), "x", 1, &error));
    EXPECT_FALSE(AtomicFile::WriteFile(dir.file("missing/file"), "x", 1, &error));
    EXPECT_NE(std::string::npos, error.find("No such file or directory")) << error;
}

TEST(AtomicFile, AFullDiskFailsWithItsReasonAndLeavesTheTargetUntouched) {
    testsupport::SmallFilesystem disk;
    if (!disk.mounted) GTEST_SKIP() << disk.reason;
    const std::string target = disk.file("kept.txt");
    testsupport::writeFile(target, "the previous version");
    disk.fill();

    const std::vector<char> big(256 * 1024, 'x');
    std::string error;
    EXPECT_FALSE(AtomicFile::WriteFile(target, big.data(), big.size(), &error));
    EXPECT_NE(std::string::npos, error.find("No space left on device")) << error;
    // Through the stream the failure shows at commit.
    AtomicFile out(target);
    if (out.open()) {
        ASSERT_NE(nullptr, out.stream());
        fwrite(big.data(), 1, big.size(), out.stream());
        EXPECT_FALSE(out.commit());
        EXPECT_EQ(ENOSPC, errno);
    }
    EXPECT_EQ("the previous version", testsupport::readFile(target));
    EXPECT_EQ(2u, Names(disk.folder.path()).size());  // the target and the filler
}

TEST(AtomicFile, ReadersAndCopiesRefuseFifosAndDevicesWithoutWaiting) {
    TempDir dir;
    const std::string fifo = dir.file("pipe.tga");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    const std::string zero = dir.file("zero.hdr");
    ASSERT_EQ(0, symlink("/dev/zero", zero.c_str()));
    testsupport::writeFile(dir.file("plain.txt"), "plain");
    const std::string link = dir.file("link.txt");
    ASSERT_EQ(0, symlink(dir.file("plain.txt").c_str(), link.c_str()));

    for (const std::string& special : {fifo, zero}) {
        EXPECT_EQ(nullptr, QRX::qrx_path(special).open(QRX::qrx_path::read)) << special;
        EXPECT_EQ(EINVAL, errno);
        EXPECT_FALSE(Korvel::CopyFileWithMetadata(special, dir.file("copy")));
    }
    // A link to a regular file is read as before.
    FILE* file = QRX::qrx_path(link).open(QRX::qrx_path::read);
    ASSERT_NE(nullptr, file);
    fclose(file);

    // A copy onto a link replaces the link, not the file it points to.
    testsupport::writeFile(dir.file("other.txt"), "other");
    ASSERT_TRUE(Korvel::CopyFileWithMetadata(dir.file("other.txt"), link));
    EXPECT_EQ("plain", testsupport::readFile(dir.file("plain.txt")));
    EXPECT_TRUE(S_ISREG(Mode(link)));
    EXPECT_FALSE(testsupport::exists(dir.file("copy")));
}

// Named temporary files (as on file systems without unnamed ones) while alive.
struct NamedTemporaryFiles {
    explicit NamedTemporaryFiles(bool named) { AtomicFile::SetUnnamedTemporaryFiles(!named); }
    ~NamedTemporaryFiles() { AtomicFile::SetUnnamedTemporaryFiles(true); }
};

TEST(AtomicFile, NobodyElseCanReadTheDataBeforeTheCommit) {
    const testsupport::OtherUser other;
    if (!other.available()) GTEST_SKIP() << other.reason;
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary file" : "unnamed temporary file");
        const NamedTemporaryFiles mode(named);
        TempDir dir;
        ASSERT_EQ(0, chmod(dir.path().c_str(), 0755));
        const std::string target = dir.file("secret.txt");
        testsupport::writeFile(target, "old");
        ASSERT_EQ(0, chmod(target.c_str(), 0600));

        const mode_t mask = umask(022);
        AtomicFile out(target);
        ASSERT_TRUE(out.open()) << out.error();
        ASSERT_TRUE(out.write("the new secret", 14));
        struct stat st {};
        ASSERT_EQ(0, fstat(out.fd(), &st));
        EXPECT_EQ(0u, st.st_mode & 077);
        EXPECT_EQ(named ? 2u : 1u, Names(dir.path()).size());
        // The neighbour tries every name in the folder and the descriptor's.
        const std::string folder = dir.path();
        const std::string descriptor =
            "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(out.fd());
        const int readable = other.run([&] {
            int opened = 0;
            std::vector<std::string> paths = {descriptor};
            for (const std::string& name : Names(folder))
                paths.push_back(folder + "/" + name);
            for (const std::string& path : paths) {
                const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                if (fd >= 0) ++opened, close(fd);
            }
            return opened;
        });
        EXPECT_EQ(0, readable);
        ASSERT_TRUE(out.commit()) << out.error();
        EXPECT_EQ("the new secret", testsupport::readFile(target));
        EXPECT_EQ(0600u, Mode(target) & 07777);
        // A new file still gets 0666 less the umask at the commit.
        ASSERT_TRUE(AtomicFile::WriteFile(dir.file("fresh.txt"), "x", 1));
        umask(mask);
        EXPECT_EQ(0644u, Mode(dir.file("fresh.txt")) & 07777);
        EXPECT_EQ(2u, Names(dir.path()).size());
    }
}

TEST(AtomicFile, AKilledWriterLeavesNothingBehindOrWhatItLeftCanBeRemoved) {
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary file" : "unnamed temporary file");
        const NamedTemporaryFiles mode(named);
        TempDir dir;
        const std::string target = dir.file("big.bin");
        testsupport::writeFile(target, "previous");
        // Names like the temporary ones, but not of this target or not ours.
        testsupport::writeFile(dir.file(".big.bin.other.tmp"), "kept");
        testsupport::writeFile(dir.file(".big.binx.0123456789ab.tmp"), "kept");
        const int status = testsupport::exitStatusOf(testsupport::startChild([&] {
            AtomicFile out(target);
            const std::vector<char> data(1 << 20, 'd');
            if (!out.open() || !out.write(data.data(), data.size())) return 1;
            raise(SIGKILL);
            return 2;
        }));
        EXPECT_EQ(100 + SIGKILL, status);
        EXPECT_EQ(named ? 4u : 3u, Names(dir.path()).size());
        EXPECT_EQ(named ? 1 : 0, AtomicFile::RemoveLeftovers(target));
        EXPECT_EQ(3u, Names(dir.path()).size());
        EXPECT_EQ("previous", testsupport::readFile(target));
    }
}

TEST(AtomicFile, WithoutReplacingAFileThatAppearedMeanwhileIsKept) {
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary file" : "unnamed temporary file");
        const NamedTemporaryFiles mode(named);
        TempDir dir;
        const std::string target = dir.file("big.jpg");
        AtomicFile out(target);
        out.setNoReplace(true);
        ASSERT_TRUE(out.open()) << out.error();
        ASSERT_TRUE(out.write("converted", 9));
        // The racer writes its file between the check and the commit.
        testsupport::writeFile(target, "RACER");
        EXPECT_FALSE(out.commit());
        EXPECT_EQ(EEXIST, errno);
        EXPECT_NE(std::string::npos, out.error().find("exists")) << out.error();
        EXPECT_EQ("RACER", testsupport::readFile(target));
        EXPECT_EQ(1u, Names(dir.path()).size());

        // A target that exists at the start is refused at once; a new one is made.
        EXPECT_FALSE(out.open());
        EXPECT_EQ(EEXIST, errno);
        const std::string fresh = dir.file("fresh.jpg");
        AtomicFile made(fresh);
        made.setNoReplace(true);
        ASSERT_TRUE(made.open() && made.write("new", 3) && made.commit()) << made.error();
        EXPECT_EQ("new", testsupport::readFile(fresh));
    }
    // Writers that take no such option honour the scope of their thread.
    TempDir dir;
    const std::string kept = dir.file("kept.txt");
    testsupport::writeFile(kept, "mine");
    {
        const AtomicFile::NoReplaceScope scope;
        EXPECT_FALSE(AtomicFile::WriteFile(kept, "theirs", 6));
        EXPECT_TRUE(AtomicFile::WriteFile(dir.file("new.txt"), "new", 3));
    }
    EXPECT_EQ("mine", testsupport::readFile(kept));
    EXPECT_TRUE(AtomicFile::WriteFile(kept, "replaced", 8));
    EXPECT_EQ("replaced", testsupport::readFile(kept));
}

TEST(AtomicFile, LinksToSpecialFilesAndToOurOwnOutputAreWrittenInPlace) {
    TempDir dir;
    // A link to a FIFO with a reader: the reader gets the data, both stay.
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    const std::string toFifo = dir.file("out.raw");
    ASSERT_EQ(0, symlink(fifo.c_str(), toFifo.c_str()));
    EXPECT_EQ("through the link", WrittenThroughFifo(fifo, toFifo, "through the link"));
    EXPECT_TRUE(S_ISLNK(Mode(toFifo)));
    EXPECT_TRUE(S_ISFIFO(Mode(fifo)));
    const std::string toNull = dir.file("null.raw");
    ASSERT_EQ(0, symlink("/dev/null", toNull.c_str()));
    EXPECT_TRUE(AtomicFile::WriteFile(toNull, "gone", 4));
    EXPECT_TRUE(S_ISLNK(Mode(toNull)));

    // "/dev/stdout" names our standard output, here a regular file: the data
    // go there, and the link stays.
    for (const char* name : {"/dev/stdout", "/dev/fd/1"}) {
        testsupport::CaptureStdout captured;
        std::string error;
        EXPECT_TRUE(AtomicFile::WriteFile(name, "pixels", 6, &error)) << error;
        EXPECT_EQ("pixels", captured.text()) << name;
        EXPECT_TRUE(S_ISLNK(Mode(name))) << name;
    }
    EXPECT_EQ(3u, Names(dir.path()).size());

    // A link that another user left in the folder is replaced, not followed
    // to the device it names.
    if (const testsupport::OtherUser other; other.available()) {
        const std::string planted = dir.file("planted.raw");
        ASSERT_EQ(0, symlink("/dev/null", planted.c_str()));
        ASSERT_EQ(0, lchown(planted.c_str(), other.uid, other.gid));
        EXPECT_TRUE(AtomicFile::WriteFile(planted, "mine", 4));
        EXPECT_TRUE(S_ISREG(Mode(planted)));
        EXPECT_EQ("mine", testsupport::readFile(planted));
        EXPECT_TRUE(S_ISCHR(Mode("/dev/null")));
    }
}

}  // namespace
