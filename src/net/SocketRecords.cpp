#include "net/SocketRecords.h"

#include <arpa/inet.h>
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

}  // namespace Korvel::socket_detail
