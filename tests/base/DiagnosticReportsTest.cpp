// The diagnostic collection made at every start, and the crash reports the
// application writes for it.
#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <regex>
#include <vector>

#include "AppFixture.h"
#include "base/MCApplication4.h"
#include "platform/CrashReports.h"
#include "platform/CrashSymbols.h"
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

    // The application's own list, which the window shows, holds the real
    // collections alone, oldest first.
    MCApplication4 app;
    ASSERT_TRUE(app.AppInitialisation());
    const std::vector<std::string> listed = app.DiagnosticCollections();
    app.AppTermination();
    const std::regex stamped(std::string(kPrefix) + "\\d{4}-\\d{2}-\\d{2}-\\d{6}");
    std::vector<std::string> real;
    for (const std::string& name : collections())
        if (std::regex_match(name, stamped) && name != link.substr(link.rfind('/') + 1))
            real.push_back(name);
    EXPECT_GE(real.size(), 9u);
    EXPECT_EQ(listed, real);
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

namespace {

// Runs crash_child in the test's world with `options`; its wait status.
int runCrashChild(const std::string& bundle, const char* option) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(60);  // bounded even if the report writer hangs
        execl(KORVEL_CRASH_CHILD, KORVEL_CRASH_CHILD, bundle.c_str(), option,
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return status;
}

// Whether `report` has a line naming `function` (demangled, with its
// parameters unless it is main) at a line of the crash child's source.
bool namesFunctionAndLine(const std::string& report, const std::string& function) {
    const std::regex frame("\n +" + function + R"((\(.*\))? at \S*crash_child\.cpp:[0-9]+)");
    return std::regex_search(report, frame);
}

}  // namespace

TEST_F(DiagnosticReportsTest, CrashOfAChildLeavesAReportThatTheNextStartCollects) {
    const int status = runCrashChild(dir.file("bundle"), nullptr);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    const std::vector<std::string> reports = list(reportsFolder());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("SampleRenderLog_", 0), 0u);
    EXPECT_EQ(reports[0].size() - reports[0].rfind(".crash"), 6u);
    const std::string report = readFile(reportsFolder() + "/" + reports[0]);
    EXPECT_NE(report.find("Signal: 11 (SIGSEGV)"), std::string::npos) << report;
    EXPECT_NE(report.find("Version:"), std::string::npos);

    sleep(1);
    const std::string folder = supportFolder() + "/" + start();
    // The readable report, with the raw one beside it.
    EXPECT_EQ(list(folder),
              (std::vector<std::string>{"SampleRenderLog.txt", reports[0], reports[0] + ".raw"}));
    EXPECT_NE(readFile(folder + "/SampleRenderLog.txt").find("Start time"), std::string::npos);
    EXPECT_EQ(readFile(folder + "/" + reports[0] + ".raw"), report);
    EXPECT_TRUE(namesFunctionAndLine(readFile(folder + "/" + reports[0]), "crashHere"))
        << readFile(folder + "/" + reports[0]);

    // The next start, after a run that ended well, copies the same report as
    // it stands: it was made readable once, for the run that crashed.
    sleep(1);
    const std::string later = supportFolder() + "/" + start();
    EXPECT_EQ(list(later), (std::vector<std::string>{"SampleRenderLog.txt", reports[0]}));
    EXPECT_EQ(readFile(later + "/" + reports[0]), report);
}

__attribute__((noinline)) int symbolizedHere(int value);
int symbolizedHere(int value) {
    asm volatile("" ::: "memory");
    return value + 1;
}

