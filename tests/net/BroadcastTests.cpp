#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "NetTestHelpers.h"
#include "net/CNetworkServerBroadcast.h"

using Korvel::CNetworkServerBroadcast;
using nettest::OpenDescriptorCount;
using nettest::PortHolder;

namespace {

// A UDP request listener on a port that was free a moment ago.
class BroadcastTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int attempt = 0; attempt < 20 && mPort == 0; ++attempt) {
            const unsigned short candidate = PortHolder(0, SOCK_DGRAM).port();
            try {
                mListener.initServerConnection(candidate);
                mPort = candidate;
            } catch (const std::runtime_error&) {
            }
        }
        ASSERT_NE(mPort, 0);
    }

    // Sends one datagram from a socket of our own to the listener on the loopback address.
    void Send(const std::string& bytes) {
        const int descriptor = socket(AF_INET, SOCK_DGRAM, 0);
        ASSERT_GE(descriptor, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(mPort);
        const ssize_t sent = sendto(descriptor, bytes.data(), bytes.size(), 0,
                                    reinterpret_cast<sockaddr*>(&address), sizeof address);
        close(descriptor);
        ASSERT_EQ(sent, static_cast<ssize_t>(bytes.size()));
    }

    CNetworkServerBroadcast mListener;
    unsigned short mPort = 0;
};

}  // namespace

TEST_F(BroadcastTest, ReturnsTheRequestTextAndItsSender) {
    Send("hello");
    std::string sender = "unset";
    EXPECT_EQ(mListener.waitRequest(&sender), "hello");
    EXPECT_EQ(sender, "127.0.0.1");
    Send("no sender wanted");
    EXPECT_EQ(mListener.waitRequest(nullptr), "no sender wanted");
}

TEST_F(BroadcastTest, RequestTextEndsAtTheFirstZeroByte) {
    Send(std::string("abc\0def", 7));
    EXPECT_EQ(mListener.waitRequest(nullptr), "abc");
}

TEST_F(BroadcastTest, LongDatagramIsCutTo512Bytes) {
    std::string longRequest;
    for (int i = 0; i < 600; ++i)
        longRequest += static_cast<char>('a' + i % 26);
    Send(longRequest);
    Send("next");
    std::string sender;
    EXPECT_EQ(mListener.waitRequest(&sender), longRequest.substr(0, 512));
    // The cut-off bytes are gone; the next datagram comes whole.
    EXPECT_EQ(mListener.waitRequest(&sender), "next");
}

TEST_F(BroadcastTest, EmptyDatagramGivesEmptyTextAndLeavesTheSender) {
    Send("");
    std::string sender = "unchanged";
    EXPECT_EQ(mListener.waitRequest(&sender), "");
    EXPECT_EQ(sender, "unchanged");
}

TEST_F(BroadcastTest, TakenPortThrowsWithoutLeakingTheSocket) {
    const int before = OpenDescriptorCount();
    CNetworkServerBroadcast second;
    const nettest::Outcome outcome =
        nettest::RunCaptured([&] { second.initServerConnection(mPort); });
    EXPECT_EQ(outcome.thrown, "CNetworkServerBroadcast::initServerConnection - Can't bind to port");
    EXPECT_EQ(outcome.printed,
              "Throwing exception: (CNetworkServerBroadcast::initServerConnection - Can't bind to "
              "port)\n");
    EXPECT_EQ(OpenDescriptorCount(), before);
    std::string sender = "unchanged";
    EXPECT_EQ(second.waitRequest(&sender), "");
    EXPECT_EQ(sender, "unchanged");
}

TEST(CNetworkServerBroadcast, UnopenedListenerReturnsEmptyText) {
    CNetworkServerBroadcast listener;
    std::string sender = "unchanged";
    EXPECT_EQ(listener.waitRequest(&sender), "");
    EXPECT_EQ(sender, "unchanged");
}
