// One running copy per user: a second start brings the first to the front,
// is told the truth when the first does not answer, and nobody else (another
// user, a silent client) can block or stall either of them.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "OtherUser.h"
#include "TestSupport.h"
#include "UiToolkit.h"
#include "platform/services/SingleInstance.h"
#include "platform/ui/ScreenCapture.h"

using platform::SingleInstance;
using testsupport::TempDir;

namespace {

class SingleInstanceTest : public testing::Test {
protected:
    void SetUp() override {
        ensureOffscreenToolkit();
        const char* previous = getenv("XDG_RUNTIME_DIR");
        if (previous) saved = previous;
        chmod(runtime.path().c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    }
    void TearDown() override {
        if (saved)
            setenv("XDG_RUNTIME_DIR", saved->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    // A second start on another thread while this one runs its event loop.
    SingleInstance::Claim SecondStart(int timeBoundMs,
                                      const std::vector<std::string>& arguments = {}) {
        auto second = std::async(std::launch::async, [&] {
            SingleInstance instance(kKey);
            instance.setTimeBound(timeBoundMs);
            return instance.claim(arguments);
        });
        while (second.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
            platform::processEventsFor(0.005);
        return second.get();
    }
    static int Connect(const std::string& path) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
        close(fd);
        return -1;
    }

    static constexpr const char* kKey = "/data\ncom.example.Sample";
    TempDir runtime;
    std::optional<std::string> saved;
};

// The first copy answers at once, even while a silent client of the same
// user holds a connection open.
TEST_F(SingleInstanceTest, ASecondStartBringsTheFirstToTheFrontDespiteASilentClient) {
    SingleInstance first(kKey);
    first.setTimeBound(60000);  // a stalled loop would keep the second start waiting
    ASSERT_EQ(SingleInstance::Claim::Claimed, first.claim());
    int activations = 0;
    first.setActivationHandler([&] { ++activations; });
    EXPECT_EQ(0u, first.socketPath().rfind(runtime.path() + "/", 0)) << first.socketPath();

    const int silent = Connect(first.socketPath());
    ASSERT_GE(silent, 0);
    EXPECT_EQ(SingleInstance::Claim::OtherRunning, SecondStart(5000));
    EXPECT_EQ(1, activations);
    close(silent);
}

// A later start's arguments reach the running copy as they were, bytes and
// all, after it came to the front; a start without any only brings it there.
TEST_F(SingleInstanceTest, ASecondStartHandsItsArgumentsToTheFirst) {
    SingleInstance first(kKey);
    ASSERT_EQ(SingleInstance::Claim::Claimed, first.claim());
    std::vector<std::string> events;
    first.setActivationHandler([&] { events.push_back("front"); });
    first.setArgumentsHandler([&](const std::vector<std::string>& arguments) {
        for (const std::string& argument : arguments)
            events.push_back(argument);
    });
    const std::vector<std::string> arguments = {"/data/one.tga", "two words\nand a line", "",
                                                std::string(10000, 'x')};
    EXPECT_EQ(SingleInstance::Claim::OtherRunning, SecondStart(5000, arguments));
    std::vector<std::string> expected = {"front"};
    expected.insert(expected.end(), arguments.begin(), arguments.end());
    EXPECT_EQ(expected, events);

    events.clear();
    EXPECT_EQ(SingleInstance::Claim::OtherRunning, SecondStart(5000));
    EXPECT_EQ(std::vector<std::string>{"front"}, events);
}

// Requests that are not whole or not well formed are dropped unanswered,
// and the running copy neither comes to the front nor opens anything.
TEST_F(SingleInstanceTest, MalformedRequestsAreDroppedUnanswered) {
    SingleInstance first(kKey);
    ASSERT_EQ(SingleInstance::Claim::Claimed, first.claim());
    int calls = 0;
    first.setActivationHandler([&] { ++calls; });
    first.setArgumentsHandler([&](const std::vector<std::string>&) { ++calls; });
    const std::string requests[] = {
        std::string("open 2\none\0", 11),       // an argument short
        std::string("open 1\none\0extra", 16),  // bytes after the last
        "open 99999\n",                         // too many
        "open x\n",                             // no count
        "activate\nmore",                       // bytes after the request
        "hello\n",                              // unknown
        std::string(100, 'a'),                  // no end of line
    };
    for (const std::string& request : requests) {
        const int fd = Connect(first.socketPath());
        ASSERT_GE(fd, 0);
        auto reply = std::async(std::launch::async, [fd, &request] {
            send(fd, request.data(), request.size(), MSG_NOSIGNAL);
            shutdown(fd, SHUT_WR);
            char buffer[8] = {};
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
        });
        while (reply.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
            platform::processEventsFor(0.005);
        EXPECT_EQ("", reply.get()) << request;
        close(fd);
    }
    EXPECT_EQ(0, calls);
}

// A first copy whose event loop does not run (hung, stopped): the second
// start is told so once the bound has passed.
TEST_F(SingleInstanceTest, AFirstCopyThatDoesNotAnswerIsSaidSo) {
    SingleInstance first(kKey);
    ASSERT_EQ(SingleInstance::Claim::Claimed, first.claim());  // no handler: nobody listens
    SingleInstance second(kKey);
    second.setTimeBound(300);
    EXPECT_EQ(SingleInstance::Claim::NotAnswering, second.claim());
}

// Once the first copy has ended (or was killed and left its socket), the
// next start is the one copy.
TEST_F(SingleInstanceTest, AfterTheFirstCopyEndsTheNextStartClaims) {
    std::string socketPath;
    {
        SingleInstance first(kKey);
        ASSERT_EQ(SingleInstance::Claim::Claimed, first.claim());
        socketPath = first.socketPath();
    }
    // A socket file left behind, as by a copy that was killed.
    const int stale = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(0, bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address));
    close(stale);
    SingleInstance next(kKey);
    next.setTimeBound(300);
    EXPECT_EQ(SingleInstance::Claim::Claimed, next.claim());
}

// Another user can neither reach the channel nor take it: with the session's
// folder theirs, the start uses a private folder of its own instead.
TEST_F(SingleInstanceTest, AnotherUserCannotReachNorBlockTheChannel) {
    testsupport::OtherUser other;
    if (!other.available()) GTEST_SKIP() << other.reason;
    SingleInstance first(kKey);
    ASSERT_EQ(SingleInstance::Claim::Claimed, first.claim());
    const std::string path = first.socketPath();
    EXPECT_EQ(1, other.run([&] { return Connect(path) >= 0 ? 0 : 1; }));

    // The other user's folder offered as the session's: not used.
    TempDir theirs;
    ASSERT_EQ(0, chown(theirs.path().c_str(), other.uid, other.gid));
    ASSERT_EQ(0, chmod(theirs.path().c_str(), 0700));
    setenv("XDG_RUNTIME_DIR", theirs.path().c_str(), 1);
    SingleInstance elsewhere(std::string(kKey) + "-elsewhere");
    EXPECT_EQ(SingleInstance::Claim::Claimed, elsewhere.claim());
    EXPECT_NE(0u, elsewhere.socketPath().rfind(theirs.path(), 0)) << elsewhere.socketPath();
    struct stat st;
    ASSERT_EQ(0, stat(elsewhere.socketPath().c_str(), &st));
    EXPECT_EQ(geteuid(), st.st_uid);
}

}  // namespace
