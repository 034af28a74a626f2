// The client side of a TCP connection: connects to a dotted IPv4 address.
// Stateless; safe to call from several threads.
#pragma once

#include "net/CSocketStream.h"

namespace Korvel {

/// Opens client TCP connections (IPv4). Stateless; safe from any thread.
class CNetworkClient {
public:
    /// Connects to address (dotted IPv4 text, no name look-up) and port. Returns a new
    /// stream owned by the caller; throws std::runtime_error when the socket cannot be
    /// created or connected.
    static CSocketStream* CreateClientSocketStream(const char* address, unsigned short port);
};

}  // namespace Korvel
