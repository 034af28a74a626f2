// Copying the end of a file into a new one: whole when small, cut at a line
// start with a note when large, and never through a link, over an existing
// file or from a special file.
#include "foundation/TailCopy.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "TestSupport.h"

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

TEST(TailCopy, SmallFileIsCopiedWholeWithItsPermissions) {
    TempDir dir;
    writeFile(dir.file("log"), "one\ntwo\n");
    ASSERT_EQ(chmod(dir.file("log").c_str(), 0640), 0);
    ASSERT_TRUE(Korvel::CopyFileTail(dir.file("log"), dir.file("copy"), 8));
    EXPECT_EQ(readFile(dir.file("copy")), "one\ntwo\n");
    struct stat st;
    ASSERT_EQ(stat(dir.file("copy").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(TailCopy, LongFileKeepsItsLastWholeLinesUnderANote) {
    TempDir dir;
    writeFile(dir.file("log"), "first line\nsecond line\nthird\n");
    ASSERT_TRUE(Korvel::CopyFileTail(dir.file("log"), dir.file("copy"), 15));
    // The last 15 bytes start inside "second line"; the copy starts at "third".
    EXPECT_EQ(readFile(dir.file("copy")),
              "[Cut: the first 23 bytes of this 29-byte file were left out; the last 6 "
              "follow.]\nthird\n");
}

TEST(TailCopy, RefusesUnsafeSourcesAndTargets) {
    TempDir dir;
    writeFile(dir.file("log"), "log text\n");
    writeFile(dir.file("existing"), "mine");
    writeFile(dir.file("victim"), "mine too");
    ASSERT_EQ(symlink(dir.file("victim").c_str(), dir.file("link").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    const struct {
        const char* what;
        std::string from, to;
        int error;
    } cases[] = {
        {"a FIFO source (no blocking)", dir.file("fifo"), dir.file("out1"), EINVAL},
        {"a folder source", dir.path(), dir.file("out2"), EINVAL},
        {"a missing source", dir.file("none"), dir.file("out3"), ENOENT},
        {"an existing target", dir.file("log"), dir.file("existing"), EEXIST},
        {"a link as target", dir.file("log"), dir.file("link"), EEXIST},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        errno = 0;
        EXPECT_FALSE(Korvel::CopyFileTail(c.from, c.to, 1 << 20));
        EXPECT_EQ(errno, c.error);
    }
    EXPECT_EQ(readFile(dir.file("existing")), "mine");
    EXPECT_EQ(readFile(dir.file("victim")), "mine too");
    EXPECT_FALSE(testsupport::exists(dir.file("out1")));
    EXPECT_FALSE(testsupport::exists(dir.file("out2")));
}
