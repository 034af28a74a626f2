#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "NetTestHelpers.h"
#include "TestSupport.h"

using Korvel::CNetworkClient;
using Korvel::CNetworkServer;
using Korvel::CSocketStream;

namespace {

constexpr int kClients = 50;
constexpr size_t kBytesPerClient = 1 << 20;
// Exchanged in uneven pieces larger than one transfer chunk of the streams.
constexpr size_t kPiece = 200000;
// Far beyond what the exchange needs, even under sanitizers: only there so that a
// stuck exchange fails the test instead of hanging it.
constexpr auto kDeadline = std::chrono::minutes(3);

// The byte a client sends at offset i; the server answers each byte xor 0xA5.
unsigned char PatternByte(uint32_t client, size_t i) {
    return static_cast<unsigned char>(i * 131 + (i >> 10) * 7 + client * 29);
}

// Failures seen by the worker threads, reported on the test thread.
class Failures {
public:
    void add(std::string text) {
        std::lock_guard lock(mMutex);
        mTexts.push_back(std::move(text));
    }
    std::vector<std::string> texts() {
        std::lock_guard lock(mMutex);
        return mTexts;
    }

private:
    std::mutex mMutex;
    std::vector<std::string> mTexts;
};

// Server side of one client: reads the client number, then checks each piece and
// sends it back transformed. Returns the bytes checked.
size_t ServeClient(CSocketStream& stream, Failures& failures) {
    uint32_t client = 0;
    if (stream.read(&client, sizeof client) != sizeof client) {
        failures.add("server: no client number");
        return 0;
    }
    std::vector<unsigned char> piece(kPiece);
    size_t checked = 0;
    while (checked < kBytesPerClient) {
        const size_t size = std::min(kPiece, kBytesPerClient - checked);
        if (stream.read(piece.data(), size) != static_cast<ssize_t>(size)) {
            failures.add("server: short read from client " + std::to_string(client));
            return checked;
        }
        for (size_t i = 0; i < size; ++i) {
            if (piece[i] != PatternByte(client, checked + i)) {
                failures.add("server: wrong byte from client " + std::to_string(client));
                return checked;
            }
            piece[i] ^= 0xA5;
        }
        if (stream.write(piece.data(), size) != static_cast<ssize_t>(size)) {
            failures.add("server: write failed to client " + std::to_string(client));
            return checked;
        }
        checked += size;
    }
    return checked;
}

// One client: sends its number and 1 MB, and checks the 1 MB that comes back.
size_t RunClient(uint32_t client, unsigned short port, Failures& failures) {
    std::unique_ptr<CSocketStream> stream;
    try {
        stream.reset(CNetworkClient::CreateClientSocketStream(nettest::kLoopback, port));
    } catch (const std::exception& error) {
        failures.add(std::string("client: ") + error.what());
        return 0;
    }
    if (stream->write(&client, sizeof client) != sizeof client) {
        failures.add("client: write failed");
        return 0;
    }
    std::vector<unsigned char> piece(kPiece);
    size_t checked = 0;
    while (checked < kBytesPerClient) {
        const size_t size = std::min(kPiece, kBytesPerClient - checked);
        for (size_t i = 0; i < size; ++i)
            piece[i] = PatternByte(client, checked + i);
        if (stream->write(piece.data(), size) != static_cast<ssize_t>(size) ||
            stream->read(piece.data(), size) != static_cast<ssize_t>(size)) {
            failures.add("client " + std::to_string(client) + ": transfer failed");
            return checked;
        }
        for (size_t i = 0; i < size; ++i) {
            if (piece[i] != (PatternByte(client, checked + i) ^ 0xA5)) {
                failures.add("client " + std::to_string(client) + ": wrong byte back");
                return checked;
            }
        }
        checked += size;
    }
    return checked;
}

}  // namespace

TEST(SocketLoad, FiftyClientsEachExchangeOneMegabyteAtOnce) {
    Failures failures;
    std::atomic<size_t> serverBytes{0};
    std::atomic<size_t> clientBytes{0};
    std::atomic<int> finishedClients{0};
    std::mutex doneMutex;
    std::condition_variable done;
    bool timedOut = false;
    std::string output;
    {
        testsupport::CaptureStdout capture;
        CNetworkServer server;
        server.initServerConnection(0);
        const unsigned short port = server.GetOpenedPortNumber();

        // One server thread per accepted client.
        std::vector<std::thread> serverThreads;
        std::thread acceptor([&] {
            for (int i = 0; i < kClients; ++i) {
                CSocketStream* accepted = nullptr;
                try {
                    accepted = server.WaitClientConnection();
                } catch (const std::exception& error) {
                    failures.add(std::string("accept: ") + error.what());
                    return;
                }
                serverThreads.emplace_back([accepted, &failures, &serverBytes] {
                    std::unique_ptr<CSocketStream> stream(accepted);
                    serverBytes += ServeClient(*stream, failures);
                });
            }
        });
        std::vector<std::thread> clients;
        for (int i = 0; i < kClients; ++i) {
            clients.emplace_back([&, i] {
                clientBytes += RunClient(static_cast<uint32_t>(i), port, failures);
                std::lock_guard lock(doneMutex);
                ++finishedClients;
                done.notify_one();
            });
        }
        {
            std::unique_lock lock(doneMutex);
            timedOut = !done.wait_for(lock, kDeadline, [&] { return finishedClients == kClients; });
        }
        // After a time-out or a client that never connected, threads may still wait on
        // their sockets: wake them all so that they can be joined.
        if (timedOut || !failures.texts().empty()) nettest::ShutDownEverySocket();
        for (std::thread& client : clients)
            client.join();
        acceptor.join();
        for (std::thread& thread : serverThreads)
            thread.join();
        output = capture.text();
    }

    EXPECT_FALSE(timedOut) << "the exchange did not end in time";
    for (const std::string& failure : failures.texts())
        ADD_FAILURE() << failure;
    EXPECT_EQ(clientBytes.load(), kClients * kBytesPerClient);
    EXPECT_EQ(serverBytes.load(), kClients * kBytesPerClient);
    // Every stream announced its end on its own line.
    auto count = [&](const std::string& line) {
        size_t n = 0;
        for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("CSocketStream::~CSocketStream - Client delete\n"), size_t{kClients});
    EXPECT_EQ(count("CSocketStream::~CSocketStream - Server delete\n"), size_t{kClients});
}
