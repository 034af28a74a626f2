// Folders another user can reach, and the log file that must not be aimed at
// another file through them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "OtherUser.h"
#include "TestSupport.h"
#include "foundation/PrivateFolder.h"
#include "foundation/XCReporter.h"

using namespace Korvel;
using testsupport::OtherUser;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

TEST(PrivateFolder, TellsFoldersOthersCanReachFromTheUsersOwn) {
    OtherUser other;
    if (!other.available()) GTEST_SKIP() << other.reason;
    struct Case {
        const char* name;
        mode_t mode;
        bool otherOwnsFolder;
        bool otherOwnsParent;
        bool otherGroup;
        const char* problem;  // empty: private
    };
    const Case cases[] = {
        {"owner only", 0700, false, false, false, ""},
        {"readable by all", 0755, false, false, false, ""},
        {"writable by all", 0777, false, false, false, "can be written by other users"},
        {"sticky, writable by all", 01777, false, false, false, "can be written by other users"},
        {"writable by another's group", 0775, false, false, true, "can be written by other"},
        {"owned by another user", 0700, true, false, false, "belongs to another user"},
        {"inside another user's folder", 0700, false, true, false, "belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;  // in the sticky system folder: that alone is no problem
        const std::string parent = dir.file("parent");
        const std::string folder = parent + "/folder";
        ASSERT_EQ(mkdir(parent.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
        if (c.otherOwnsFolder) {
            ASSERT_EQ(chown(folder.c_str(), other.uid, other.gid), 0);
        }
        if (c.otherOwnsParent) {
            ASSERT_EQ(chown(parent.c_str(), other.uid, other.gid), 0);
        }
        if (c.otherGroup) {
            ASSERT_EQ(chown(folder.c_str(), geteuid(), other.gid), 0);
        }
        std::string why;
        const bool isPrivate = IsPrivateFolder(folder, &why);
        EXPECT_EQ(isPrivate, *c.problem == '\0') << why;
        if (*c.problem) {
            EXPECT_NE(why.find(c.problem), std::string::npos) << why;
        }
        // Through a link, the folder linked to is judged.
        const std::string link = dir.file("link");
        ASSERT_EQ(symlink(folder.c_str(), link.c_str()), 0);
        EXPECT_EQ(IsPrivateFolder(link, nullptr), isPrivate);
    }
}

// Another user who can write the log's folder puts links there: the log
// appends to none of them, creates nothing at a missing target, and writes
// no file that user owns.
TEST(PrivateFolder, TheLogFollowsNoLinkAndWritesNoFileOfAnotherUser) {
    OtherUser other;
    if (!other.available()) GTEST_SKIP() << other.reason;
    TempDir dir;
    chmod(dir.path().c_str(), 0711);  // the other user reaches its own folder inside
    const std::string shared = dir.file("shared");
    ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
    ASSERT_EQ(chown(shared.c_str(), other.uid, other.gid), 0);
    const std::string victim = dir.file("victim.txt");
    writeFile(victim, "root's own text\n");
    chmod(victim.c_str(), 0600);
    const std::string log = shared + "/SampleRenderLog.txt";
    XCFileReporter reporter(log.c_str());

    const std::string missing = dir.file("made-by-the-log.txt");
    const std::string theirs = shared + "/theirs.txt";
    ASSERT_EQ(other.run([&] {
        writeFile(theirs, "");
        return symlink(victim.c_str(), log.c_str()) == 0 ? 0 : 1;
    }),
              0);
    reporter.Message(XIReporter::kMessage, "after the link to root's file");
    EXPECT_EQ(readFile(victim), "root's own text\n");

    ASSERT_EQ(unlink(log.c_str()), 0);
    ASSERT_EQ(other.run([&] { return symlink(missing.c_str(), log.c_str()) == 0 ? 0 : 1; }), 0);
    reporter.Message(XIReporter::kMessage, "after the link to a missing file");
    EXPECT_FALSE(testsupport::exists(missing));

    ASSERT_EQ(unlink(log.c_str()), 0);
    ASSERT_EQ(other.run([&] { return rename(theirs.c_str(), log.c_str()) == 0 ? 0 : 1; }), 0);
    reporter.Message(XIReporter::kMessage, "into the other user's file");
    EXPECT_EQ(readFile(log), "");

    // Its own file, at the same place, takes the lines again.
    ASSERT_EQ(unlink(log.c_str()), 0);
    reporter.Message(XIReporter::kMessage, "back to normal");
    EXPECT_EQ(readFile(log), "Message : back to normal\n");
}

}  // namespace
