#include "foundation/XCTmpFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "foundation/XCReporter.h"

using testsupport::TempDir;

namespace {

class CollectingReporter : public Korvel::XIReporter {
public:
    void Message(EMsgType kind, const char* text) override { messages.emplace_back(kind, text); }
    std::vector<std::pair<EMsgType, std::string>> messages;
};

// Points the temporary folder at a fresh root for each test and restores the default after.
class TmpFolder : public testing::Test {
protected:
    void SetUp() override {
        XCTmpFolder::ForgetFolderPath();
        XCTmpFolder::SetRootFolder((dir.path() + "/").c_str());
        userFolder = dir.path() + "/Korvel_" + std::to_string(getuid());
        appFolder = userFolder + "/App/";
    }
    void TearDown() override {
        XCTmpFolder::ForgetFolderPath();
        XCTmpFolder::SetRootFolder("/var/tmp/");
    }

    TempDir dir;
    std::string userFolder;
    std::string appFolder;
};

mode_t ModeOf(const std::string& path) {
    struct stat st;
    EXPECT_EQ(0, lstat(path.c_str(), &st)) << path;
    return st.st_mode & 07777;
}

// A child process that holds a write lock on `lockPath` from byte 3 until released.
class LockHolder {
public:
    explicit LockHolder(const std::string& lockPath) {
        int ready[2];
        int release[2];
        if (pipe(ready) != 0 || pipe(release) != 0) return;
        mPid = fork();
        if (mPid == 0) {
            close(ready[0]);
            close(release[1]);
            const int fd = open(lockPath.c_str(), O_RDWR);
            struct flock lock = {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            lock.l_start = 3;
            lock.l_len = 0;
            const char answer = (fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0) ? 'y' : 'n';
            if (write(ready[1], &answer, 1) != 1) _exit(2);
            char dummy;
            (void)!read(release[0], &dummy, 1);
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        mRelease = release[1];
        char answer = 'n';
        if (read(ready[0], &answer, 1) == 1) mLocked = answer == 'y';
        close(ready[0]);
    }
    ~LockHolder() { Release(); }
    bool Locked() const { return mLocked; }
    void Release() {
        if (mRelease >= 0) close(mRelease);
        mRelease = -1;
        if (mPid > 0) waitpid(mPid, nullptr, 0);
        mPid = -1;
    }

private:
    pid_t mPid = -1;
    int mRelease = -1;
    bool mLocked = false;
};

}  // namespace

TEST(TmpFolderPath, IsPerUserAndPerApplication) {
    EXPECT_EQ("/var/tmp/", XCTmpFolder::GetRootFolder());
    EXPECT_EQ("/var/tmp/Korvel_501/App/", XCTmpFolder::DefaultFolderPath(501, "App"));
    EXPECT_EQ("/var/tmp/Korvel_501/App/.Lock",
              XCTmpFolder::LockFilePath(XCTmpFolder::DefaultFolderPath(501, "App")));
}

TEST_F(TmpFolder, InitCreatesOwnerOnlyFoldersAndEmptiesThem) {
    XCTmpFolder::InitDefaultTmpFolderPath("App");
    EXPECT_EQ(appFolder, XCTmpFolder::GetFolderPath());
    EXPECT_EQ(0700u, ModeOf(userFolder));
    EXPECT_EQ(0700u, ModeOf(appFolder));
    // The lock file made while asking is emptied with the rest; asking again makes it.
    EXPECT_FALSE(testsupport::exists(appFolder + ".Lock"));
    EXPECT_TRUE(XCTmpFolder::CanCleanFolder());
    EXPECT_TRUE(testsupport::exists(appFolder + ".Lock"));

    // Leftovers of an earlier run go at the next start, the lock file included.
    testsupport::writeFile(appFolder + "old.tmp", "x");
    ASSERT_EQ(0, mkdir((appFolder + "sub").c_str(), 0700));
    XCTmpFolder::ForgetFolderPath();
    XCTmpFolder::InitDefaultTmpFolderPath("App");
    EXPECT_FALSE(testsupport::exists(appFolder + "old.tmp"));
    EXPECT_FALSE(testsupport::exists(appFolder + "sub"));

    // A second start in the same process keeps the path, re-creates the folder and empties nothing.
    testsupport::writeFile(appFolder + "kept.tmp", "x");
    XCTmpFolder::InitDefaultTmpFolderPath("Other");
    EXPECT_EQ(appFolder, XCTmpFolder::GetFolderPath());
    EXPECT_TRUE(testsupport::exists(appFolder + "kept.tmp"));

    XCTmpFolder::CleanTmpFolder(true);
    EXPECT_FALSE(testsupport::exists(appFolder));
    XCTmpFolder::InitDefaultTmpFolderPath("Other");
    EXPECT_TRUE(testsupport::exists(appFolder));
}

TEST_F(TmpFolder, LockHeldByAnotherProcessPreventsCleaning) {
    XCTmpFolder::InitDefaultTmpFolderPath("App");
    ASSERT_TRUE(XCTmpFolder::CanCleanFolder());  // makes the lock file
    testsupport::writeFile(appFolder + "work.tmp", "x");
    {
        LockHolder holder(appFolder + ".Lock");
        ASSERT_TRUE(holder.Locked());
        EXPECT_FALSE(XCTmpFolder::CanCleanFolder());
        XCTmpFolder::CleanTmpFolder(true);
        EXPECT_TRUE(testsupport::exists(appFolder + "work.tmp"));
        // Another start of the application leaves the folder alone too.
        XCTmpFolder::ForgetFolderPath();
        XCTmpFolder::InitDefaultTmpFolderPath("App");
        EXPECT_TRUE(testsupport::exists(appFolder + "work.tmp"));
    }
    EXPECT_TRUE(XCTmpFolder::CanCleanFolder());
    XCTmpFolder::CleanTmpFolder(false);
    EXPECT_FALSE(testsupport::exists(appFolder + "work.tmp"));
    EXPECT_TRUE(testsupport::exists(appFolder));
}

TEST_F(TmpFolder, RefusesToEmptyThroughALinkedUserFolder) {
    const std::string elsewhere = dir.file("elsewhere");
    ASSERT_EQ(0, mkdir(elsewhere.c_str(), 0755));
    ASSERT_EQ(0, mkdir((elsewhere + "/App").c_str(), 0755));
    testsupport::writeFile(elsewhere + "/App/precious", "keep");
    ASSERT_EQ(0, symlink(elsewhere.c_str(), userFolder.c_str()));

    CollectingReporter reporter;
    Korvel::XStPushReporter scope(&reporter, false);
    XCTmpFolder::InitDefaultTmpFolderPath("App");
    EXPECT_EQ("keep", testsupport::readFile(elsewhere + "/App/precious"));
    EXPECT_FALSE(testsupport::exists(elsewhere + "/App/.Lock"));
    XCTmpFolder::CleanTmpFolder(true);
    EXPECT_EQ("keep", testsupport::readFile(elsewhere + "/App/precious"));
    ASSERT_FALSE(reporter.messages.empty());
    EXPECT_EQ(Korvel::XIReporter::kError, reporter.messages[0].first);
    EXPECT_NE(std::string::npos, reporter.messages[0].second.find(userFolder));
    EXPECT_NE(std::string::npos,
              reporter.messages[0].second.find("not a folder owned by this user"));
}

TEST_F(TmpFolder, RefusesToEmptyALinkedOrForeignApplicationFolder) {
    ASSERT_EQ(0, mkdir(userFolder.c_str(), 0700));
    const std::string elsewhere = dir.file("elsewhere");
    ASSERT_EQ(0, mkdir(elsewhere.c_str(), 0755));
    testsupport::writeFile(elsewhere + "/precious", "keep");
    ASSERT_EQ(0, symlink(elsewhere.c_str(), (userFolder + "/App").c_str()));

    CollectingReporter reporter;
    Korvel::XStPushReporter scope(&reporter, false);
    XCTmpFolder::InitDefaultTmpFolderPath("App");
    EXPECT_TRUE(testsupport::exists(elsewhere + "/precious"));
    EXPECT_EQ(1u, reporter.messages.size());

    if (geteuid() != 0) GTEST_SKIP() << "changing a folder's owner needs root";
    ASSERT_EQ(0, unlink((userFolder + "/App").c_str()));
    ASSERT_EQ(0, mkdir((userFolder + "/App").c_str(), 0700));
    testsupport::writeFile(userFolder + "/App/theirs", "keep");
    ASSERT_EQ(0, chown((userFolder + "/App").c_str(), 4242, 4242));
    XCTmpFolder::CleanTmpFolder(false);
    EXPECT_TRUE(testsupport::exists(userFolder + "/App/theirs"));
    EXPECT_EQ(2u, reporter.messages.size());
}
