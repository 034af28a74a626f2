#include "net/CNetworkServer.h"

#include <arpa/inet.h>
#include <errno.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "net/CSocketStream.h"
#include "net/SocketRecords.h"

namespace Korvel {

using socket_detail::AnyAddress;
using socket_detail::CloseDescriptor;
using socket_detail::DottedAddress;
using socket_detail::Throw_Exception;

namespace {

constexpr int kFirstPauseMs = 10;
constexpr int kLongestPauseMs = 1000;

// Failures of accept that pass once the process or system frees resources.
bool IsPassingShortage(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

bool BindTo(int descriptor, unsigned short port) {
    const sockaddr_in address = AnyAddress(port);
    return ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

}  // namespace

CNetworkServer::CNetworkServer() = default;

CNetworkServer::~CNetworkServer() {
    if (mRecord) CloseDescriptor(mRecord->descriptor);
}

unsigned short CNetworkServer::GetAvailablePortNumber(unsigned short preferred,
                                                      unsigned short first, unsigned short last) {
    int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        Throw_Exception("CNetworkServer::GetAvailablePortNumber - Can't create socket");

    if (preferred != 0 && BindTo(descriptor, preferred)) {
        CloseDescriptor(descriptor);
        return preferred;
    }
    // An int counter, so that a range ending at 65535 ends.
    int bound = -1;
    for (int port = first; port <= last; ++port) {
        if (BindTo(descriptor, static_cast<unsigned short>(port))) {
            bound = port;
            break;
        }
    }
    CloseDescriptor(descriptor);
    if (bound <= 0)
        Throw_Exception("CNetworkServer::GetAvailablePortNumber - Can't find free port");
    return static_cast<unsigned short>(bound);
}

int CNetworkServer::initServerConnection(unsigned short port) {
    socket_detail::ServerSetUp setUp(mRecord, "CNetworkServer::initServerConnection");
    setUp.Start(port, SOCK_STREAM, 0);
    if (port == 0) {
        socklen_t length = sizeof mRecord->address;
        if (::getsockname(mRecord->descriptor, reinterpret_cast<sockaddr*>(&mRecord->address),
                          &length) != 0)
            setUp.Fail("Can't get socket name");
        mRecord->port = ntohs(mRecord->address.sin_port);
    }
    if (::listen(mRecord->descriptor, 128) != 0) {
        std::printf("CNetworkServer::initServerConnection - listen to socket error = %d\n", errno);
        setUp.Fail("Can't listen to socket");
    }
    return 0;
}

CSocketStream* CNetworkServer::WaitClientConnection() {
    if (!mRecord || mRecord->descriptor == kNoSocket) return nullptr;

    auto record = std::make_unique<sSocketStreamRecord>();
    socklen_t length = sizeof record->address;
    int accepted;
    int pauseMs = 0;
    for (;;) {
        length = sizeof record->address;
        accepted = ::accept4(mRecord->descriptor, reinterpret_cast<sockaddr*>(&record->address),
                             &length, SOCK_CLOEXEC);
        if (accepted >= 0) break;
        if (IsPassingShortage(errno)) {
            // Out of descriptors or memory: the client waits in the queue. Back
            // off (up to a second between tries) until some are free again,
            // rather than spinning or failing the caller's accept loop.
            pauseMs = pauseMs == 0 ? kFirstPauseMs : std::min(pauseMs * 2, kLongestPauseMs);
            if (pauseMs == kFirstPauseMs)
                std::printf("CNetworkServer::WaitClientConnection - accept error = %d, waiting\n",
                            errno);
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            continue;
        }
        // The client gave up while queued: wait for the next one.
        if (errno == ECONNABORTED) continue;
        if (errno != EINTR) {
            std::printf("CNetworkServer::WaitClientConnection - accept error = %d\n", errno);
            Throw_Exception("CNetworkServer::WaitClientConnection - Can't accept client");
        }
        std::printf("CNetworkServer::WaitClientConnection - accept interupted, retrying\n");
    }

    record->port = 0;
    record->descriptor = accepted;
    record->serverSide = true;
    record->connected = true;
    sockaddr_in local{};
    length = sizeof local;
    if (::getsockname(accepted, reinterpret_cast<sockaddr*>(&local), &length) == 0)
        record->local = DottedAddress(local.sin_addr) == DottedAddress(record->address.sin_addr);
    return new CSocketStream(std::move(record));
}

unsigned short CNetworkServer::GetOpenedPortNumber() const {
    return mRecord ? mRecord->port : 0;
}

}  // namespace Korvel