namespace {

int findProgramBias(dl_phdr_info* info, size_t, void* bias) {
    *static_cast<uintptr_t*>(bias) = info->dlpi_addr;
    return 1;  // the program comes first
}

// The program's GNU build id in hexadecimal.
int findProgramBuildId(dl_phdr_info* info, size_t, void* out) {
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type != PT_NOTE) continue;
        const char* note =
            reinterpret_cast<const char*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
        const char* end = note + info->dlpi_phdr[i].p_memsz;
        while (note + sizeof(ElfW(Nhdr)) <= end) {
            const auto* header = reinterpret_cast<const ElfW(Nhdr)*>(note);
            const auto* desc = reinterpret_cast<const unsigned char*>(
                note + sizeof(ElfW(Nhdr)) + ((header->n_namesz + 3) & ~3u));
            if (header->n_type == NT_GNU_BUILD_ID) {
                char hex[3];
                for (unsigned b = 0; b < header->n_descsz; ++b) {
                    snprintf(hex, sizeof hex, "%02x", desc[b]);
                    *static_cast<std::string*>(out) += hex;
                }
                return 1;
            }
            note = reinterpret_cast<const char*>(desc) + ((header->n_descsz + 3) & ~3u);
        }
    }
    return 1;
}

}  // namespace

// Frames resolve from a binary whose build id agrees with the report's; one
// that is gone, or rebuilt since, stays as binary + offset.
TEST(CrashSymbols, ResolvesOnlyBinariesThatAreStillTheOnesThatCrashed) {
    TempDir dir;
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string rebuilt = dir.file("rebuilt");
    ASSERT_EQ(symlink(self, rebuilt.c_str()), 0);
    uintptr_t bias = 0;
    dl_iterate_phdr(findProgramBias, &bias);
    char offset[32];
    snprintf(offset, sizeof offset, "0x%lx",
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&symbolizedHere) - bias));

    const std::vector<std::string> frames = {
        std::string("#0 0x0000000000001000 ") + self + " + " + offset,
        "#1 0x0000000000002000 " + rebuilt + " + " + offset,
        "#2 0x0000000000003000 /nonexistent/libgone.so + 0x1000",
    };
    std::string report = "Thread 1 \"main\" (crashed):\n";
    for (const std::string& frame : frames)
        report += frame + "\n";
    report += "\nBinaries:\n0x1 - 0x2 " + std::string(self) + " build-id none\n0x3 - 0x4 " +
              rebuilt + " build-id 00112233445566778899aabbccddeeff00112233\n";
    const std::string readable = platform::symbolizeCrashReport(report);
    const size_t at = readable.find(frames[0] + "\n");
    ASSERT_NE(at, std::string::npos) << readable;
    EXPECT_TRUE(std::regex_search(
        readable.substr(at + frames[0].size()),
        std::regex(
            R"(^\n +symbolizedHere\(int\) at /\S*/tests/base/DiagnosticReportsTest\.cpp:[0-9]+\n)")))
        << readable;
    EXPECT_NE(readable.find(frames[1] + "\n" + frames[2] + "\n\nBinaries:"), std::string::npos)
        << readable;
    EXPECT_EQ(symbolizedHere(1), 2);
}

// Two threads that crash together leave one whole report: the second waits
// for the first to finish writing.
TEST_F(DiagnosticReportsTest, TwoThreadsCrashingTogetherLeaveOneWholeReport) {
    const int status = runCrashChild(dir.file("bundle"), "--crash=both");
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const std::vector<std::string> reports = list(reportsFolder());
    ASSERT_EQ(reports.size(), 1u);
    const std::string report = readFile(reportsFolder() + "/" + reports[0]);
    const size_t crashed = report.find("(crashed):\n");
    ASSERT_NE(crashed, std::string::npos) << report;
    EXPECT_EQ(report.find("(crashed):\n", crashed + 1), std::string::npos) << report;
    EXPECT_EQ(report.find("Signal:", report.find("Signal:") + 1), std::string::npos) << report;
    EXPECT_NE(report.find("\nBinaries:\n"), std::string::npos) << report;
    EXPECT_NE(report.find("last words before the both crash\n"), std::string::npos) << report;
}

