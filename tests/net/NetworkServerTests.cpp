#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "NetTestHelpers.h"

using Korvel::CNetworkClient;
using Korvel::CNetworkServer;
using Korvel::CSocketStream;
using nettest::kLoopback;
using nettest::OpenDescriptorCount;
using nettest::Outcome;
using nettest::PortHolder;
using nettest::PortIsFree;
using nettest::RunCaptured;

namespace {

constexpr const char* kNoFreePort = "CNetworkServer::GetAvailablePortNumber - Can't find free port";

// A port taken by a held socket whose next port is free.
std::unique_ptr<PortHolder> TakenPortBeforeAFreeOne() {
    for (int attempt = 0; attempt < 50; ++attempt) {
        auto holder = std::make_unique<PortHolder>(0);
        if (holder->port() != 0 && holder->port() < 65535 && PortIsFree(holder->port() + 1))
            return holder;
    }
    return nullptr;
}

}  // namespace

TEST(GetAvailablePortNumber, SkipsTakenPortsAndReleasesThePortFound) {
    auto taken = TakenPortBeforeAFreeOne();
    ASSERT_TRUE(taken);
    const unsigned short p = taken->port();
    const int before = OpenDescriptorCount();
    EXPECT_EQ(CNetworkServer::GetAvailablePortNumber(0, p, p + 2), p + 1);
    EXPECT_TRUE(PortIsFree(p + 1));
    // A taken preferred port falls back to the range.
    EXPECT_EQ(CNetworkServer::GetAvailablePortNumber(p, p, p + 2), p + 1);
    EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST(GetAvailablePortNumber, FreePreferredPortWinsWithoutTryingTheRange) {
    auto taken = TakenPortBeforeAFreeOne();
    ASSERT_TRUE(taken);
    const unsigned short q = taken->port() + 1;
    // The range holds only the taken port: trying it would end in an error.
    EXPECT_EQ(CNetworkServer::GetAvailablePortNumber(q, taken->port(), taken->port()), q);
    EXPECT_TRUE(PortIsFree(q));
}

TEST(GetAvailablePortNumber, ThrowsWhenNoPortCanBeFound) {
    auto taken = TakenPortBeforeAFreeOne();
    ASSERT_TRUE(taken);
    const unsigned short p = taken->port();
    PortHolder high(65535);  // taken by us or by someone else: either way not free
    const int before = OpenDescriptorCount();
    struct Case {
        unsigned short preferred, first, last;
    };
    const Case cases[] = {
        {0, 5, 4},          // empty range: no port is tried
        {0, p, p},          // the only port is taken
        {p, p, p},          // taken preferred port and taken range
        {0, 0, 0},          // binding port 0 succeeds but names no port
        {0, 65535, 65535},  // a range ending at the last port ends
    };
    for (const Case& c : cases) {
        const Outcome outcome = RunCaptured(
            [&] { CNetworkServer::GetAvailablePortNumber(c.preferred, c.first, c.last); });
        EXPECT_EQ(outcome.thrown, kNoFreePort) << c.preferred << " " << c.first << " " << c.last;
        EXPECT_EQ(outcome.printed, std::string("Throwing exception: (") + kNoFreePort + ")\n");
    }
    EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST(CNetworkServer, PortZeroReportsThePortTheSystemChose) {
    CNetworkServer server;
    EXPECT_EQ(server.GetOpenedPortNumber(), 0);
    EXPECT_EQ(server.initServerConnection(0), 0);
    const unsigned short port = server.GetOpenedPortNumber();
    EXPECT_NE(port, 0);
    // Something really listens there.
    std::unique_ptr<CSocketStream> client(
        CNetworkClient::CreateClientSocketStream(kLoopback, port));
    std::unique_ptr<CSocketStream> accepted(server.WaitClientConnection());
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(accepted->IsConnected());
}

TEST(CNetworkServer, ListensOnTheGivenPort) {
    const unsigned short port = CNetworkServer::GetAvailablePortNumber(0, 20000, 40000);
    CNetworkServer server;
    ASSERT_EQ(server.initServerConnection(port), 0);
    EXPECT_EQ(server.GetOpenedPortNumber(), port);
    std::unique_ptr<CSocketStream> client(
        CNetworkClient::CreateClientSocketStream(kLoopback, port));
    std::unique_ptr<CSocketStream> accepted(server.WaitClientConnection());
    EXPECT_TRUE(accepted && accepted->IsLocalClient());
}

TEST(CNetworkServer, TakenPortThrowsAndLeavesTheServerIdle) {
    PortHolder taken(0);
    ASSERT_NE(taken.port(), 0);
    const int before = OpenDescriptorCount();
    CNetworkServer server;
    const Outcome outcome = RunCaptured([&] { server.initServerConnection(taken.port()); });
    EXPECT_EQ(outcome.thrown, "CNetworkServer::initServerConnection - Can't bind to port");
    EXPECT_EQ(outcome.printed,
              "Throwing exception: (CNetworkServer::initServerConnection - Can't bind to port)\n");
    EXPECT_EQ(server.GetOpenedPortNumber(), 0);
    EXPECT_EQ(server.WaitClientConnection(), nullptr);
    EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST(CNetworkServer, IdleServerHandsOutNoStream) {
    CNetworkServer server;
    EXPECT_EQ(server.WaitClientConnection(), nullptr);
    EXPECT_EQ(server.GetOpenedPortNumber(), 0);
}

TEST(CNetworkServer, SecondInitReplacesTheFirstSocket) {
    const int before = OpenDescriptorCount();
    {
        CNetworkServer server;
        server.initServerConnection(0);
        server.initServerConnection(0);
        EXPECT_NE(server.GetOpenedPortNumber(), 0);
        // Only the second socket is still open.
        EXPECT_EQ(OpenDescriptorCount(), before + 1);
    }
    EXPECT_EQ(OpenDescriptorCount(), before);
}
