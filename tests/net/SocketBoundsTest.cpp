// Peers that hold a stream or a server: an idle client, a client that never
// reads, and a process out of descriptors while clients queue.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <future>
#include <string>
#include <vector>

#include "NetTestHelpers.h"

using namespace Korvel;
using nettest::ConnectedPair;
using nettest::RunCaptured;

namespace {

// Without settings, every stream is bounded; a bound set on one stream is
// that stream's alone.
TEST(SocketBounds, StreamsTakeTheDefaultsAndTheirOwnSettings) {
    EXPECT_GT(CSocketStream::GetDefaultReadTimeout(), 0);
    EXPECT_GT(CSocketStream::GetDefaultWriteTimeout(), 0);
    RunCaptured([] {
        ConnectedPair pair;
        EXPECT_EQ(CSocketStream::GetDefaultReadTimeout(), pair.accepted->GetReadTimeout());
        EXPECT_EQ(CSocketStream::GetDefaultWriteTimeout(), pair.client->GetWriteTimeout());
        pair.accepted->SetTimeouts(150, 250);
        EXPECT_EQ(150, pair.accepted->GetReadTimeout());
        EXPECT_EQ(250, pair.accepted->GetWriteTimeout());
        EXPECT_EQ(CSocketStream::GetDefaultReadTimeout(), pair.client->GetReadTimeout());
    });
}

// An idle client no longer holds the server's read, nor a client that never
// reads its write; what did arrive is still read, and the stream then says
// the peer is gone as before.
TEST(SocketBounds, IdlePeersEndReadsAndWritesWithATimeout) {
    RunCaptured([] {
        ConnectedPair pair;
        pair.accepted->SetTimeouts(200, 200);
        char buffer[16];
        errno = 0;
        EXPECT_EQ(-1, pair.accepted->read(buffer, sizeof buffer));
        EXPECT_EQ(ETIMEDOUT, errno);

        // More than the socket buffers hold, to a client that reads nothing.
        const std::vector<char> big(64 << 20, 'x');
        errno = 0;
        EXPECT_EQ(-1, pair.accepted->write(big.data(), big.size()));
        EXPECT_EQ(ETIMEDOUT, errno);

        // Bytes that come within the bound are read.
        ConnectedPair other;
        other.accepted->SetTimeouts(5000, 5000);
        ASSERT_EQ(5, other.client->write("hello", 5));
        other.client->Close();
        EXPECT_EQ(5, other.accepted->read(buffer, sizeof buffer));
    });
}

// A server out of descriptors while a client waits: the accept waits, with
// growing pauses (a handful of tries, not a spin), and takes the client once
// a descriptor is free.
TEST(SocketBounds, AcceptBacksOffWhileOutOfDescriptors) {
    const pid_t child = testsupport::startChild([] {
        CNetworkServer server;
        server.initServerConnection(0);
        std::unique_ptr<CSocketStream> client(CNetworkClient::CreateClientSocketStream(
            nettest::kLoopback, server.GetOpenedPortNumber()));
        // Take every descriptor left under a small limit.
        rlimit limit{64, 64};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 10;
        std::vector<int> held;
        for (int fd; (fd = dup(0)) >= 0;)
            held.push_back(fd);
        if (errno != EMFILE) return 11;
        std::unique_ptr<CSocketStream> accepted;
        auto waiting = std::async(std::launch::async, [&] {
            accepted.reset(server.WaitClientConnection());
            return accepted != nullptr;
        });
        if (waiting.wait_for(std::chrono::milliseconds(1500)) != std::future_status::timeout)
            return 12;  // it gave up (or spun into a failure) instead of waiting
        close(held.back());
        held.pop_back();
        if (waiting.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return 13;
        return waiting.get() ? 0 : 14;
    });
    EXPECT_EQ(0, testsupport::exitStatusOf(child));
}

}  // namespace
