// Peers that hold a stream or a server: an idle client, a client that never
// reads, and a process out of descriptors while clients queue.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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

// The accepting side of the test below, on a thread of its own.
struct Acceptor {
    CNetworkServer* server = nullptr;
    std::atomic<int> state{-1};  // 0: started, 1: accept now, 2: accepted, 3: failed
    CSocketStream* accepted = nullptr;

    static void* Run(void* self) {
        auto* acceptor = static_cast<Acceptor*>(self);
        acceptor->state = 0;
        while (acceptor->state.load() == 0)
            usleep(1000);
        try {
            acceptor->accepted = acceptor->server->WaitClientConnection();
            acceptor->state = acceptor->accepted ? 2 : 3;
        } catch (...) {
            acceptor->state = 3;
        }
        return nullptr;
    }
};

// A server out of descriptors while a client waits: the accept waits, with
// growing pauses (a handful of tries, not a spin), and takes the client once
// a descriptor is free.
TEST(SocketBounds, AcceptBacksOffWhileOutOfDescriptors) {
    const pid_t child = testsupport::startChild([] {
        CNetworkServer server;
        server.initServerConnection(0);
        std::unique_ptr<CSocketStream> client(CNetworkClient::CreateClientSocketStream(
            nettest::kLoopback, server.GetOpenedPortNumber()));
        // The accepting thread starts first: starting a thread may need what
        // is about to be taken. A plain thread: nothing of it runs on the
        // library's side once the descriptors are gone.
        Acceptor acceptor;
        acceptor.server = &server;
        pthread_t thread;
        if (pthread_create(&thread, nullptr, &Acceptor::Run, &acceptor) != 0) return 9;
        while (acceptor.state.load() != 0)
            usleep(1000);
        // Take every descriptor left under a small limit.
        rlimit limit{64, 64};
        std::vector<int> held;
        if (setrlimit(RLIMIT_NOFILE, &limit) == 0) {
            for (int fd; (fd = dup(0)) >= 0;)
                held.push_back(fd);
        }
        const bool exhausted = errno == EMFILE;
        acceptor.state = 1;
        // It waits (rather than giving up or spinning into a failure)...
        usleep(1500 * 1000);
        const int whileShort = acceptor.state.load();
        // ...and takes the client once a descriptor is free.
        if (!held.empty()) {
            close(held.back());
            held.pop_back();
        }
        for (int i = 0; i < 1000 && acceptor.state.load() == 1; ++i)
            usleep(10 * 1000);
        const int atEnd = acceptor.state.load();
        if (atEnd == 1) _exit(13);  // still blocked: the thread cannot be joined
        pthread_join(thread, nullptr);
        delete acceptor.accepted;
        if (!exhausted) return 10;
        if (whileShort != 1) return 12;
        return atEnd == 2 ? 0 : 14;
    });
    EXPECT_EQ(0, testsupport::exitStatusOf(child));
}

}  // namespace