namespace {

// This test program as a crash report names it, and the folder of its debug
// file under `debugRoot`/.build-id/, made here.
struct ThisProgram {
    std::string path;
    std::string buildId;
    unsigned long offset = 0;  // of symbolizedHere in the program's file
    std::string debugFolder;
};

ThisProgram thisProgram(const std::string& debugRoot) {
    ThisProgram program;
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) > 0) program.path = self;
    dl_iterate_phdr(findProgramBuildId, &program.buildId);
    uintptr_t bias = 0;
    dl_iterate_phdr(findProgramBias, &bias);
    program.offset =
        static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&symbolizedHere) - bias);
    if (program.buildId.size() > 2) {
        program.debugFolder = debugRoot + "/.build-id/" + program.buildId.substr(0, 2);
        platform::createDirectoryWithIntermediates(program.debugFolder, nullptr);
    }
    return program;
}

}  // namespace

// A binary that is gone is read from its debug file, found by build id.
TEST(CrashSymbols, FindsTheDebugFileByBuildId) {
    TempDir dir;
    const std::string debugRoot = dir.file("debug");
    const ThisProgram self = thisProgram(debugRoot);
    ASSERT_FALSE(self.path.empty());
    ASSERT_FALSE(self.debugFolder.empty());
    ASSERT_EQ(symlink(self.path.c_str(),
                      (self.debugFolder + "/" + self.buildId.substr(2) + ".debug").c_str()),
              0);
    char frame[128];
    snprintf(frame, sizeof frame, "#0 0x0000000000001000 /opt/gone/test_base + 0x%lx", self.offset);
    const std::string report = std::string("Thread 1 \"main\" (crashed):\n") + frame +
                               "\n\nBinaries:\n0x1 - 0x2 /opt/gone/test_base build-id " +
                               self.buildId + "\n";
    const std::string readable = platform::symbolizeCrashReport(report, debugRoot);
    EXPECT_NE(readable.find(std::string(frame) + "\n      symbolizedHere(int) at /"),
              std::string::npos)
        << readable;
    // Without the debug file, the frame stays as it was.
    EXPECT_EQ(platform::symbolizeCrashReport(report, dir.file("nothing")), report);
}

// A stripped binary (as a package installs it) is read from its separate
// debug file, found by the build id both carry.
TEST(CrashSymbols, StrippedBinaryIsReadFromItsSeparateDebugFile) {
    if (system("command -v objcopy >/dev/null && command -v strip >/dev/null") != 0)
        GTEST_SKIP() << "objcopy and strip are not installed";
    TempDir dir;
    const std::string debugRoot = dir.file("debug");
    const ThisProgram self = thisProgram(debugRoot);
    ASSERT_FALSE(self.path.empty());
    ASSERT_FALSE(self.debugFolder.empty());
    const std::string debugFile = self.debugFolder + "/" + self.buildId.substr(2) + ".debug";
    const std::string stripped = dir.file("test_base");
    const std::string commands = "objcopy --only-keep-debug '" + self.path + "' '" + debugFile +
                                 "' && strip --strip-all -o '" + stripped + "' '" + self.path + "'";
    ASSERT_EQ(system(commands.c_str()), 0) << commands;

    char frame[4200];
    snprintf(frame, sizeof frame, "#0 0x0000000000001000 %s + 0x%lx", stripped.c_str(),
             self.offset);
    const std::string report = std::string("Thread 1 \"main\" (crashed):\n") + frame +
                               "\n\nBinaries:\n0x1 - 0x2 " + stripped + " build-id " +
                               self.buildId + "\n";
    const std::string readable = platform::symbolizeCrashReport(report, debugRoot);
    EXPECT_TRUE(std::regex_search(
        readable,
        std::regex(R"(\n +symbolizedHere\(int\) at /\S*/DiagnosticReportsTest\.cpp:[0-9]+\n)")))
        << readable;
    // The stripped binary alone knows nothing of it.
    EXPECT_EQ(
        platform::symbolizeCrashReport(report, dir.file("nothing")).find("DiagnosticReportsTest"),
        std::string::npos);
}

