// Small helpers of the socket tests: raw sockets that hold a port, descriptor
// counting, and a connected client/server pair on the loopback address.
#pragma once

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "TestSupport.h"
#include "net/CNetworkClient.h"
#include "net/CNetworkServer.h"
#include "net/CSocketStream.h"

namespace nettest {

inline constexpr const char* kLoopback = "127.0.0.1";

// The number of descriptors the process has open.
inline int OpenDescriptorCount() {
    DIR* folder = opendir("/proc/self/fd");
    if (!folder) return -1;
    int count = 0;
    while (const dirent* entry = readdir(folder))
        if (entry->d_name[0] != '.') ++count;
    closedir(folder);
    return count - 1;  // the folder's own descriptor
}

// Shuts down every socket of the process, which wakes every thread blocked on one.
inline void ShutDownEverySocket() {
    for (int descriptor = 0; descriptor < 65536; ++descriptor) {
        struct stat info;
        if (fstat(descriptor, &info) == 0 && S_ISSOCK(info.st_mode))
            shutdown(descriptor, SHUT_RDWR);
    }
}

// What a piece of code printed on standard output and the text of the runtime error
// it threw ("" when it threw none). Checked after the capture ends, so that failure
// messages stay visible.
struct Outcome {
    std::string thrown;
    std::string printed;
};

template <class Body>
Outcome RunCaptured(Body&& body) {
    Outcome outcome;
    testsupport::CaptureStdout capture;
    try {
        body();
    } catch (const std::runtime_error& error) {
        outcome.thrown = error.what();
    }
    outcome.printed = capture.text();
    return outcome;
}

// A raw socket bound to every local address at a port, without listening: the port is
// taken for binds, and connects to it are refused.
class PortHolder {
public:
    // port 0: the system chooses one.
    explicit PortHolder(unsigned short port, int type = SOCK_STREAM) {
        mDescriptor = socket(AF_INET, type, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        address.sin_port = htons(port);
        if (mDescriptor < 0 ||
            bind(mDescriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return;
        socklen_t length = sizeof address;
        getsockname(mDescriptor, reinterpret_cast<sockaddr*>(&address), &length);
        mPort = ntohs(address.sin_port);
    }
    ~PortHolder() {
        if (mDescriptor >= 0) close(mDescriptor);
    }
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

    // The bound port; 0 when binding failed.
    unsigned short port() const { return mPort; }
    int descriptor() const { return mDescriptor; }

private:
    int mDescriptor = -1;
    unsigned short mPort = 0;
};

// Whether a TCP port can be bound on every local address right now.
inline bool PortIsFree(unsigned short port, int type = SOCK_STREAM) {
    return PortHolder(port, type).port() == port;
}

// A client stream connected through the loopback address and the stream the server
// accepted from it.
struct ConnectedPair {
    Korvel::CNetworkServer server;
    std::unique_ptr<Korvel::CSocketStream> client;
    std::unique_ptr<Korvel::CSocketStream> accepted;
    unsigned short port = 0;

    ConnectedPair() {
        server.initServerConnection(0);
        port = server.GetOpenedPortNumber();
        client.reset(Korvel::CNetworkClient::CreateClientSocketStream(kLoopback, port));
        // The handshake completes in the listen queue, so accepting does not block.
        accepted.reset(server.WaitClientConnection());
    }
};

}  // namespace nettest
