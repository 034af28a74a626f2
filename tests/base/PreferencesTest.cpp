// Preferences: typed values in the per-user defaults store, their encodings,
// reads with defaults, the shared renderer key, the media folder; the store's
// behaviour under killed writers, concurrent processes and unwritable folders.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "AppFixture.h"
#include "base/MCApplication4.h"
#include "base/XCPreferences4.h"
#include "foundation/XCReporter.h"
#include "platform/UserFolders.h"

namespace {

class PreferencesTest : public ApplicationTest {
protected:
    std::string storePath() const { return platform::UserDefaults::standardPath(); }
    // What another process sees: a fresh store object on the same file.
    std::optional<std::string> reread(const std::string& key) const {
        return platform::UserDefaults(storePath()).dataForKey(key);
    }
};

// A child process that runs `body` and exits with its answer (0 for true).
template <class F>
pid_t runChild(F body) {
    const pid_t pid = fork();
    if (pid == 0) _exit(body() ? 0 : 1);
    return pid;
}

int waitChild(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

}  // namespace

TEST_F(PreferencesTest, StoreLivesInTheXdgConfigFolder) {
    EXPECT_EQ(storePath(), dir.file("config/Vexlor/com.example.Sample.conf"));
}

TEST_F(PreferencesTest, ValuesRoundTripWithTheirByteEncodings) {
    MCApplication4 app;
    ASSERT_TRUE(app.SetPreferenceData(pref_UseManualCamera, true));
    ASSERT_TRUE(app.SetPreferenceData(pref_RendererWidth, -2));
    ASSERT_TRUE(app.SetPreferenceData(pref_FocalInDegrees, 0.5));
    ASSERT_TRUE(app.SetPreferenceData(pref_RenderName, std::string("caf\xC3\xA9")));

    bool b = false;
    int i = 0;
    double d = 0;
    std::string s;
    EXPECT_TRUE(app.GetPreferenceData(pref_UseManualCamera, b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(app.GetPreferenceData(pref_RendererWidth, i));
    EXPECT_EQ(i, -2);
    EXPECT_TRUE(app.GetPreferenceData(pref_FocalInDegrees, d));
    EXPECT_EQ(d, 0.5);
    EXPECT_TRUE(app.GetPreferenceData(pref_RenderName, s));
    EXPECT_EQ(s, "caf\xC3\xA9");

    // The stored bytes, as another process reads them.
    EXPECT_EQ(reread("UseManualCamera"), std::string("\x01", 1));
    EXPECT_EQ(reread("RendererWidth"), std::string("\xFE\xFF\xFF\xFF", 4));
    EXPECT_EQ(reread("FocalInDegrees"), std::string("\x00\x00\x00\x00\x00\x00\xE0\x3F", 8));
    EXPECT_EQ(platform::UserDefaults(storePath()).stringForKey("RenderName"), "caf\xC3\xA9");
}

TEST_F(PreferencesTest, ReadsAsAnotherTypeAnswerFalseAndKeepTheFallback) {
    MCApplication4 app;
    int i = 0;
    EXPECT_FALSE(app.GetPreferenceData<int>(pref_DummyIntDataForTests, i, 7));  // never written
    EXPECT_EQ(i, 7);

    app.SetPreferenceData(pref_LocationTown, std::string("Lyon"));
    EXPECT_FALSE(app.GetPreferenceData<int>(pref_LocationTown, i, 9));  // text read as int
    EXPECT_EQ(i, 9);

    app.SetPreferenceData(pref_ImageFlag, true);
    double d = 1.5;
    EXPECT_FALSE(app.GetPreferenceData(pref_ImageFlag, d));  // 1 byte is no double
    EXPECT_EQ(d, 1.5);
    std::string s = "kept";
    EXPECT_FALSE(app.GetPreferenceData(pref_ImageFlag, s));  // data is no text
    EXPECT_EQ(s, "kept");
    bool b = false;
    EXPECT_TRUE(app.GetPreferenceData<bool>(pref_ImageFlag, b, false));
    EXPECT_TRUE(b);
}

TEST_F(PreferencesTest, EnumerationsReadFromTheirIntegers) {
    MCApplication4 app;
    app.SetPreferenceData(pref_EditFieldUnits, 2);
    XCPreferences4::EUnit unit = XCPreferences4::eUnitPixel;
    EXPECT_TRUE(app.GetPreferenceDataToEnum(pref_EditFieldUnits, unit, XCPreferences4::eUnitInch));
    EXPECT_EQ(unit, static_cast<XCPreferences4::EUnit>(2));
    XCPreferences4::ERenderPathConvention path = XCPreferences4::eRenderPathAsk;
    EXPECT_FALSE(app.GetPreferenceDataToEnum(pref_RenderToPath, path,
                                             XCPreferences4::eRenderPathLastFolder));
    EXPECT_EQ(path, XCPreferences4::eRenderPathLastFolder);
}

TEST_F(PreferencesTest, KeyTextsAndRendererGroups) {
    EXPECT_EQ(pref_AccuracyValue, "pref_AccuracyValue");
    EXPECT_EQ(pref_CurrentMode, "currentMode");
    EXPECT_EQ(pref_mOpenGLDisplayMode, "OpenGLDisplayMode");
    EXPECT_EQ(pref_EnableHardwareAcceleration, "HardwareAcceleration.Enabled");
    EXPECT_EQ(pref_Red_Fast.toneMappingExposure, "Renderer.Fast.Tone.Mapping.Exposure");
    EXPECT_EQ(pref_Red_White.ambientOcclusionSize, "Renderer.White.AmbientOcclusionSize");

    // White and Physic share one ambient-occlusion switch.
    MCApplication4 app;
    app.SetPreferenceData(pref_Red_White.useAmbientOcclusion, true);
    bool physic = false;
    EXPECT_TRUE(app.GetPreferenceData(pref_Red_Physic.useAmbientOcclusion, physic));
    EXPECT_TRUE(physic);
    bool fast = false;
    EXPECT_FALSE(app.GetPreferenceData(pref_Red_Fast.useAmbientOcclusion, fast));
}

TEST_F(PreferencesTest, StoredEmptyMediaFolderIsHonoured) {
    class WithDefault : public MCApplication4 {
    public:
        std::string GetDefaultMediaFolder() override { return "/default/media"; }
    } app;
    EXPECT_EQ(app.GetMediaFolder(), "/default/media");
    app.SetPreferenceData(pref_MediaFolderPath, std::string("/my/media"));
    EXPECT_EQ(app.GetMediaFolder(), "/my/media");
    app.SetPreferenceData(pref_MediaFolderPath, std::string());
    EXPECT_EQ(app.GetMediaFolder(), "");
}

TEST_F(PreferencesTest, WriteToAnUnwritableStoreAnswersFalse) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes through read-only folders";
    mkdir(dir.file("config").c_str(), 0500);
    MCApplication4 app;
    EXPECT_FALSE(app.SetPreferenceData(pref_OpenGLFps, 30));
}

TEST_F(PreferencesTest, WriteWhereTheStoreFolderCannotExistAnswersFalse) {
    writeFile(dir.file("config"), "a file, not a folder");
    platform::UserDefaults::resetStandard();
    MCApplication4 app;
    EXPECT_FALSE(app.SetPreferenceData(pref_OpenGLFps, 30));
    EXPECT_FALSE(app.SetPreferenceData(pref_RenderName, std::string("x")));
}

TEST_F(PreferencesTest, KilledWriterLeavesThePreviousStoreReadable) {
    MCApplication4 app;
    ASSERT_TRUE(app.SetPreferenceData(pref_PreviewZoom, 42));
    const std::string big(1 << 20, 'z');
    const pid_t writer = runChild([&] {
        platform::UserDefaults store(storePath());
        for (int n = 0;; ++n)
            store.setString("Big", big + std::to_string(n));
        return true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(writer, SIGKILL);
    waitChild(writer);

    platform::UserDefaults after(storePath());
    ASSERT_EQ(after.dataForKey("PreviewZoom"), std::string("\x2A\0\0\0", 4));
    const std::optional<std::string> last = after.stringForKey("Big");
    if (last) {
        EXPECT_EQ(last->compare(0, big.size(), big), 0);  // whole, never cut
    }
}

TEST_F(PreferencesTest, ConcurrentProcessesLoseNoWrite) {
    const std::string path = storePath();
    std::vector<pid_t> children;
    for (int c = 0; c < 2; ++c) {
        children.push_back(runChild([c, path] {
            platform::UserDefaults store(path);
            for (int k = 0; k < 25; ++k) {
                if (!store.setString("P" + std::to_string(c) + "K" + std::to_string(k), "v"))
                    return false;
            }
            return true;
        }));
    }
    for (pid_t child : children) {
        const int status = waitChild(child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    platform::UserDefaults store(path);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 25; ++k)
            EXPECT_EQ(store.stringForKey("P" + std::to_string(c) + "K" + std::to_string(k)), "v")
                << c << "/" << k;
}

namespace {

class CollectingReporter : public Korvel::XIReporter {
public:
    void Message(EMsgType kind, const char* text) override {
        if (kind == kError) errors.push_back(text);
    }
    std::vector<std::string> errors;
};

std::vector<std::string> namesIn(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name).rfind(prefix, 0) == 0) names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

}  // namespace

// A store that is a FIFO, a folder or a link to a FIFO is neither read nor
// written, and nothing blocks on it (a child process, ended by an alarm
// should it block).
TEST_F(PreferencesTest, StoreThatIsNotARegularFileIsRefusedWithoutBlocking) {
    const std::string path = storePath();
    ASSERT_TRUE(platform::createDirectoryWithIntermediates(dir.file("config/Vexlor"), nullptr));
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"a link to a FIFO", [&] { ASSERT_EQ(symlink(fifo.c_str(), path.c_str()), 0); }},
        {"a folder", [&] { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        struct stat before;
        ASSERT_EQ(lstat(path.c_str(), &before), 0);
        const pid_t child = runChild([] {
            alarm(60);
            CollectingReporter reporter;
            Korvel::XStPushReporter scope(&reporter, false);
            platform::UserDefaults::resetStandard();
            MCApplication4 app;
            int fps = 0;
            const bool refused = !app.SetPreferenceData(pref_OpenGLFps, 30) &&
                                 !app.GetPreferenceData(pref_OpenGLFps, fps) &&
                                 !platform::UserDefaults::standard().synchronize();
            return refused && !reporter.errors.empty() &&
                   reporter.errors[0].find("is not a regular file") != std::string::npos;
        });
        const int status = waitChild(child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        struct stat after;
        ASSERT_EQ(lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "left in place";
        EXPECT_EQ(after.st_mode, before.st_mode);
        if (S_ISDIR(after.st_mode))
            rmdir(path.c_str());
        else
            unlink(path.c_str());
    }
}

// A store that cannot be parsed is never rewritten: the first write moves it
// aside as "<name>.corrupt-<stamp>", says so, and writes a fresh store.
TEST_F(PreferencesTest, UnparsableStoreIsMovedAsideNotRewritten) {
    std::string garbage;
    unsigned seed = 12345;
    for (int i = 0; i < 4096; ++i) {
        seed = seed * 1103515245u + 12345u;
        garbage += static_cast<char>(seed >> 16);
    }
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"4 KB of garbage", garbage},
        {"a section without its ']'",
         "; my settings, with a comment\n[General\nRenderName=kept\nOpenGLFps=@ByteArray(x)\n"},
    };
    const std::string path = storePath();
    const std::string folder = dir.file("config/Vexlor");
    const std::string name = path.substr(path.rfind('/') + 1);
    ASSERT_TRUE(platform::createDirectoryWithIntermediates(folder, nullptr));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& old : namesIn(folder, name + ".corrupt-"))
            unlink((folder + "/" + old).c_str());
        writeFile(path, c.content);
        platform::UserDefaults::resetStandard();

        CollectingReporter reporter;
        Korvel::XStPushReporter scope(&reporter, false);
        MCApplication4 app;
        EXPECT_TRUE(app.SetPreferenceData(pref_PreviewZoom, 42));
        const std::vector<std::string> aside = namesIn(folder, name + ".corrupt-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(aside[0].size(), name.size() + std::string(".corrupt-").size() + 17);
        EXPECT_EQ(readFile(folder + "/" + aside[0]), c.content);
        EXPECT_EQ(reread("PreviewZoom"), std::string("\x2A\0\0\0", 4));
        // Nothing half-read from the spoilt store is carried into the fresh one.
        EXPECT_EQ(platform::UserDefaults(path).stringForKey("RenderName"), std::nullopt);
        EXPECT_EQ(readFile(path).find("kept"), std::string::npos);
        ASSERT_EQ(reporter.errors.size(), 1u);
        EXPECT_NE(reporter.errors[0].find("moved aside as " + folder + "/" + aside[0]),
                  std::string::npos)
            << reporter.errors[0];
        // The fresh store is written as usual from then on.
        EXPECT_TRUE(app.SetPreferenceData(pref_PreviewMaxSize, 7));
        EXPECT_EQ(namesIn(folder, name + ".corrupt-").size(), 1u);
        EXPECT_EQ(reporter.errors.size(), 1u);
    }
}

// A store spoilt while the application runs: the next write keeps the spoilt
// file aside and starts the fresh store from the values last read well.
TEST_F(PreferencesTest, StoreSpoiltWhileRunningKeepsTheLastGoodValues) {
    CollectingReporter reporter;
    Korvel::XStPushReporter scope(&reporter, false);
    MCApplication4 app;
    ASSERT_TRUE(app.SetPreferenceData(pref_RenderName, std::string("scene")));
    const std::string spoilt = "[General\nthis is not what was written\n";
    writeFile(storePath(), spoilt);
    ASSERT_TRUE(app.SetPreferenceData(pref_RendererWidth, 640));
    EXPECT_EQ(platform::UserDefaults(storePath()).stringForKey("RenderName"), "scene");
    EXPECT_EQ(reread("RendererWidth"), std::string("\x80\x02\0\0", 4));
    const std::string folder = dir.file("config/Vexlor");
    const std::vector<std::string> aside = namesIn(folder, "com.example.Sample.conf.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(folder + "/" + aside[0]), spoilt);
    EXPECT_EQ(reporter.errors.size(), 1u);
}
