// The diagnostic collection made at every start, and the crash reports the
// application writes for it.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <algorithm>
#include <vector>

#include "AppFixture.h"
#include "base/MCApplication4.h"
#include "platform/CrashReports.h"
#include "platform/UserFolders.h"

namespace {

const char* const kPrefix = "SampleRenderLog_DiagnosticReports_";

std::vector<std::string> list(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class DiagnosticReportsTest : public ApplicationTest {
protected:
    void SetUp() override {
        ApplicationTest::SetUp();
        platform::createDirectoryWithIntermediates(supportFolder(), nullptr);
    }
    void TearDown() override {
        if (!mounted.empty()) umount2(mounted.c_str(), MNT_DETACH);
        ApplicationTest::TearDown();
    }
    std::string reportsFolder() const { return dir.file("data/Logs/DiagnosticReports"); }
    std::vector<std::string> collections() const {
        std::vector<std::string> result;
        for (const std::string& name : list(supportFolder()))
            if (name.rfind(kPrefix, 0) == 0) result.push_back(name);
        return result;
    }
    // Runs one start and returns the new collection's name.
    std::string start() {
        const std::vector<std::string> before = collections();
        MCApplication4 app;
        EXPECT_TRUE(app.AppInitialisation());
        app.AppTermination();
        for (const std::string& name : collections())
            if (std::find(before.begin(), before.end(), name) == before.end()) return name;
        return {};
    }
    // A file system mounted by the test, unmounted at its end.
    std::string mounted;
};

}  // namespace

TEST_F(DiagnosticReportsTest, PrunesToNineEarlierCollectionsAndLeavesUserFoldersAlone) {
    for (int day = 1; day <= 11; ++day) {
        const std::string name = kPrefix + std::string("2020-01-") + (day < 10 ? "0" : "") +
                                 std::to_string(day) + "-120000";
        mkdir((supportFolder() + "/" + name).c_str(), 0755);
        writeFile(supportFolder() + "/" + name + "/old.txt", "x");
    }
    // The user's own things, at any depth, whose names merely look like collections.
    const std::string projects = supportFolder() + "/Projects";
    const std::string elsewhere = dir.file("elsewhere");
    const std::vector<std::string> userFolders = {
        supportFolder() + "/" + kPrefix + "old",
        supportFolder() + "/" + kPrefix + "_my saved reports",
        supportFolder() + "/" + kPrefix + "2020-01-0x-120000",
        projects + "/" + kPrefix + "_backup",
        projects + "/" + kPrefix + "2000-01-01-120000",
        elsewhere,
    };
    mkdir(projects.c_str(), 0755);
    for (const std::string& folder : userFolders) {
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0) << folder;
        writeFile(folder + "/scene.vxl", "mine");
    }
    writeFile(supportFolder() + "/" + kPrefix + "2020-01-01-120000.txt", "a file stays");
    // A link with the oldest collection name: not followed, not removed.
    const std::string link = supportFolder() + "/" + kPrefix + "2000-01-01-000000";
    ASSERT_EQ(symlink(elsewhere.c_str(), link.c_str()), 0);

    const std::string fresh = start();
    ASSERT_EQ(fresh.size(), std::string(kPrefix).size() + 17);
    std::vector<std::string> expected;
    for (int day = 3; day <= 11; ++day)
        expected.push_back(kPrefix + std::string("2020-01-") + (day < 10 ? "0" : "") +
                           std::to_string(day) + "-120000");
    expected.push_back(kPrefix + std::string("2020-01-01-120000.txt"));
    expected.push_back(kPrefix + std::string("old"));
    expected.push_back(kPrefix + std::string("_my saved reports"));
    expected.push_back(kPrefix + std::string("2020-01-0x-120000"));
    expected.push_back(kPrefix + std::string("2000-01-01-000000"));
    expected.push_back(fresh);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(collections(), expected);
    for (const std::string& folder : userFolders)
        EXPECT_EQ(readFile(folder + "/scene.vxl"), "mine") << folder;
}

TEST_F(DiagnosticReportsTest, CopiesThePreviousLogAndOnlyTheNewestReport) {
    const std::string first = start();
    EXPECT_EQ(list(supportFolder() + "/" + first), std::vector<std::string>{});  // no earlier log

    platform::createDirectoryWithIntermediates(reportsFolder(), nullptr);
    writeFile(reportsFolder() + "/SampleRenderLog_2020-01-01-000000.crash", "older");
    writeFile(reportsFolder() + "/SampleRenderLog_2021-01-01-000000.crash", "newer");
    writeFile(reportsFolder() + "/Other_2030-01-01-000000.crash", "another program");
    const std::string previousLog = readFile(logPath());

    sleep(1);  // a new time stamp for the second collection
    const std::string second = start();
    const std::string folder = supportFolder() + "/" + second;
    EXPECT_EQ(list(folder), (std::vector<std::string>{"SampleRenderLog.txt",
                                                      "SampleRenderLog_2021-01-01-000000.crash"}));
    EXPECT_EQ(readFile(folder + "/SampleRenderLog.txt"), previousLog);
}

