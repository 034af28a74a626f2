#include "net/CNetworkServerBroadcast.h"

#include <arpa/inet.h>
#include <errno.h>
#include <sys/socket.h>

#include <cstring>

#include "net/SocketRecords.h"

namespace Korvel {

using socket_detail::CloseDescriptor;
using socket_detail::DottedAddress;

namespace {

// Longest request kept; the rest of a longer datagram is lost.
constexpr size_t kRequestSize = 512;

}  // namespace

CNetworkServerBroadcast::CNetworkServerBroadcast() = default;

CNetworkServerBroadcast::~CNetworkServerBroadcast() {
    if (mRecord) CloseDescriptor(mRecord->descriptor);
}

int CNetworkServerBroadcast::initServerConnection(unsigned short port) {
    socket_detail::ServerSetUp setUp(mRecord, "CNetworkServerBroadcast::initServerConnection");
    setUp.Start(port, SOCK_DGRAM, IPPROTO_UDP);
    const int on = 1;
    if (::setsockopt(mRecord->descriptor, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
        setUp.Fail("Can't setsockopt SO_BROADCAST");
#ifdef SO_NOSIGPIPE
    if (::setsockopt(mRecord->descriptor, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on) != 0)
        setUp.Fail("Can't setsockopt SO_NOSIGPIPE");
#endif
    // Linux has no SO_NOSIGPIPE; a datagram socket never raises SIGPIPE there anyway.
    return 0;
}

std::string CNetworkServerBroadcast::waitRequest(std::string* sender) {
    if (!mRecord || mRecord->descriptor == kNoSocket) return std::string();
    char buffer[kRequestSize];
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t got = ::recvfrom(mRecord->descriptor, buffer, sizeof buffer, 0,
                                   reinterpret_cast<sockaddr*>(&from), &length);
    if (got <= 0) return std::string();
    const size_t size = static_cast<size_t>(got);
    const void* zero = std::memchr(buffer, 0, size);
    const size_t textSize =
        zero ? static_cast<size_t>(static_cast<const char*>(zero) - buffer) : size;
    if (sender) *sender = DottedAddress(from.sin_addr);
    return std::string(buffer, textSize);
}

}  // namespace Korvel
