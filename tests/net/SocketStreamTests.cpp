/*
 * Tests CSocketStream over real loopback connections, mostly using a client stream and its
 * accepted counterpart set up by ConnectedPair. They check the connection details each side
 * reports, full-size transfers in both directions, zero-size and closed-stream transfers, HasData
 * polling, and writes to a peer that has gone. RunCaptured collects printed text and exception
 * messages, so destructor output and failed connects can be compared exactly. OpenDescriptorCount,
 * taken before and after, shows that failed connects leave no socket open.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "NetTestHelpers.h"

using Korvel::CNetworkClient;
using Korvel::CNetworkServer;
using Korvel::CSocketStream;
using nettest::ConnectedPair;
using nettest::kLoopback;
using nettest::OpenDescriptorCount;
using nettest::Outcome;
using nettest::PortHolder;
using nettest::RunCaptured;

namespace {

// Waits (without any time limit of its own) until the stream reports waiting data.
bool WaitForData(const CSocketStream& stream) {
    // Polls up to 10000 times with a 1 ms sleep between tries, so it returns false after roughly
    // ten seconds or more instead of waiting forever.
    for (int i = 0; i < 10000; ++i) {
        if (stream.HasData()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Byte i is i * 131 + (i >> 9) + seed, cut to 8 bits. The i * 131 part alone repeats every 256
// bytes, and the i >> 9 term shifts it every 512 bytes, so a misplaced block fails the comparison.
// With seed 1, byte 0 is 1, byte 1 is 132 and byte 512 is 2.
std::vector<unsigned char> Pattern(size_t size, unsigned seed) {
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(i * 131 + (i >> 9) + seed);
    return bytes;
}

}  // namespace

TEST(SocketStream, ClientAndAcceptedStreamDescribeTheirConnection) {
    ConnectedPair pair;
    ASSERT_TRUE(pair.client && pair.accepted);
    EXPECT_TRUE(pair.client->IsConnected());
    EXPECT_TRUE(pair.client->IsLocalClient());
    EXPECT_EQ(pair.client->getClientIP(), "127.0.0.1");
    EXPECT_EQ(pair.client->getPort(), pair.port);

    EXPECT_TRUE(pair.accepted->IsConnected());
    EXPECT_TRUE(pair.accepted->IsLocalClient());
    EXPECT_EQ(pair.accepted->getClientIP(), "127.0.0.1");
    // The accepted side reports port 0, while the client side above reports the port it connected
    // to.
    EXPECT_EQ(pair.accepted->getPort(), 0);
}

TEST(SocketStream, LocalFlagComparesTheAddressTextAsGiven) {
    // "127.1" names the loopback address too, but is not the local address's dotted form.
    CNetworkServer server;
    server.initServerConnection(0);
    std::unique_ptr<CSocketStream> client(
        CNetworkClient::CreateClientSocketStream("127.1", server.GetOpenedPortNumber()));
    EXPECT_TRUE(client->IsConnected());
    // The connect succeeds and the IP comes back dotted, yet IsLocalClient is false: the local
    // flag follows the address text passed in, not the resolved address.
    EXPECT_FALSE(client->IsLocalClient());
    EXPECT_EQ(client->getClientIP(), "127.0.0.1");
}

TEST(SocketStream, DefaultConstructedStreamHasNoConnectionAndPrintsNothing) {
    auto stream = std::make_unique<CSocketStream>();
    char byte = 0;
    EXPECT_FALSE(stream->IsConnected());
    EXPECT_FALSE(stream->IsLocalClient());
    EXPECT_FALSE(stream->HasData());
    EXPECT_EQ(stream->getClientIP(), "");
    EXPECT_EQ(stream->getPort(), 0);
    // Without a connection, read and write give 0, not the -1 that a closed connected stream
    // gives, and destruction prints nothing.
    EXPECT_EQ(stream->read(&byte, 1), 0);
    EXPECT_EQ(stream->write(&byte, 1), 0);
    stream->Close();
    EXPECT_EQ(RunCaptured([&] { stream.reset(); }).printed, "");
}

TEST(SocketStream, TransfersLargeBuffersBothWays) {
    ConnectedPair pair;
    // Larger than one transfer chunk, and not a multiple of it.
    const auto toServer = Pattern(700001, 1);
    const auto toClient = Pattern(450003, 2);
    ssize_t clientWrote = 0;
    std::vector<unsigned char> serverGot(toServer.size());
    ssize_t serverRead = 0;
    // The server side needs its own thread because the client writes 700001 bytes before reading;
    // with nobody reading, that write would block once the socket buffers filled. The server reads
    // everything first and only then answers.
    std::thread server([&] {
        serverRead = pair.accepted->read(serverGot.data(), serverGot.size());
        EXPECT_EQ(pair.accepted->write(toClient.data(), toClient.size()),
                  static_cast<ssize_t>(toClient.size()));
    });
    clientWrote = pair.client->write(toServer.data(), toServer.size());
    std::vector<unsigned char> clientGot(toClient.size());
    // These checks expect one read or write call to cover the whole buffer, so the stream must
    // loop over partial socket transfers itself.
    const ssize_t clientRead = pair.client->read(clientGot.data(), clientGot.size());
    server.join();

    EXPECT_EQ(clientWrote, static_cast<ssize_t>(toServer.size()));
    EXPECT_EQ(serverRead, static_cast<ssize_t>(toServer.size()));
    EXPECT_EQ(clientRead, static_cast<ssize_t>(toClient.size()));
    EXPECT_TRUE(serverGot == toServer);
    EXPECT_TRUE(clientGot == toClient);
}

TEST(SocketStream, ReadReturnsWhatArrivedWhenThePeerCloses) {
    ConnectedPair pair;
    ASSERT_EQ(pair.accepted->write("0123456789", 10), 10);
    // Destroying the sending side after 10 bytes makes the 100-byte read return those 10 instead
    // of waiting for more.
    pair.accepted.reset();
    char buffer[100] = {};
    EXPECT_EQ(pair.client->read(buffer, sizeof buffer), 10);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    // Further reads see the end of the stream.
    EXPECT_EQ(pair.client->read(buffer, sizeof buffer), 0);
}

TEST(SocketStream, SizeZeroLeavesTheSocketAlone) {
    ConnectedPair pair;
    char byte = 0;
    // On a closed stream a real transfer fails, one of size 0 is not even tried.
    pair.client->Close();
    EXPECT_EQ(pair.client->read(&byte, 0), 0);
    EXPECT_EQ(pair.client->write(&byte, 0), 0);
    // A closed stream fails real transfers with -1, so the 0 results above come from the size
    // check alone.
    EXPECT_EQ(pair.client->read(&byte, 1), -1);
    EXPECT_EQ(pair.client->write(&byte, 1), -1);
    // On an open one it leaves waiting bytes where they are.
    ConnectedPair other;
    ASSERT_EQ(other.accepted->write("y", 1), 1);
    EXPECT_EQ(other.client->read(nullptr, 0), 0);
    EXPECT_EQ(other.client->read(&byte, 1), 1);
    EXPECT_EQ(byte, 'y');
}

TEST(SocketStream, ClosedStreamKeepsItsRecord) {
    ConnectedPair pair;
    pair.client->Close();
    pair.client->Close();
    // Close, even when called twice, keeps the recorded details, so IsConnected stays true; only
    // HasData reflects the closed socket.
    EXPECT_TRUE(pair.client->IsConnected());
    EXPECT_TRUE(pair.client->IsLocalClient());
    EXPECT_EQ(pair.client->getClientIP(), "127.0.0.1");
    EXPECT_EQ(pair.client->getPort(), pair.port);
    EXPECT_FALSE(pair.client->HasData());
    EXPECT_EQ(RunCaptured([&] { pair.client.reset(); }).printed,
              "CSocketStream::~CSocketStream - Client delete\n");
}

TEST(SocketStream, HasDataReportsWaitingBytesAndPeerClose) {
    ConnectedPair pair;
    EXPECT_FALSE(pair.client->HasData());
    ASSERT_EQ(pair.accepted->write("abc", 3), 3);
    EXPECT_TRUE(WaitForData(*pair.client));
    char buffer[3];
    ASSERT_EQ(pair.client->read(buffer, 3), 3);
    EXPECT_FALSE(pair.client->HasData());
    pair.accepted.reset();
    // With no bytes waiting, HasData turns true again once the peer closes, because end of stream
    // is a readable state.
    EXPECT_TRUE(WaitForData(*pair.client));
}

TEST(SocketStream, HasDataWorksForDescriptorsAbove1024) {
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // Raises the soft descriptor limit to 1100 if the hard limit allows it, and skips the test
    // otherwise, so the filler descriptors below can be opened.
    if (limit.rlim_cur < 1100) {
        if (limit.rlim_max < 1100) GTEST_SKIP() << "descriptor limit too low";
        rlimit raised = limit;
        raised.rlim_cur = 1100;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &raised), 0);
    }
    // Fill the low descriptors so that the sockets get numbers above 1024.
    std::vector<int> fillers;
    // Opens /dev/null until a descriptor numbered 1030 or more exists or open fails, which pushes
    // the sockets made next above 1024, the usual FD_SETSIZE for select().
    while (fillers.empty() || fillers.back() < 1030) {
        const int descriptor = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) break;
        fillers.push_back(descriptor);
    }
    {
        // The block closes the pair's sockets before the fillers are closed and the old limit is
        // put back.
        ConnectedPair pair;
        EXPECT_FALSE(pair.client->HasData());
        ASSERT_EQ(pair.accepted->write("z", 1), 1);
        EXPECT_TRUE(WaitForData(*pair.client));
    }
    for (int descriptor : fillers)
        close(descriptor);
    setrlimit(RLIMIT_NOFILE, &limit);
}

TEST(SocketStream, WriteToGonePeerReturnsMinusOneWithoutSignal) {
    ConnectedPair pair;
    pair.accepted.reset();
    const std::vector<char> block(65536, 'w');
    // The first writes may still be taken by the local stack; once the peer's reset is
    // back, write fails. A broken-pipe signal would end the test program here.
    ssize_t result = 0;
    // Allows at most 1000 writes of 64 KiB; result starts at 0, so at least one write is always
    // tried.
    for (int i = 0; i < 1000 && result != -1; ++i)
        result = pair.client->write(block.data(), block.size());
    EXPECT_EQ(result, -1);
}

TEST(SocketStream, DestructionPrintsTheSideOfTheStream) {
    // The pair is held by pointer so that each side's destruction, and then the server's, can be
    // captured separately.
    auto pair = std::make_unique<ConnectedPair>();
    EXPECT_EQ(RunCaptured([&] { pair->client.reset(); }).printed,
              "CSocketStream::~CSocketStream - Client delete\n");
    EXPECT_EQ(RunCaptured([&] { pair->accepted.reset(); }).printed,
              "CSocketStream::~CSocketStream - Server delete\n");
    // The server itself prints nothing.
    EXPECT_EQ(RunCaptured([&] { pair.reset(); }).printed, "");
}

TEST(SocketStream, AcceptedStreamOutlivesItsServer) {
    auto server = std::make_unique<CNetworkServer>();
    server->initServerConnection(0);
    std::unique_ptr<CSocketStream> client(
        CNetworkClient::CreateClientSocketStream(kLoopback, server->GetOpenedPortNumber()));
    std::unique_ptr<CSocketStream> accepted(server->WaitClientConnection());
    server.reset();
    ASSERT_EQ(client->write("ping", 4), 4);
    char buffer[4];
    ASSERT_EQ(accepted->read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "ping");
}

TEST(SocketStream, RefusedConnectionPrintsThrowsAndClosesTheSocket) {
    PortHolder refusing(0);  // bound, not listening: connects are refused
    ASSERT_NE(refusing.port(), 0);
    const int before = OpenDescriptorCount();
    // The delete never runs because the factory throws. RunCaptured records the exception text and
    // the output, in which the stream's delete message follows the throw announcement, and the
    // descriptor count confirms that its socket was closed.
    const Outcome outcome = RunCaptured(
        [&] { delete CNetworkClient::CreateClientSocketStream(kLoopback, refusing.port()); });
    EXPECT_EQ(outcome.thrown, "CNetworkClient::CreateClientSocketStream - Can't connect socket");
    EXPECT_EQ(outcome.printed,
              "CNetworkClient::CreateClientSocketStream - Can't connect socket error = 111\n"
              "Throwing exception: (CNetworkClient::CreateClientSocketStream - Can't connect "
              "socket)\n"
              "CSocketStream::~CSocketStream - Client delete\n");
    EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST(SocketStream, MissingAddressIsAConnectFailure) {
    const int before = OpenDescriptorCount();
    // A null address fails like a refused connect: the same exception, but a different error
    // number in the printed line.
    const Outcome outcome =
        RunCaptured([] { delete CNetworkClient::CreateClientSocketStream(nullptr, 80); });
    EXPECT_EQ(outcome.thrown, "CNetworkClient::CreateClientSocketStream - Can't connect socket");
    EXPECT_EQ(outcome.printed,
              "CNetworkClient::CreateClientSocketStream - Can't connect socket error = 22\n"
              "Throwing exception: (CNetworkClient::CreateClientSocketStream - Can't connect "
              "socket)\n"
              "CSocketStream::~CSocketStream - Client delete\n");
    EXPECT_EQ(OpenDescriptorCount(), before);
}
