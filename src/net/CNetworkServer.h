// A listening TCP socket on every local IPv4 address, and the free-port search.
// The streams it hands out are owned by the caller and independent of the server.
// No locks: WaitClientConnection blocks, so run it on a thread of its own.
#pragma once

#include <memory>

namespace Korvel {

class CSocketStream;
struct sNetworkServerRecord;

/// A listening TCP socket on every local IPv4 address. The streams it hands
/// out belong to the caller and outlive the server. Blocking: wait for
/// clients on a thread of its own.
class CNetworkServer {
public:
    CNetworkServer();
    virtual ~CNetworkServer();
    CNetworkServer(const CNetworkServer&) = delete;
    CNetworkServer& operator=(const CNetworkServer&) = delete;

    /// A TCP port that could be bound just now: preferred when it is free, else the first
    /// free one of first..last. The port is released again before it is returned.
    /// Throws std::runtime_error when none is free.
    static unsigned short GetAvailablePortNumber(unsigned short preferred, unsigned short first,
                                                 unsigned short last);

    /// Binds to port (0: the system chooses) and listens; returns 0, throws on failure.
    virtual int initServerConnection(unsigned short port);
    /// Blocks until a client connects; returns a new stream owned by the caller, or
    /// nullptr when the server is not listening. Throws when accepting fails. When
    /// the process or system is out of descriptors or memory it waits, with
    /// growing pauses up to a second, until the client can be accepted.
    CSocketStream* WaitClientConnection();
    /// The listening port (the one the system chose for port 0); 0 when idle.
    [[nodiscard]] unsigned short GetOpenedPortNumber() const;

private:
    std::unique_ptr<sNetworkServerRecord> mRecord;
};

}  // namespace Korvel
