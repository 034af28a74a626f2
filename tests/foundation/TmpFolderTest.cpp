/*
 * Tests how XCTmpFolder picks, creates, locks and empties a temporary folder per user and per
 * application under a root, by default /var/tmp/Korvel_<uid>/<app>/ with a .Lock file inside. The
 * fixture points the root at a fresh TempDir and forgets any remembered path around each test,
 * because the folder state belongs to the whole process and a second Init in one process keeps the
 * first path. Forked processes stand in for a second instance, a lock holder or a racer that swaps
 * folders for links, and pipes order their steps. The checks require owner-only modes and emptying
 * only by the lock holder. They also require refusal, with an error report, of links, foreign
 * owners, writable per-user folders and special lock files.
 */
#include "foundation/XCTmpFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "foundation/XCReporter.h"

using testsupport::TempDir;

namespace {

class CollectingReporter : public Korvel::XIReporter {
public:
    // Appends without a lock, unlike the thread suites' reporter. These tests report from one
    // thread and read messages[0] as the first message in order.
    void Message(EMsgType kind, const char* text) override { messages.emplace_back(kind, text); }
    std::vector<std::pair<EMsgType, std::string>> messages;
};

// Points the temporary folder at a fresh root for each test and restores the default after.
class TmpFolder : public testing::Test {
protected:
    // Forget comes first so no path chosen under the previous root survives. The expected folder
    // names copy the layout that DefaultFolderPath builds.
    void SetUp() override {
        XCTmpFolder::ForgetFolderPath();
        XCTmpFolder::SetRootFolder((dir.path() + "/").c_str());
        userFolder = dir.path() + "/Korvel_" + std::to_string(getuid());
        appFolder = userFolder + "/App/";
    }
    // Restores /var/tmp/, which TmpFolderPath expects as the root because it runs without this
    // fixture.
    void TearDown() override {
        XCTmpFolder::ForgetFolderPath();
        XCTmpFolder::SetRootFolder("/var/tmp/");
    }

