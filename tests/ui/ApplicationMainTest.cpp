// The entry point, through a small application run as a child process: its
// options, the headless run, the warnings for an incomplete bundle, and a
// running copy that takes the arguments of a second start and quits when its
// last window closes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"

using testsupport::ProgramResult;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

constexpr const char* kStartBanner = "Message : /\\/\\/\\ ";
constexpr const char* kEndBanner = "Message : /\\/\\/\\ Application was terminated normally";

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The path after "<label>: " in a program's output, or empty.
std::string pathAfter(const std::string& out, const std::string& label) {
    const size_t at = out.find(label + ": ");
    if (at == std::string::npos) return {};
    const size_t start = at + label.size() + 2;
    return out.substr(start, out.find('\n', start) - start);
}

// Whether the end banner is the log's last entry.
bool endsWithTheEndBanner(const std::string& log) {
    const size_t end = log.find(kEndBanner);
    return end != std::string::npos &&
           log.find("Message : ", log.find("--\\/--", end) + 1) == std::string::npos;
}

class ApplicationMainTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "LANGUAGE",
                                 "LC_ALL", "LC_MESSAGES", "LANG", "QT_QPA_PLATFORM",
                                 "ENTRY_CHILD_BUNDLE", "ENTRY_CHILD_NO_ARGUMENTS"}) {
            const char* value = getenv(name);
            saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
        mkdir(dir.file("runtime").c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", dir.file("runtime").c_str(), 1);
        unsetenv("LANGUAGE");
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        unsetenv("ENTRY_CHILD_NO_ARGUMENTS");
        setenv("LANG", "C", 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("ENTRY_CHILD_BUNDLE", dir.file("bundle").c_str(), 1);
        writeBundle(kInfo, true, true);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    // A bundle with the Info keys given, the "ISOLanguage" string and the
    // English translations when asked.
    void writeBundle(const std::map<std::string, std::string>& info, bool language,
                     bool translations) {
        const std::string root = dir.file("bundle");
        for (const std::string& folder : {root, root + "/Resources", root + "/Resources/en.lproj",
                                          root + "/Resources/ToolTips"})
            mkdir(folder.c_str(), 0755);
        std::string plist = "<plist><dict>";
        for (const auto& [key, value] : info)
            plist += "<key>" + key + "</key><string>" + value + "</string>";
        writeFile(root + "/Info.plist", plist + "</dict></plist>");
        const std::string strings = root + "/Resources/en.lproj/Localizable.strings";
        const std::string table = root + "/Resources/ToolTips/Translations_en.xml";
        unlink(strings.c_str());
        unlink(table.c_str());
        if (language) writeFile(strings, "\"ISOLanguage\" = \"en\";\n");
        if (translations)
            writeFile(table,
                      "<?xml version=\"1.0\"?>\n<KorvelLocalizableStrings><LocalizableString>"
                      "<ID>str_Ok</ID><text>OK</text></LocalizableString>"
                      "</KorvelLocalizableStrings>\n");
    }

    ProgramResult run(const std::vector<std::string>& args) {
        return testsupport::runProgram(ENTRY_CHILD, args, dir.path());
    }

    const std::map<std::string, std::string> kInfo = {
        {"CFBundleIdentifier", "com.example.EntryChild"},
        {"CFBundleName", "Entry Child"},
        {"CFBundleVersion", "2.1.0.7"},
        {"CFBundleShortVersionString", "2.1"}};
    TempDir dir;
    std::map<std::string, std::optional<std::string>> saved;
};

TEST_F(ApplicationMainTest, OptionsAnswerWithoutStartingTheApplication) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: entry-child [--headless] [file...]\n", ""},
        {{"-h"}, 0, "Usage: entry-child", ""},
        {{"--version"}, 0, "entry-child 2.1\n", ""},
        {{"--bogus"}, 2, "", "entry-child: unknown option '--bogus'\nUsage: entry-child"},
    };
    for (const Case& c : cases) {
        const ProgramResult result = run(c.args);
        EXPECT_EQ(result.status, c.status) << c.args[0] << "\n" << result.err;
        EXPECT_TRUE(contains(result.out, c.out)) << c.args[0] << "\n" << result.out;
        EXPECT_TRUE(contains(result.err, c.err)) << c.args[0] << "\n" << result.err;
    }
    // Nothing was started: no log, no data folder.
    EXPECT_FALSE(testsupport::exists(dir.file("data")));

    // An application that takes no arguments refuses them.
    setenv("ENTRY_CHILD_NO_ARGUMENTS", "1", 1);
    const ProgramResult refused = run({"picture.tga"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(contains(refused.err, "entry-child: unexpected argument 'picture.tga'"))
        << refused.err;
}

TEST_F(ApplicationMainTest, HeadlessRunLaunchesOnceRendersTheWindowAndEndsTheLog) {
    const ProgramResult result = run({"--headless", "--", "one.tga", "-dash.tga"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_FALSE(contains(result.err, "warning")) << result.err;
    EXPECT_EQ(count(result.out, "launched "), 1u) << result.out;
    // Handed over as absolute paths, after the launch; "--" ends the options.
    const size_t launched = result.out.find("launched 1\n");
    const size_t first = result.out.find("open /");
    EXPECT_LT(launched, first) << result.out;
    EXPECT_TRUE(contains(result.out, "/one.tga\n")) << result.out;
    EXPECT_TRUE(contains(result.out, "/-dash.tga\n")) << result.out;

    const std::string logPath = pathAfter(result.out, "Log");
    const std::string picture = pathAfter(result.out, "Main window");
    ASSERT_FALSE(logPath.empty()) << result.out;
    EXPECT_EQ(logPath.substr(logPath.rfind('/')), "/EntryChildRenderLog.txt");
    EXPECT_EQ(picture.substr(0, picture.rfind('.')), logPath.substr(0, logPath.rfind('.')));
    EXPECT_EQ(readFile(picture).substr(1, 3), "PNG");
    const std::string log = readFile(logPath);
    EXPECT_EQ(count(log, kStartBanner) - count(log, kEndBanner), 1u) << log;
    EXPECT_TRUE(endsWithTheEndBanner(log)) << log;
    EXPECT_FALSE(contains(log, "Warning : ")) << log;
}

TEST_F(ApplicationMainTest, IncompleteBundlesAreReportedOnStandardErrorAndInTheLog) {
    struct Case {
        const char* what;
        std::optional<std::string> missingKey;  // an Info key left out
        bool language, translations, bundle;
        const char* problem;
    };
    const Case cases[] = {
        {"no bundle", std::nullopt, true, true, false, "no application bundle was found"},
        {"no name", "CFBundleName", true, true, true,
         "the bundle's Info.plist has no CFBundleName"},
        {"no version", "CFBundleShortVersionString", true, true, true,
         "Info.plist has no CFBundleShortVersionString"},
        {"no language", std::nullopt, false, true, true, "no \"ISOLanguage\" string"},
        {"no translations", std::nullopt, true, false, true,
         "has no Resources/ToolTips/Translations_en.xml"},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> info = kInfo;
        if (c.missingKey) info.erase(*c.missingKey);
        writeBundle(info, c.language, c.translations);
        setenv("ENTRY_CHILD_BUNDLE", c.bundle ? dir.file("bundle").c_str() : "/nonexistent", 1);
        const ProgramResult result = run({"--headless"});
        EXPECT_EQ(result.status, 0) << c.what << "\n" << result.err;
        EXPECT_TRUE(contains(result.err, "entry-child: warning: ")) << c.what;
        EXPECT_TRUE(contains(result.err, c.problem)) << c.what << "\n" << result.err;
        const std::string logPath = pathAfter(result.out, "Log");
        const std::string log = readFile(logPath);
        const size_t warning = log.find("Warning : ");
        ASSERT_NE(warning, std::string::npos) << c.what << "\n" << log;
        EXPECT_TRUE(contains(log.substr(warning), c.problem)) << c.what << "\n" << log;
        unlink(logPath.c_str());
    }
}

// A child that runs its event loop (a platform with a screen of its own),
// its output in files.
class RunningChild {
public:
    explicit RunningChild(const TempDir& dir) : mOut(dir.file("first.out")) {
        // Everything made before the fork: the child only calls what is safe there.
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("QT_QPA_PLATFORM=", 0) != 0) mEnvironment.push_back(*e);
        mEnvironment.push_back("QT_QPA_PLATFORM=minimal");
        std::vector<char*> environment;
        for (std::string& entry : mEnvironment)
            environment.push_back(entry.data());
        environment.push_back(nullptr);
        const int out = open(mOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        mPid = fork();
        if (mPid == 0) {
            dup2(out, 1);
            dup2(out, 2);
            alarm(60);  // bounded whatever happens
            execle(ENTRY_CHILD, ENTRY_CHILD, static_cast<char*>(nullptr), environment.data());
            _exit(127);
        }
        close(out);
    }
    ~RunningChild() {
        if (mPid > 0 && waitpid(mPid, nullptr, WNOHANG) == 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
    }
    std::string output() const { return readFile(mOut); }
    // Waits up to 20 seconds for `part` in the output.
    bool waitFor(const std::string& part) const {
        for (int i = 0; i < 400; ++i) {
            if (contains(output(), part)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // The exit status once it ended within 20 seconds, else -1.
    int waitForExit() {
        for (int i = 0; i < 400; ++i) {
            int status = 0;
            if (waitpid(mPid, &status, WNOHANG) == mPid) {
                mPid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

private:
    std::string mOut;
    std::vector<std::string> mEnvironment;
    pid_t mPid = -1;
};

TEST_F(ApplicationMainTest, ASecondStartHandsOverItsArgumentsAndTheLastWindowClosedQuits) {
    RunningChild first(dir);
    ASSERT_TRUE(first.waitFor("launched 1\n")) << first.output();

    const ProgramResult second = run({"one.tga", "two words.tga"});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(contains(second.err, "already running; the arguments were handed to it"))
        << second.err;
    EXPECT_FALSE(contains(second.out, "launched")) << second.out;
    ASSERT_TRUE(first.waitFor("/two words.tga\n")) << first.output();
    EXPECT_TRUE(contains(first.output(), "/one.tga\n")) << first.output();

    const ProgramResult third = run({});
    EXPECT_EQ(third.status, 0) << third.err;
    EXPECT_TRUE(contains(third.err, "already running; its window was brought to the front"))
        << third.err;

    // Its only window closed, the running copy ends its log and quits.
    EXPECT_EQ(run({"close-window"}).status, 0);
    ASSERT_EQ(first.waitForExit(), 0) << first.output();
    const std::string out = first.output();
    EXPECT_EQ(count(out, "launched "), 1u) << out;
    const std::string log = readFile(pathAfter(out, "Log"));
    EXPECT_TRUE(endsWithTheEndBanner(log)) << log;
}

}  // namespace
