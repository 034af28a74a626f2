#include "net/SocketRecords.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace Korvel::socket_detail {

void Throw_Exception(const char* text) {
    std::printf("Throwing exception: (%s)\n", text);
    throw std::runtime_error(text);
}

std::string DottedAddress(const in_addr& address) {
    char text[INET_ADDRSTRLEN] = "";
    if (!inet_ntop(AF_INET, &address, text, sizeof text)) return std::string();
    return text;
}

void CloseDescriptor(int& descriptor) {
    if (descriptor == kNoSocket) return;
    // Not retried on EINTR: Linux releases the descriptor whatever close answers.
    ::close(descriptor);
    descriptor = kNoSocket;
}

sockaddr_in AnyAddress(unsigned short port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    return address;
}

void ServerSetUp::Start(unsigned short port, int type, int protocol) {
    // A second call replaces the socket of the first.
    if (mRecord) CloseDescriptor(mRecord->descriptor);
    mRecord = std::make_unique<sNetworkServerRecord>();
    mRecord->port = port;
    mRecord->descriptor = ::socket(AF_INET, type | SOCK_CLOEXEC, protocol);
    if (mRecord->descriptor < 0) {
        mRecord->descriptor = kNoSocket;
        Fail("Can't create socket");
    }
    mRecord->address = AnyAddress(port);
    if (::bind(mRecord->descriptor, reinterpret_cast<const sockaddr*>(&mRecord->address),
               sizeof mRecord->address) != 0)
        Fail("Can't bind to port");
}

void ServerSetUp::Fail(const char* text) {
    CloseDescriptor(mRecord->descriptor);
    mRecord.reset();
    const std::string message = std::string(mContext) + " - " + text;
    Throw_Exception(message.c_str());
}

}  // namespace Korvel::socket_detail
