// The diagnostic collection made at every start, and the crash reports the
// application writes for it.
#include <dirent.h>
#include <signal.h>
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
};

}  // namespace

TEST_F(DiagnosticReportsTest, PrunesToNineEarlierCollectionsAndRemovesMalformedOnes) {
    for (int day = 1; day <= 11; ++day) {
        const std::string name = kPrefix + std::string("2020-01-") + (day < 10 ? "0" : "") +
                                 std::to_string(day) + "-120000";
        mkdir((supportFolder() + "/" + name).c_str(), 0755);
        writeFile(supportFolder() + "/" + name + "/old.txt", "x");
    }
    mkdir((supportFolder() + "/" + kPrefix + "old").c_str(), 0755);
    writeFile(supportFolder() + "/" + kPrefix + "old/inside.txt", "x");
    writeFile(supportFolder() + "/" + kPrefix + "2020-01-01-120000.txt", "a file stays");

    const std::string fresh = start();
    ASSERT_EQ(fresh.size(), std::string(kPrefix).size() + 17);
    std::vector<std::string> expected;
    for (int day = 3; day <= 11; ++day)
        expected.push_back(kPrefix + std::string("2020-01-") + (day < 10 ? "0" : "") +
                           std::to_string(day) + "-120000");
    expected.push_back(kPrefix + std::string("2020-01-01-120000.txt"));
    expected.push_back(fresh);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(collections(), expected);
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