// With no room left for the copy, the previous log moves into the collection
// instead of being replaced by the new one, and the failure is reported.
TEST_F(DiagnosticReportsTest, PreviousLogSurvivesAFullDisk) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    const std::string data = dir.file("data");
    if (mount("tmpfs", data.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs on " << data << ": " << strerror(errno);
    mounted = data;
    ASSERT_TRUE(platform::createDirectoryWithIntermediates(supportFolder(), nullptr));
    std::string previous;
    for (int line = 0; previous.size() < 64 * 1024; ++line)
        previous += "Message : line " + std::to_string(line) + " of the previous run\n";
    writeFile(logPath(), previous);
    // Fill what is left.
    const int filler = open((data + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(filler, 0);
    const std::string block(4096, 'f');
    while (write(filler, block.data(), block.size()) > 0) {
    }
    close(filler);

    testsupport::CaptureStderr capture;
    const std::string collection = start();
    ASSERT_FALSE(collection.empty());
    EXPECT_EQ(readFile(supportFolder() + "/" + collection + "/SampleRenderLog.txt"), previous);
    const std::string said = capture.text();
    EXPECT_NE(said.find("the previous log " + logPath() + " could not be copied"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("No space left on device"), std::string::npos) << said;
    EXPECT_NE(said.find("it was moved to"), std::string::npos) << said;
}

// A huge previous log (here sparse) is copied as its last 16 MB, under a line
// that says it was cut.
TEST_F(DiagnosticReportsTest, HugePreviousLogIsCopiedAsItsEnd) {
    const off_t size = 300 << 20;
    const std::string first = "Message : first line of a long run\n";
    const std::string last = "\nMessage : last line before the crash\n";
    const int fd = open(logPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, size), 0);
    ASSERT_EQ(pwrite(fd, first.data(), first.size(), 0), static_cast<ssize_t>(first.size()));
    ASSERT_EQ(pwrite(fd, last.data(), last.size(), size - static_cast<off_t>(last.size())),
              static_cast<ssize_t>(last.size()));
    close(fd);

    const std::string collection = start();
    const std::string copy = readFile(supportFolder() + "/" + collection + "/SampleRenderLog.txt");
    const size_t cut = copy.find('\n');
    ASSERT_NE(cut, std::string::npos);
    const std::string note = copy.substr(0, cut);
    EXPECT_EQ(note.rfind("[Cut: the first ", 0), 0u) << note;
    EXPECT_NE(note.find("of this 314572800-byte file were left out; the last 16777216 follow"),
              std::string::npos)
        << note;
    EXPECT_EQ(copy.size(), cut + 1 + (16u << 20));
    EXPECT_EQ(copy.compare(copy.size() - last.size(), last.size(), last), 0);
    EXPECT_EQ(copy.find("first line"), std::string::npos);
}

TEST_F(DiagnosticReportsTest, WithoutUserFolderTheStartEndsAndNothingIsMade) {
    unsetenv("XDG_DATA_HOME");
    const char* home = getenv("HOME");
    const std::string savedHome = home ? home : "";
    unsetenv("HOME");
    {
        testsupport::CaptureStdout capture;
        MCApplication4 app;
        EXPECT_FALSE(app.AppInitialisation());
        EXPECT_NE(capture.text().find("Path doesn't contain '/'"), std::string::npos);
    }
    if (home) setenv("HOME", savedHome.c_str(), 1);
}

TEST(CrashReportName, IsSortableLocalTime) {
    // 2026-12-13 13:45:02 UTC, shown one hour ahead.
    EXPECT_EQ(platform::crashReportName("App", 1797169502, 3600), "App_2026-12-13-144502.crash");
    EXPECT_EQ(platform::crashReportName("App", 0, 0), "App_1970-01-01-000000.crash");
}

TEST_F(DiagnosticReportsTest, CrashOfAChildLeavesAReportThatTheNextStartCollects) {
    const pid_t child = fork();
    if (child == 0) {
        execl(KORVEL_CRASH_CHILD, KORVEL_CRASH_CHILD, dir.file("bundle").c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    const std::vector<std::string> reports = list(reportsFolder());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("SampleRenderLog_", 0), 0u);
    EXPECT_EQ(reports[0].size() - reports[0].rfind(".crash"), 6u);
    const std::string report = readFile(reportsFolder() + "/" + reports[0]);
    EXPECT_NE(report.find("Signal: 11 (SIGSEGV)"), std::string::npos) << report;
    EXPECT_NE(report.find("Version:"), std::string::npos);
    EXPECT_NE(report.find("crashHere"), std::string::npos) << report;

    sleep(1);
    const std::string folder = supportFolder() + "/" + start();
    EXPECT_EQ(list(folder), (std::vector<std::string>{"SampleRenderLog.txt", reports[0]}));
    EXPECT_NE(readFile(folder + "/SampleRenderLog.txt").find("Start time"), std::string::npos);
}