namespace {

struct CrashCase {
    const char* kind;
    int signal;
    const char* signalLine;
    const char* threadName;
    std::vector<std::string> functions;  // of the crash child, innermost first
};

class CrashReportTest : public DiagnosticReportsTest,
                        public ::testing::WithParamInterface<CrashCase> {};

}  // namespace

// A crash in our code, read back as the next start collects it: the signal and
// where it happened, the crashing thread by name, the functions of our code
// with their files and lines, the binaries with build ids, and the end of the log.
TEST_P(CrashReportTest, NamesTheCrashingFunctionsWithFileAndLine) {
    const CrashCase& c = GetParam();
    const std::string option = std::string("--crash=") + c.kind;
    const int status = runCrashChild(dir.file("bundle"), option.c_str());
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
    EXPECT_EQ(WTERMSIG(status), c.signal);

    const std::vector<std::string> reports = list(reportsFolder());
    ASSERT_EQ(reports.size(), 1u);
    sleep(1);  // the child's own start made a collection in its second
    const std::string folder = supportFolder() + "/" + start();
    const std::string report = readFile(folder + "/" + reports[0]);
    EXPECT_NE(report.find(c.signalLine), std::string::npos) << report;
    EXPECT_TRUE(std::regex_search(report, std::regex(std::string("\nThread [0-9]+ \"") +
                                                     c.threadName + "\" \\(crashed\\):\n")))
        << report;
    EXPECT_NE(report.find("\nRegisters:\n"), std::string::npos) << report;
    for (const std::string& function : c.functions)
        EXPECT_TRUE(namesFunctionAndLine(report, function)) << function << "\n" << report;
    // The innermost frame of our code comes before its caller.
    if (c.functions.size() > 1) {
        EXPECT_LT(report.find("\n      " + c.functions[0]),
                  report.find("\n      " + c.functions[1]));
    }
    EXPECT_TRUE(
        std::regex_search(report, std::regex(R"(\n0x[0-9a-f]+ - 0x[0-9a-f]+ \S*crash_child )"
                                             R"(build-id [0-9a-f]{16,}\n)")))
        << report;
    EXPECT_TRUE(std::regex_search(report, std::regex(R"(/libc\.so\.6 build-id [0-9a-f]{16,}\n)")))
        << report;
    const size_t tail = report.find("\nApplication log (last lines):\n");
    ASSERT_NE(tail, std::string::npos) << report;
    EXPECT_NE(report.find(std::string("last words before the ") + c.kind + " crash", tail),
              std::string::npos)
        << report;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CrashReportTest,
    ::testing::Values(CrashCase{"null",
                                SIGSEGV,
                                "Signal: 11 (SIGSEGV)\nCode: 1 (SEGV_MAPERR)\nFault address: 0x0\n",
                                "crash_child",
                                {"storeThrough", "writeThroughNull", "main"}},
                      CrashCase{"thread",
                                SIGSEGV,
                                "Signal: 11 (SIGSEGV)\nCode: 1 (SEGV_MAPERR)\nFault address: 0x0\n",
                                "worker",
                                {"storeThrough", "writeThroughNull"}},
                      CrashCase{"abort",
                                SIGABRT,
                                "Signal: 6 (SIGABRT)\nCode: -6 (SI_TKILL)\n",
                                "crash_child",
                                {"abortHere", "main"}},
                      CrashCase{"divide",
                                SIGFPE,
                                "Signal: 8 (SIGFPE)\nCode: 1 (FPE_INTDIV)\nFault address: 0x",
                                "crash_child",
                                {"divideByZero", "main"}}),
    [](const ::testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.kind); });

