// Private to the network layer: connection records and helpers shared by the
// socket classes.
#pragma once

#include <netinet/in.h>

#include <memory>
#include <string>

namespace Korvel {

/// Closed descriptors are kNoSocket rather than 0, so that a socket that happens to get
/// descriptor 0 is still closed.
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

/// Prints "Throwing exception: (text)" on standard output, then throws
/// std::runtime_error(text).
[[noreturn]] void Throw_Exception(const char* text);
/// The IPv4 address in dotted form.
std::string DottedAddress(const in_addr& address);
/// Closes descriptor when open and marks it closed.
void CloseDescriptor(int& descriptor);
/// An IPv4 address on every local interface at port.
sockaddr_in AnyAddress(unsigned short port);

/// A server's socket while it is set up. Start() replaces `record` by a fresh
/// one whose socket of `type` is bound to any local address at `port`; Fail()
/// closes that socket, drops the record and raises `context` + " - " + text,
/// which is also how Start() fails ("Can't create socket", "Can't bind to
/// port"). Until set up, the server stays idle.
class ServerSetUp {
public:
    ServerSetUp(std::unique_ptr<sNetworkServerRecord>& record, const char* context)
        : mRecord(record), mContext(context) {}
    void Start(unsigned short port, int type, int protocol);
    [[noreturn]] void Fail(const char* text);

private:
    std::unique_ptr<sNetworkServerRecord>& mRecord;
    const char* mContext;
};

}  // namespace socket_detail
}  // namespace Korvel
