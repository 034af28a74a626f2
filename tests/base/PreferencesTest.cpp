// Preferences: typed values in the per-user defaults store, their encodings,
// reads with defaults, the shared renderer key, the media folder; the store's
// behaviour under killed writers, concurrent processes and unwritable folders.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "AppFixture.h"
#include "base/MCApplication4.h"
#include "base/XCPreferences4.h"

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
