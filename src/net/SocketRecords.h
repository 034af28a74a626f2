// Connection records and helpers shared by the socket classes (not installed).
#pragma once

#include <netinet/in.h>

#include <string>

namespace Korvel {

// Closed descriptors are kNoSocket rather than 0, so that a socket that happens to get
// descriptor 0 is still closed.
inline constexpr int kNoSocket = -1;

struct sSocketStreamRecord {
    unsigned short port = 0;
    int descriptor = kNoSocket;
    sockaddr_in address{};
    bool serverSide = false;
    bool connected = false;
    bool local = false;
};

struct sNetworkServerRecord {
    unsigned short port = 0;
    int descriptor = kNoSocket;
    sockaddr_in address{};
};

namespace socket_detail {

// Prints "Throwing exception: (text)" on standard output, then throws
// std::runtime_error(text).
[[noreturn]] void Throw_Exception(const char* text);
// The IPv4 address in dotted form.
std::string DottedAddress(const in_addr& address);
// Closes descriptor when open and marks it closed.
void CloseDescriptor(int& descriptor);
// An IPv4 address on every local interface at port.
sockaddr_in AnyAddress(unsigned short port);

}  // namespace socket_detail
}  // namespace Korvel