    TempDir dir;
    std::string userFolder;
    std::string appFolder;
};

// lstat describes a link itself rather than its target. The mask keeps the permission bits plus
// setuid, setgid and sticky.
mode_t ModeOf(const std::string& path) {
    struct stat st;
    EXPECT_EQ(0, lstat(path.c_str(), &st)) << path;
    return st.st_mode & 07777;
}

// A child process that holds a write lock on `lockPath` from byte 3 until released.
class LockHolder {
public:
    // Two pipes order the processes. The child answers y or n on ready once its lock attempt is
    // done, then blocks reading release until the parent closes the other end.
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
            // A length of 0 locks from byte 3 to the end of the file and beyond.
            lock.l_start = 3;
            lock.l_len = 0;
            // F_SETLK never waits: if the range is already locked, the child answers n at once.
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
        // mLocked stays false if the pipes failed, if the child died before answering, or if its
        // lock was refused.
        if (read(ready[0], &answer, 1) == 1) mLocked = answer == 'y';
        close(ready[0]);
    }
    ~LockHolder() { Release(); }
    bool Locked() const { return mLocked; }
    // Closing the write end gives the child end of file, so it exits. waitpid then returns only
    // after that exit has dropped the lock. Both fields are reset, so a second call, such as the
    // one from the destructor, does nothing.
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

// Pure path building: uid 501 and App give /var/tmp/Korvel_501/App/, and the lock file is that
// path plus .Lock.
TEST(TmpFolderPath, IsPerUserAndPerApplication) {
    EXPECT_EQ("/var/tmp/", XCTmpFolder::GetRootFolder());
    EXPECT_EQ("/var/tmp/Korvel_501/App/", XCTmpFolder::DefaultFolderPath(501, "App"));
    EXPECT_EQ("/var/tmp/Korvel_501/App/.Lock",
              XCTmpFolder::LockFilePath(XCTmpFolder::DefaultFolderPath(501, "App")));
}

TEST_F(TmpFolder, InitCreatesOwnerOnlyFoldersEmptiesThemAndHoldsTheLock) {
    // Init also takes the lock, so HoldsLock and CanCleanFolder are both true for the instance
    // that owns the folder.
    XCTmpFolder::InitDefaultTmpFolderPath("App");
    EXPECT_EQ(appFolder, XCTmpFolder::GetFolderPath());
    EXPECT_EQ(0700u, ModeOf(userFolder));
    EXPECT_EQ(0700u, ModeOf(appFolder));
    // The running instance keeps its lock file and its lock.
    EXPECT_TRUE(testsupport::exists(appFolder + ".Lock"));
    EXPECT_TRUE(XCTmpFolder::HoldsLock());
    EXPECT_TRUE(XCTmpFolder::CanCleanFolder());

    // Leftovers of an earlier run go at the next start.
    testsupport::writeFile(appFolder + "old.tmp", "x");
    ASSERT_EQ(0, mkdir((appFolder + "sub").c_str(), 0700));
    testsupport::writeFile(appFolder + "sub/inner.tmp", "x");
    // Forgetting drops both the path and the lock, so the next Init is a fresh start that may
    // empty the folder.
    XCTmpFolder::ForgetFolderPath();
    XCTmpFolder::InitDefaultTmpFolderPath("App");
    EXPECT_FALSE(testsupport::exists(appFolder + "old.tmp"));
    EXPECT_FALSE(testsupport::exists(appFolder + "sub"));
    EXPECT_TRUE(testsupport::exists(appFolder + ".Lock"));

    // A second start in the same process keeps the path, re-creates the folder and empties nothing.
    testsupport::writeFile(appFolder + "kept.tmp", "x");
    // The path already set wins over the new application name.
    XCTmpFolder::InitDefaultTmpFolderPath("Other");
    EXPECT_EQ(appFolder, XCTmpFolder::GetFolderPath());
    EXPECT_TRUE(testsupport::exists(appFolder + "kept.tmp"));

    // Passing true removes the folder itself and lets go of the lock. A later Init re-creates both
    // under the kept path.
    XCTmpFolder::CleanTmpFolder(true);
    EXPECT_FALSE(testsupport::exists(appFolder));
    EXPECT_FALSE(XCTmpFolder::HoldsLock());
    XCTmpFolder::InitDefaultTmpFolderPath("Other");
    EXPECT_TRUE(testsupport::exists(appFolder));
    EXPECT_TRUE(XCTmpFolder::HoldsLock());
}

TEST_F(TmpFolder, LockHeldByAnotherProcessPreventsCleaning) {
    XCTmpFolder::InitDefaultTmpFolderPath("App");
    XCTmpFolder::ForgetFolderPath();  // this process lets go of the folder
    // SetFolderPath sets the path without locking, or the child below could not take its lock.
    XCTmpFolder::SetFolderPath(appFolder.c_str());
    testsupport::writeFile(appFolder + "work.tmp", "x");
    {
        LockHolder holder(appFolder + ".Lock");
        ASSERT_TRUE(holder.Locked());
        // Another process's lock on .Lock is enough to refuse both this emptying and a start's
        // cleanup.
        EXPECT_FALSE(XCTmpFolder::CanCleanFolder());
        XCTmpFolder::CleanTmpFolder(true);
        EXPECT_TRUE(testsupport::exists(appFolder + "work.tmp"));
        // Another start of the application leaves the folder alone too.
        XCTmpFolder::ForgetFolderPath();
        XCTmpFolder::InitDefaultTmpFolderPath("App");
        EXPECT_TRUE(testsupport::exists(appFolder + "work.tmp"));
        EXPECT_FALSE(XCTmpFolder::HoldsLock());
    }
    EXPECT_TRUE(XCTmpFolder::CanCleanFolder());
    // The holder has exited, so false empties the folder but keeps it.
    XCTmpFolder::CleanTmpFolder(false);
    EXPECT_FALSE(testsupport::exists(appFolder + "work.tmp"));
    EXPECT_TRUE(testsupport::exists(appFolder));
}

// Two real instances: the first runs (and opens and closes other descriptors
// of its lock file, which drops a classic record lock) while the second starts.
TEST_F(TmpFolder, RunningInstanceKeepsItsFolderFromTheNextStart) {
    // ready carries the child's verdict, and release keeps the child running until the parent
    // closes its end.
    int ready[2];
    int release[2];
    ASSERT_EQ(0, pipe(ready));
    ASSERT_EQ(0, pipe(release));
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        close(ready[0]);
        close(release[1]);
        // The child starts from no remembered path and becomes the running instance.
        XCTmpFolder::ForgetFolderPath();
        XCTmpFolder::InitDefaultTmpFolderPath("App");
        testsupport::writeFile(appFolder + "work.tmp", "running");
        bool ok = XCTmpFolder::HoldsLock();
        // Repeated checks, and the extra descriptor opened and closed below, must not drop the
        // lock, as closing any descriptor would for a classic record lock.
        for (int i = 0; i < 3; ++i)
            ok = XCTmpFolder::CanCleanFolder() && ok;
        const int other = open((appFolder + ".Lock").c_str(), O_RDONLY);
        if (other >= 0) close(other);
        const char answer = ok ? 'y' : 'n';
        if (write(ready[1], &answer, 1) != 1) _exit(2);
        char dummy;
        (void)!read(release[0], &dummy, 1);
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char answer = 'n';
    ASSERT_EQ(1, read(ready[0], &answer, 1));
    close(ready[0]);
    // A y means the child held the lock through every check.
    EXPECT_EQ('y', answer);

    CollectingReporter reporter;
    Korvel::XStPushReporter scope(&reporter, false);
    // The second start finds the lock taken: it keeps the file, takes no lock and reports the
    // folder as in use.
    XCTmpFolder::InitDefaultTmpFolderPath("App");
    EXPECT_EQ("running", testsupport::readFile(appFolder + "work.tmp"));
    EXPECT_FALSE(XCTmpFolder::HoldsLock());
    EXPECT_FALSE(XCTmpFolder::CanCleanFolder());
    XCTmpFolder::CleanTmpFolder(false);
    EXPECT_TRUE(testsupport::exists(appFolder + "work.tmp"));
    ASSERT_FALSE(reporter.messages.empty());
    EXPECT_NE(std::string::npos,
              reporter.messages[0].second.find("in use by another running instance"));

    // Closing release lets the child exit with 0, and waitpid confirms it is gone before the
    // takeover.
    close(release[1]);
    int status = 0;
    ASSERT_EQ(first, waitpid(first, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The first instance is gone: the next start empties and takes over.
    XCTmpFolder::ForgetFolderPath();
    XCTmpFolder::InitDefaultTmpFolderPath("App");
    EXPECT_FALSE(testsupport::exists(appFolder + "work.tmp"));
    EXPECT_TRUE(XCTmpFolder::HoldsLock());
}

TEST_F(TmpFolder, RefusesToEmptyThroughALinkedUserFolder) {
    const std::string elsewhere = dir.file("elsewhere");
    ASSERT_EQ(0, mkdir(elsewhere.c_str(), 0755));
    ASSERT_EQ(0, mkdir((elsewhere + "/App").c_str(), 0755));
    testsupport::writeFile(elsewhere + "/App/precious", "keep");
    // The per-user folder itself is a link to a folder the user owns.
    ASSERT_EQ(0, symlink(elsewhere.c_str(), userFolder.c_str()));

    CollectingReporter reporter;
    Korvel::XStPushReporter scope(&reporter, false);
    XCTmpFolder::InitDefaultTmpFolderPath("App");
    EXPECT_EQ("keep", testsupport::readFile(elsewhere + "/App/precious"));
    // No .Lock appears through the link, because the refusal comes before anything is created
    // there.
    EXPECT_FALSE(testsupport::exists(elsewhere + "/App/.Lock"));
    XCTmpFolder::CleanTmpFolder(true);
    EXPECT_EQ("keep", testsupport::readFile(elsewhere + "/App/precious"));
    ASSERT_FALSE(reporter.messages.empty());
    // The first message must be an error naming the per-user folder.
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
    // This time the per-user folder is real and the application folder is the link.
    ASSERT_EQ(0, symlink(elsewhere.c_str(), (userFolder + "/App").c_str()));

    CollectingReporter reporter;
    Korvel::XStPushReporter scope(&reporter, false);
    XCTmpFolder::InitDefaultTmpFolderPath("App");
    EXPECT_TRUE(testsupport::exists(elsewhere + "/precious"));
    EXPECT_EQ(1u, reporter.messages.size());

    // The rest needs root to give the folder to another owner.
    if (geteuid() != 0) GTEST_SKIP() << "changing a folder's owner needs root";
    ASSERT_EQ(0, unlink((userFolder + "/App").c_str()));
    ASSERT_EQ(0, mkdir((userFolder + "/App").c_str(), 0700));
    testsupport::writeFile(userFolder + "/App/theirs", "keep");
    ASSERT_EQ(0, chown((userFolder + "/App").c_str(), 4242, 4242));
    // A folder owned by someone else is left as it is, with one more report.
    XCTmpFolder::CleanTmpFolder(false);
    EXPECT_TRUE(testsupport::exists(userFolder + "/App/theirs"));
    EXPECT_EQ(2u, reporter.messages.size());
}

namespace {

// Runs `body` in a child process that an alarm ends should it block, and
// answers its wait status.
template <class F>
int RunInChild(F body) {
    // The alarm kills a blocked child with SIGALRM after 60 seconds, so the status shows an
    // abnormal end instead of hanging the suite. The body's answer becomes exit code 0 or 1.
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(60);
        _exit(body() ? 0 : 1);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    return status;
}

void MakeSocket(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path and its terminator.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address));
    // Closing the descriptor leaves the socket file at the path, which is what the row needs.
    close(fd);
}

}  // namespace

// A ".Lock" that is not a regular file is refused at once: no hang on a FIFO,
// nothing written through a link, and the folder is not emptied.
TEST_F(TmpFolder, LockFileThatIsNotARegularFileIsRefused) {
    const std::string outside = dir.file("outside.txt");
    struct Case {
        const char* what;
        void (*make)(const std::string& lock, const std::string& outside);
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string& lock,
                      const std::string&) { ASSERT_EQ(0, mkfifo(lock.c_str(), 0600)); }},
        {"a link to a file elsewhere",
         [](const std::string& lock, const std::string& target) {
             ASSERT_EQ(0, symlink(target.c_str(), lock.c_str()));
         }},
        {"a dangling link",
         [](const std::string& lock, const std::string& target) {
             ASSERT_EQ(0, symlink((target + ".none").c_str(), lock.c_str()));
         }},
        {"a folder", [](const std::string& lock,
                        const std::string&) { ASSERT_EQ(0, mkdir(lock.c_str(), 0700)); }},
        {"a socket", [](const std::string& lock, const std::string&) { MakeSocket(lock); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set, empty with removal, set again: the row starts from a fresh application folder, then
        // forgets the path so the child's Init decides alone.
        XCTmpFolder::ForgetFolderPath();
        XCTmpFolder::SetFolderPath(appFolder.c_str());
        XCTmpFolder::CleanTmpFolder(true);
        XCTmpFolder::ForgetFolderPath();
        XCTmpFolder::SetFolderPath(appFolder.c_str());
        XCTmpFolder::ForgetFolderPath();
        testsupport::writeFile(outside, "precious");
        testsupport::writeFile(appFolder + "work.tmp", "x");
        // Made after the folder is ready, so the special file is what Init finds at .Lock.
        c.make(appFolder + ".Lock", outside);
        // Runs in a child, so a hang on the FIFO ends by alarm and the refused start leaves no
        // state in this process.
        const int status = RunInChild([&] {
            CollectingReporter reporter;
            Korvel::XStPushReporter scope(&reporter, false);
            XCTmpFolder::InitDefaultTmpFolderPath("App");
            // Refused means neither the lock nor permission to clean. Reported means a kError that
            // names .Lock.
            const bool refused = !XCTmpFolder::HoldsLock() && !XCTmpFolder::CanCleanFolder();
            bool reported = false;
            for (const auto& [kind, text] : reporter.messages)
                reported = reported || (kind == Korvel::XIReporter::kError &&
                                        text.find(".Lock") != std::string::npos);
            return refused && reported;
        });
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        EXPECT_TRUE(testsupport::exists(appFolder + "work.tmp"));
        EXPECT_EQ("precious", testsupport::readFile(outside));
        struct stat st;
        ASSERT_EQ(0, lstat((appFolder + ".Lock").c_str(), &st));
        // The special file must not have been replaced by a regular lock file.
        EXPECT_FALSE(S_ISREG(st.st_mode));
        // Clear the special file for the next row.
        if (S_ISDIR(st.st_mode))
            rmdir((appFolder + ".Lock").c_str());
        else
            unlink((appFolder + ".Lock").c_str());
    }
}

// A per-user folder that others could change, or that is not ours, is not
// used: nothing is emptied, the refusal is reported and the start goes on.
TEST_F(TmpFolder, RefusesAPerUserFolderOthersCanChange) {
    struct Case {
        const char* what;
        mode_t mode;
        bool otherOwner;
        const char* report;
    };
    const Case cases[] = {
        {"writable by everybody", 0777, false, "writable by other users"},
        {"writable by the group", 0770, false, "writable by other users"},
        {"owned by another user", 0700, true, "not a folder owned by this user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only this row needs root, so it is skipped alone and the other rows still run.
        if (c.otherOwner && geteuid() != 0) {
            std::cout << "skipped: changing a folder's owner needs root\n";
            continue;
        }
        // Leaves the application folder in place and no path remembered before the files and modes
        // are set.
        XCTmpFolder::ForgetFolderPath();
        XCTmpFolder::SetFolderPath(appFolder.c_str());
        XCTmpFolder::ForgetFolderPath();
        testsupport::writeFile(appFolder + "work.tmp", "x");
        ASSERT_EQ(0, chmod(userFolder.c_str(), c.mode));
        if (c.otherOwner) {
            ASSERT_EQ(0, chown(userFolder.c_str(), 65534, 65534));
        }

        CollectingReporter reporter;
        {
            Korvel::XStPushReporter scope(&reporter, false);
            // The reporter scope closes before the checks, so nothing afterwards adds to the list.
            XCTmpFolder::InitDefaultTmpFolderPath("App");
            EXPECT_FALSE(XCTmpFolder::CanCleanFolder());
            XCTmpFolder::CleanTmpFolder(true);
        }
        // The path is still set after a refusal; only the lock and the emptying are withheld.
        EXPECT_EQ(appFolder, XCTmpFolder::GetFolderPath());
        EXPECT_FALSE(XCTmpFolder::HoldsLock());
        EXPECT_TRUE(testsupport::exists(appFolder + "work.tmp"));
        ASSERT_FALSE(reporter.messages.empty());
        EXPECT_EQ(Korvel::XIReporter::kError, reporter.messages[0].first);
        EXPECT_NE(std::string::npos, reporter.messages[0].second.find(userFolder));
        EXPECT_NE(std::string::npos, reporter.messages[0].second.find(c.report))
            << reporter.messages[0].second;

        // Owner and mode go back to ours and 0700, so the next row can use the folder.
        if (c.otherOwner) {
            ASSERT_EQ(0, chown(userFolder.c_str(), geteuid(), getegid()));
        }
        ASSERT_EQ(0, chmod(userFolder.c_str(), 0700));
    }
}

// Another process of the same user swaps the application folder, or the
// per-user folder, for a link to a folder of the user's files again and again
// while the application starts: no start ever deletes one of those files.
TEST_F(TmpFolder, RacingLinkSwapsNeverDeleteFilesOutsideTheFolder) {
    struct Case {
        const char* what;
        bool swapUserFolder;
    };
    const Case cases[] = {{"application folder", false}, {"per-user folder", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string victim =
            dir.file(std::string("victim-") + (c.swapUserFolder ? "u" : "a"));
        // The victim folder holds the user's files, which must survive every start.
        ASSERT_EQ(0, mkdir(victim.c_str(), 0700));
        // The link target holds what the emptying would reach through the link.
        const std::string files = c.swapUserFolder ? victim + "/App" : victim;
        if (c.swapUserFolder) {
            ASSERT_EQ(0, mkdir(files.c_str(), 0700));
        }
        for (int i = 0; i < 20; ++i)
            testsupport::writeFile(files + "/file" + std::to_string(i), "precious");

        XCTmpFolder::ForgetFolderPath();
        XCTmpFolder::SetFolderPath(appFolder.c_str());
        XCTmpFolder::ForgetFolderPath();
        const std::string swapped =
            c.swapUserFolder ? userFolder : appFolder.substr(0, appFolder.size() - 1);
        const std::string link = swapped + ".link";
        ASSERT_EQ(0, symlink(victim.c_str(), link.c_str()));

        // The racer keeps atomically exchanging the real entry and the link, ignoring failures,
        // until it is killed below.
        const pid_t racer = fork();
        ASSERT_GE(racer, 0);
        if (racer == 0) {
            for (;;)
                renameat2(AT_FDCWD, swapped.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
        }
        CollectingReporter reporter;
        {
            Korvel::XStPushReporter scope(&reporter, false);
            // 200 fresh starts, alternating whether the cleanup removes the folder, give the swaps
            // many chances to land between a check and a deletion.
            for (int start = 0; start < 200; ++start) {
                XCTmpFolder::ForgetFolderPath();
                XCTmpFolder::InitDefaultTmpFolderPath("App");
                XCTmpFolder::CleanTmpFolder(start % 2 == 0);
            }
        }
        // SIGKILL is needed because the racer's loop never ends.
        kill(racer, SIGKILL);
        waitpid(racer, nullptr, 0);
        XCTmpFolder::ForgetFolderPath();

        for (int i = 0; i < 20; ++i)
            EXPECT_EQ("precious", testsupport::readFile(files + "/file" + std::to_string(i))) << i;
        // Put the real folder back in place for the next row.
        struct stat st;
        // The racer may stop with the link in the real folder's place; one more exchange puts the
        // real folder back.
        if (lstat(swapped.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            renameat2(AT_FDCWD, swapped.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
        unlink(link.c_str());
    }
}
