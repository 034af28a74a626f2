// The status centre: one shared instance, flags that start NO, observers
// told on every set, the waiting thread held strongly, and the two lock flags
// kept in the user defaults where another process finds them.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "platform/UserDefaults.h"
#include "ui/MCStatusCenter.h"

namespace {

struct FlagCase {
    const char* key;
    bool (MCStatusCenter::*get)() const;
    void (MCStatusCenter::*set)(bool);
};

const FlagCase kFlags[] = {
#define MC_STATUS_FLAG_CASE(getter, setter) \
    {#getter, &MCStatusCenter::getter, &MCStatusCenter::setter},
    MC_STATUS_FLAGS(MC_STATUS_FLAG_CASE)
#undef MC_STATUS_FLAG_CASE
        {"isSideBarLocked", &MCStatusCenter::isSideBarLocked, &MCStatusCenter::setIsSideBarLocked},
    {"isBottomBarLocked", &MCStatusCenter::isBottomBarLocked,
     &MCStatusCenter::setIsBottomBarLocked},
};

// A status centre of its own, so that the shared one's state does not matter.
struct FreshCenter : MCStatusCenter {};

struct Recorder : platform::KeyValueObserver {
    std::vector<std::string> keys;
    void observeValueForKeyPath(const std::string& key, platform::Object*, void*) override {
        keys.push_back(key);
    }
};

class Worker : public Korvel::XCThread {
public:
    Worker() : XCThread("worker") {}
    void Run() override {}
};

// Gives the test a user-defaults store of its own.
class StatusCenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = getenv("XDG_CONFIG_HOME")) mSaved = old;
        setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
        platform::UserDefaults::resetStandard();
    }
    void TearDown() override {
        if (mSaved)
            setenv("XDG_CONFIG_HOME", mSaved->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        platform::UserDefaults::resetStandard();
    }
    std::optional<std::string> stored(const char* key) const {
        return platform::UserDefaults(platform::UserDefaults::standardPath()).dataForKey(key);
    }

    testsupport::TempDir dir;

private:
    std::optional<std::string> mSaved;
};

}  // namespace

TEST_F(StatusCenterTest, EveryFlagStartsNoAndNotifiesOnEverySet) {
    ASSERT_EQ(std::size(kFlags), 29u);
    FreshCenter center;
    EXPECT_EQ(center.waitingThread(), nullptr);
    for (const FlagCase& f : kFlags) {
        SCOPED_TRACE(f.key);
        EXPECT_FALSE((center.*f.get)());
        Recorder recorder;
        center.addObserver(&recorder, f.key);
        (center.*f.set)(true);
        EXPECT_TRUE((center.*f.get)());
        (center.*f.set)(true);  // same value: observers hear it all the same
        (center.*f.set)(false);
        EXPECT_FALSE((center.*f.get)());
        center.removeObserver(&recorder, f.key);
        EXPECT_EQ(recorder.keys, std::vector<std::string>(3, f.key));
    }
}

TEST_F(StatusCenterTest, SettingOneFlagLeavesTheOthers) {
    FreshCenter center;
    center.setIsRendering(true);
    center.setIsApplicationActive(true);
    for (const FlagCase& f : kFlags) {
        const std::string key = f.key;
        EXPECT_EQ((center.*f.get)(), key == "isRendering" || key == "isApplicationActive") << key;
    }
}

TEST_F(StatusCenterTest, WaitingThreadIsHeldUntilCleared) {
    FreshCenter center;
    Recorder recorder;
    center.addObserver(&recorder, "waitingThread");
    auto worker = std::make_shared<Worker>();
    const std::weak_ptr<Worker> watch = worker;
    center.setWaitingThread(worker);
    worker.reset();
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(center.waitingThread().get(), watch.lock().get());
    center.setWaitingThread(nullptr);
    EXPECT_TRUE(watch.expired());
    center.removeObserver(&recorder, "waitingThread");
    EXPECT_EQ(recorder.keys.size(), 2u);
}

TEST_F(StatusCenterTest, SharedIsMadeOnceEvenFromSeveralThreads) {
    std::vector<MCStatusCenter*> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = MCStatusCenter::shared(); });
    for (std::thread& t : threads)
        t.join();
    ASSERT_NE(seen[0], nullptr);
    for (MCStatusCenter* c : seen)
        EXPECT_EQ(c, seen[0]);
    EXPECT_EQ(MCStatusCenter::shared<FreshCenter>(), nullptr);
}

TEST_F(StatusCenterTest, LockFlagsLiveInTheUserDefaults) {
    MCStatusCenter& center = *MCStatusCenter::shared();
    EXPECT_FALSE(center.isSideBarLocked());  // a fresh installation
    EXPECT_FALSE(center.isBottomBarLocked());
    center.setIsSideBarLocked(true);
    EXPECT_EQ(stored(kIsSideBarLocked), std::string("\x01", 1));
    EXPECT_EQ(stored(kIsBottomBarLocked), std::nullopt);
    center.setIsSideBarLocked(false);
    EXPECT_EQ(stored(kIsSideBarLocked), std::string("\x00", 1));

    // A value edited by hand as text still reads as a boolean.
    platform::UserDefaults::standard().setString(kIsBottomBarLocked, "YES");
    EXPECT_TRUE(center.isBottomBarLocked());
    platform::UserDefaults::standard().setString(kIsBottomBarLocked, "maybe");
    EXPECT_FALSE(center.isBottomBarLocked());
}

// The other half of the next test: runs only in the child process it starts.
TEST(StatusCenterChild, SeesTheParentsLockAndSetsItsOwn) {
    if (!getenv("KORVEL_STATUS_CENTER_CHILD")) GTEST_SKIP() << "runs as a child process only";
    EXPECT_TRUE(MCStatusCenter::shared()->isSideBarLocked());
    EXPECT_FALSE(MCStatusCenter::shared()->isBottomBarLocked());
    MCStatusCenter::shared()->setIsBottomBarLocked(true);
}

TEST_F(StatusCenterTest, LockFlagsPersistAcrossProcesses) {
    MCStatusCenter::shared()->setIsSideBarLocked(true);

    // This test program again, running only the child test, with this store.
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    exe[n] = '\0';
    std::string filter = "--gtest_filter=StatusCenterChild.*";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.emplace_back("KORVEL_STATUS_CENTER_CHILD=1");
    std::vector<char*> envp, argv{exe, filter.data(), nullptr};
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execve(exe, argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // What the child wrote, read back here without any cached copy.
    platform::UserDefaults::resetStandard();
    EXPECT_TRUE(MCStatusCenter::shared()->isBottomBarLocked());
    EXPECT_TRUE(MCStatusCenter::shared()->isSideBarLocked());
}
