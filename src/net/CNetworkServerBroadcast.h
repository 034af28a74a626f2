// A UDP socket on every local IPv4 address that receives request datagrams,
// broadcast ones included. No locks: waitRequest blocks the calling thread.
#pragma once

#include <memory>
#include <string>

namespace Korvel {

struct sNetworkServerRecord;

/// A UDP socket on every local IPv4 address that receives request
/// datagrams (broadcast ones too). Blocking: wait on a thread of its own.
class CNetworkServerBroadcast {
public:
    CNetworkServerBroadcast();
    virtual ~CNetworkServerBroadcast();
    CNetworkServerBroadcast(const CNetworkServerBroadcast&) = delete;
    CNetworkServerBroadcast& operator=(const CNetworkServerBroadcast&) = delete;

    /// Opens the UDP socket on port; returns 0, throws std::runtime_error on failure.
    int initServerConnection(unsigned short port);
    /// Blocks for one datagram and returns its text up to the first zero byte (at most
    /// 512 bytes; the rest of a longer datagram is lost). sender, when given, receives the
    /// sender's dotted address. Returns "" (sender untouched) when not open or nothing
    /// was received.
    std::string waitRequest(std::string* sender);

private:
    std::unique_ptr<sNetworkServerRecord> mRecord;
};

}  // namespace Korvel