namespace {

// The lines of `report` from the header of the thread named `name` up to the
// next thread or the binary list.
std::string threadSection(const std::string& report, const std::string& name) {
    const size_t at = report.find(" \"" + name + "\"");
    if (at == std::string::npos) return {};
    size_t end = report.find("\nThread ", at);
    end = std::min(end, report.find("\nBinaries:", at));
    return report.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

size_t countOf(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

}  // namespace

// Every thread of the process is in the report with its name: those
// registered for captures and a plain thread never registered with their
// functions, file and line; one that does not answer by name alone, without
// delaying the end.
TEST_F(DiagnosticReportsTest, CrashReportListsEveryThreadWithTheStacksItCanTake) {
    const auto started = std::chrono::steady_clock::now();
    const int status = runCrashChild(dir.file("bundle"), "--crash=threads");
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_LT(took, std::chrono::seconds(20));
    const std::vector<std::string> reports = list(reportsFolder());
    ASSERT_EQ(reports.size(), 1u);
    sleep(1);
    const std::string report = readFile(supportFolder() + "/" + start() + "/" + reports[0]);

    EXPECT_EQ(countOf(report, "\nThread "), 4u) << report;
    const std::string crashed = threadSection(report, "crash_child");
    EXPECT_EQ(crashed.find(" \"crash_child\" (crashed):\n"), 0u) << report;
    EXPECT_TRUE(namesFunctionAndLine(crashed, "crashAmongThreads")) << report;
    const std::string painter = threadSection(report, "painter");
    EXPECT_EQ(painter.find(" \"painter\":\n#0 0x"), 0u) << report;
    EXPECT_TRUE(namesFunctionAndLine(painter, "waitInPainter")) << report;
    EXPECT_NE(painter.find("Korvel::XCThread::Entry()"), std::string::npos) << report;
    EXPECT_EQ(threadSection(report, "deaf"), " \"deaf\" (no stack: it did not answer in time)\n")
        << report;
    const std::string helper = threadSection(report, "helper");
    EXPECT_EQ(helper.find(" \"helper\":\n#0 0x"), 0u) << report;
    EXPECT_TRUE(namesFunctionAndLine(helper, "pauseInHelper")) << report;
}

// A fault inside the allocator, holding the lock every later allocation waits
// for, still leaves a whole report: nothing at the crash allocates.
TEST_F(DiagnosticReportsTest, CrashHoldingTheAllocatorLockStillLeavesAReport) {
    const int status = runCrashChild(dir.file("bundle"), "--crash=allocator");
    if (WIFEXITED(status) && WEXITSTATUS(status) == 6)
        GTEST_SKIP() << "the sanitizer's allocator cannot be replaced";
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const std::vector<std::string> reports = list(reportsFolder());
    ASSERT_EQ(reports.size(), 1u);
    sleep(1);
    const std::string report = readFile(supportFolder() + "/" + start() + "/" + reports[0]);
    for (const char* function : {"writeThroughNull", "faultInsideMalloc", "malloc", "main"})
        EXPECT_TRUE(namesFunctionAndLine(threadSection(report, "crash_child"), function))
            << function << "\n"
            << report;
    EXPECT_TRUE(namesFunctionAndLine(threadSection(report, "painter"), "waitInPainter")) << report;
    EXPECT_NE(report.find("\nApplication log (last lines):\n"), std::string::npos) << report;
}

// The main loop blocked for longer than the watchdog's time leaves a hang
// report, which the next start collects and makes readable; the application
// goes on once the loop turns again.
TEST_F(DiagnosticReportsTest, BlockedMainLoopLeavesAHangReportAndTheApplicationGoesOn) {
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    const pid_t child = fork();
    if (child == 0) {
        alarm(60);
        dup2(output[1], 1);
        close(output[0]);
        close(output[1]);
        setenv("VXR_HANG_SECONDS", "1", 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        execl(KORVEL_HANG_CHILD, KORVEL_HANG_CHILD, dir.file("bundle").c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(output[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<size_t>(n));
    close(output[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(said, "recovered, 1 hang report(s)\n");

    const std::vector<std::string> reports = list(reportsFolder());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].substr(reports[0].size() - 5), ".hang");
    EXPECT_TRUE(platform::isCrashReportName(reports[0], "SampleRenderLog")) << reports[0];
    sleep(1);
    const std::string folder = supportFolder() + "/" + start();
    EXPECT_EQ(list(folder),
              (std::vector<std::string>{"SampleRenderLog.txt", reports[0], reports[0] + ".raw"}));
    const std::string report = readFile(folder + "/" + reports[0]);
    EXPECT_TRUE(std::regex_search(report, std::regex("\nHang: the main loop has not turned for "
                                                     "[0-9]+ s\nTime: ")))
        << report;
    EXPECT_NE(report.find(" \"watchdog\" (writing this report)\n"), std::string::npos) << report;
    const std::string main = threadSection(report, "hang_child");
    EXPECT_EQ(main.find(" \"hang_child\" (main):\n#0 0x"), 0u) << report;
    EXPECT_TRUE(std::regex_search(
        main, std::regex(R"(\n +blockMainLoop\(int\) at \S*hang_child\.cpp:[0-9]+)")))
        << report;
    EXPECT_NE(report.find("\nBinaries:\n"), std::string::npos) << report;
}

// Where coredumpctl is found and the previous run did not end normally, the
// collection also keeps its record of the program's newest crash since the
// previous start and after our own report; without one, or from a coredumpctl
// that fails or does not answer in time, nothing is kept and nothing is said.
TEST_F(DiagnosticReportsTest, KeepsTheSystemsCrashRecordWhenThereIsOne) {
    const std::string bin = dir.file("bin");
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    const std::string fake = bin + "/coredumpctl";
    const std::string record = "           PID: 4242 (test_base)\n        Signal: 11 (SEGV)\n";
    platform::createDirectoryWithIntermediates(reportsFolder(), nullptr);
    const std::string ours = reportsFolder() + "/SampleRenderLog_2021-01-01-000000.crash";
    writeFile(ours, "our report");
    const time_t later = time(nullptr) + 100;
    const struct timespec times[2] = {{later, 0}, {later, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, ours.c_str(), times, 0), 0);
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);

    const char* const recordScript = "echo \"$@\" > \"$0.args\"\nprintf '%s' \"$RECORD\"\n";
    const struct {
        const char* name;
        const char* script;  // null: no coredumpctl
        bool endedNormally;  // the previous run's log ends with its closing banner
        bool kept;
    } cases[] = {
        {"normal end", recordScript, true, false},
        {"record", recordScript, false, true},
        {"none", "echo 'No coredumps found.' >&2\nexit 1\n", false, false},
        {"stuck", "exec /bin/sleep 30\n", false, false},
        {"absent", nullptr, false, false},
    };
    const std::string savedPath = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", bin.c_str(), 1);
    setenv("RECORD", record.c_str(), 1);
    for (const auto& c : cases) {
        unlink(fake.c_str());
        if (c.script) {
            writeFile(fake, std::string("#!/bin/sh\n") + c.script);
            chmod(fake.c_str(), 0755);
        }
        sleep(1);  // a collection of its own
        writeFile(logPath(), c.endedNormally ? "Message : \\/\\/\\/ Start time\n"
                                               "Message : /\\/\\/\\ Application was terminated "
                                               "normally\n"
                                             : "Message : the last line before a crash\n");
        testsupport::CaptureStderr said;
        const auto started = std::chrono::steady_clock::now();
        const std::string folder = supportFolder() + "/" + start();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << c.name;
        const std::vector<std::string> files = list(folder);
        const bool kept =
            std::find(files.begin(), files.end(), "SampleRenderLog_coredumpctl.txt") != files.end();
        EXPECT_EQ(kept, c.kept) << c.name;
        if (kept) {
            EXPECT_EQ(readFile(folder + "/SampleRenderLog_coredumpctl.txt"), record);
            // Asked for this program's newest crash after our report.
            EXPECT_EQ(readFile(fake + ".args"), "info --no-pager -1 --since=@" +
                                                    std::to_string(later + 1) + " " + self + "\n");
        }
        // After a normal end, not even asked.
        if (c.endedNormally) {
            EXPECT_NE(access((fake + ".args").c_str(), F_OK), 0) << c.name;
        }
        unlink((fake + ".args").c_str());
        EXPECT_EQ(said.text().find("coredumpctl"), std::string::npos) << said.text();
    }
    setenv("PATH", savedPath.c_str(), 1);
    unsetenv("RECORD");
}

namespace {

// Starts crash_child in the test's world and waits until it is ready; it dies
// once `release` is closed.
pid_t startCrashChild(const std::string& bundle, int release[2]) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        dup2(release[0], 0);
        dup2(ready[1], 1);
        close(release[0]);
        close(release[1]);
        close(ready[0]);
        close(ready[1]);
        execl(KORVEL_CRASH_CHILD, KORVEL_CRASH_CHILD, bundle.c_str(), "--wait",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    char said[6] = {};
    const ssize_t n = read(ready[0], said, sizeof said);
    close(ready[0]);
    return n == 6 ? child : -1;
}

}  // namespace

// Old reports beyond the newest twenty of the application go at the start;
// two processes that crash together both keep their report.
TEST_F(DiagnosticReportsTest, CrashReportsAreKeptApartAndPrunedToTheNewestTwenty) {
    platform::createDirectoryWithIntermediates(reportsFolder(), nullptr);
    const time_t now = time(nullptr);
    std::vector<std::string> older;
    for (int i = 0; i < 25; ++i) {
        // One a day going back; names and times agree except that the name
        // order is reversed, so that times, not names, decide.
        const std::string name = platform::crashReportName("SampleRenderLog", 1000000000 - i, 0);
        const std::string path = reportsFolder() + "/" + name;
        writeFile(path, "report " + std::to_string(i));
        const struct timespec times[2] = {{now - i * 86400, 0}, {now - i * 86400, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        older.push_back(name);
    }
    // Not reports of this application: left alone whatever their age.
    const std::vector<std::string> others = {"Other_2000-01-01-000000.crash",
                                             "SampleRenderLog_notes.crash",
                                             "SampleRenderLog_Other_2000-01-01-000000.crash",
                                             "SampleRenderLog_2000-01-01-000000.crash.txt"};
    for (const std::string& name : others) {
        writeFile(reportsFolder() + "/" + name, "not ours");
        const struct timespec times[2] = {{0, 0}, {0, 0}};
        utimensat(AT_FDCWD, (reportsFolder() + "/" + name).c_str(), times, 0);
    }

    int release[2];
    ASSERT_EQ(pipe(release), 0);
    const pid_t first = startCrashChild(dir.file("bundle"), release);
    const pid_t second = startCrashChild(dir.file("bundle"), release);
    close(release[0]);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    // Both have started: closing the pipe makes them die together.
    close(release[1]);
    for (const pid_t child : {first, second}) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
    }

    std::vector<std::string> kept, fresh;
    for (const std::string& name : list(reportsFolder())) {
        if (std::find(others.begin(), others.end(), name) != others.end()) continue;
        if (std::find(older.begin(), older.end(), name) != older.end())
            kept.push_back(name);
        else
            fresh.push_back(name);
    }
    // The newest twenty survive the first start; the second start, seeing the
    // same twenty, removes nothing more.
    std::vector<std::string> newest(older.begin(), older.begin() + 20);
    std::sort(newest.begin(), newest.end());
    EXPECT_EQ(kept, newest);
    for (const std::string& name : others)
        EXPECT_EQ(readFile(reportsFolder() + "/" + name), "not ours") << name;

    ASSERT_EQ(fresh.size(), 2u) << "both crashes keep a report";
    std::cout << "reports of the two crashes: " << fresh[0] << ", " << fresh[1] << "\n";
    std::vector<std::string> processes;
    for (const std::string& name : fresh) {
        EXPECT_TRUE(platform::isCrashReportName(name, "SampleRenderLog")) << name;
        const std::string report = readFile(reportsFolder() + "/" + name);
        EXPECT_NE(report.find("Signal: 11 (SIGSEGV)"), std::string::npos) << report;
        const size_t at = report.find("Process: ");
        ASSERT_NE(at, std::string::npos);
        processes.push_back(report.substr(at, report.find('\n', at) - at));
    }
    EXPECT_NE(processes[0], processes[1]);
}

TEST(CrashReportName, TellsTheApplicationsReportsFromOtherFiles) {
    const struct {
        const char* name;
        bool report;
    } cases[] = {
        {"App_2026-12-13-144502.crash", true},
        {"App_2026-12-13-144502_1.crash", true},
        {"App_2026-12-13-144502_12.crash", true},
        {"App_2026-12-13-144502_.crash", false},
        {"App_2026-12-13-144502_x.crash", false},
        {"App_2026-12-13-14450.crash", false},
        {"App_2026-12-13_144502.crash", false},
        {"App_Other_2026-12-13-144502.crash", false},
        {"Apps_2026-12-13-144502.crash", false},
        {"App_2026-12-13-144502.crash.bak", false},
        {"App_2026-12-13-144502.hang", true},
        {"App_2026-12-13-144502_3.hang", true},
        {"App_2026-12-13-14450.hang", false},
        {"App_2026-12-13-144502.hang.txt", false},
        {"App_.hang", false},
        {"App_2026-12-13-1445.crash", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::isCrashReportName(c.name, "App"), c.report) << c.name;
}

namespace {

// Starts within one second share the collection of that second: each keeps
// its previous log under a name of its own, and nothing is lost. The folders
// of the coming seconds are made beforehand, as earlier starts of the same
// second would have, with their own copies.
TEST_F(DiagnosticReportsTest, StartsWithinOneSecondKeepEveryPreviousLog) {
    const time_t now = time(nullptr);
    std::vector<std::string> prepared;
    for (time_t second = now; second < now + 5; ++second) {
        char stamp[32];
        struct tm local;
        localtime_r(&second, &local);
        strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
        const std::string folder = supportFolder() + "/" + kPrefix + stamp;
        ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
        writeFile(folder + "/SampleRenderLog.txt", "an earlier start of this second\n");
        prepared.push_back(folder);
    }
    std::vector<std::string> previousLogs;
    for (int run = 0; run < 4; ++run) {
        previousLogs.push_back("Message : the log of run " + std::to_string(run) + "\n");
        writeFile(logPath(), previousLogs.back());
        testsupport::CaptureStderr said;
        start();
        EXPECT_EQ(std::string::npos, said.text().find("could not be kept")) << said.text();
    }
    for (const std::string& folder : prepared)
        EXPECT_EQ("an earlier start of this second\n", readFile(folder + "/SampleRenderLog.txt"));
    std::string kept;
    for (const std::string& collection : collections())
        for (const std::string& name : list(supportFolder() + "/" + collection))
            kept += readFile(supportFolder() + "/" + collection + "/" + name);
    for (const std::string& log : previousLogs)
        EXPECT_NE(std::string::npos, kept.find(log)) << log;
}

// Logs moved aside are pruned like the collections: the nine newest stay,
// and files that merely look alike are left alone.
TEST_F(DiagnosticReportsTest, LogsKeptAsideArePrunedToTheNewestNine) {
    std::vector<std::string> kept;
    for (int i = 0; i < 12; ++i) {
        char name[96];
        snprintf(name, sizeof name, "SampleRenderLog.txt.kept-2020-01-%02d-120000", i + 1);
        kept.push_back(name);
        if (i == 11) kept.back() += "-3";  // the third of that second
    }
    for (const std::string& name : kept)
        writeFile(supportFolder() + "/" + name, "kept\n");
    writeFile(supportFolder() + "/SampleRenderLog.txt.kept-mine", "the user's own\n");
    start();
    const std::vector<std::string> left = list(supportFolder());
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(i >= 3, std::find(left.begin(), left.end(), kept[i]) != left.end()) << kept[i];
    EXPECT_EQ("the user's own\n", readFile(supportFolder() + "/SampleRenderLog.txt.kept-mine"));
}

}  // namespace
