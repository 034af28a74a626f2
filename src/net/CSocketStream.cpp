#include "net/CSocketStream.h"

#include <arpa/inet.h>
#include <errno.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "net/CNetworkClient.h"
#include "net/SocketRecords.h"

namespace Korvel {

using socket_detail::CloseDescriptor;
using socket_detail::DottedAddress;
using socket_detail::Throw_Exception;

namespace {

// Largest amount handed to one recv or send call.
constexpr size_t kTransferChunk = 0x20000;

// Waits for a connect that a signal interrupted to finish; returns 0 or sets errno.
int FinishInterruptedConnect(int descriptor) {
    pollfd entry{descriptor, POLLOUT, 0};
    int ready;
    do {
        ready = ::poll(&entry, 1, -1);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) return -1;
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return -1;
    if (error != 0) {
        errno = error;
        return -1;
    }
    return 0;
}

std::atomic<int> defaultReadTimeoutMs{30000};
std::atomic<int> defaultWriteTimeoutMs{30000};

// Waits until the descriptor is ready for `events`, at most `milliseconds`
// (for ever when 0 or less). False with errno ETIMEDOUT when the time passed.
bool WaitReady(int descriptor, short events, int milliseconds) {
    if (milliseconds <= 0) return true;
    pollfd entry{descriptor, events, 0};
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        const int ready = ::poll(&entry, 1, left > 0 ? static_cast<int>(left) : 0);
        if (ready > 0) return true;
        if (ready == 0) {
            errno = ETIMEDOUT;
            return false;
        }
        if (errno != EINTR) return false;
    }
}

}  // namespace

CSocketStream::CSocketStream()
    : mReadTimeoutMs(defaultReadTimeoutMs), mWriteTimeoutMs(defaultWriteTimeoutMs) {}

CSocketStream::CSocketStream(std::unique_ptr<sSocketStreamRecord> record)
    : mRecord(std::move(record)),
      mReadTimeoutMs(defaultReadTimeoutMs),
      mWriteTimeoutMs(defaultWriteTimeoutMs) {}

void CSocketStream::SetTimeouts(int readMilliseconds, int writeMilliseconds) {
    mReadTimeoutMs = readMilliseconds;
    mWriteTimeoutMs = writeMilliseconds;
}

void CSocketStream::SetDefaultTimeouts(int readMilliseconds, int writeMilliseconds) {
    defaultReadTimeoutMs = readMilliseconds;
    defaultWriteTimeoutMs = writeMilliseconds;
}

int CSocketStream::GetDefaultReadTimeout() {
    return defaultReadTimeoutMs;
}

int CSocketStream::GetDefaultWriteTimeout() {
    return defaultWriteTimeoutMs;
}

CSocketStream::~CSocketStream() {
    if (!mRecord) return;
    std::printf(mRecord->serverSide ? "CSocketStream::~CSocketStream - Server delete\n"
                                    : "CSocketStream::~CSocketStream - Client delete\n");
    CloseDescriptor(mRecord->descriptor);
}

ssize_t CSocketStream::read(void* buffer, size_t size) {
    if (size == 0 || !mRecord) return 0;
    char* bytes = static_cast<char*>(buffer);
    size_t received = 0;
    while (received < size) {
        const size_t wanted = std::min(size - received, kTransferChunk);
        if (!WaitReady(mRecord->descriptor, POLLIN, mReadTimeoutMs)) return -1;
        const ssize_t got = ::recv(mRecord->descriptor, bytes + received, wanted, 0);
        if (got == 0) break;  // the peer closed
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        received += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(received);
}

ssize_t CSocketStream::write(const void* buffer, size_t size) {
    if (size == 0 || !mRecord) return 0;
    const char* bytes = static_cast<const char*>(buffer);
    size_t sent = 0;
    while (sent < size) {
        const size_t wanted = std::min(size - sent, kTransferChunk);
        // MSG_NOSIGNAL: a peer that has gone makes send fail with EPIPE instead of
        // raising SIGPIPE.
        if (!WaitReady(mRecord->descriptor, POLLOUT, mWriteTimeoutMs)) return -1;
        // MSG_DONTWAIT: poll said there is room; a send never blocks beyond the bound.
        const ssize_t done = ::send(mRecord->descriptor, bytes + sent, wanted,
                                    MSG_NOSIGNAL | (mWriteTimeoutMs > 0 ? MSG_DONTWAIT : 0));
        if (done < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (done <= 0) return -1;
        sent += static_cast<size_t>(done);
    }
    return static_cast<ssize_t>(size);
}

bool CSocketStream::HasData() const {
    if (!mRecord || mRecord->descriptor == kNoSocket) return false;
    // poll rather than a descriptor set, which cannot hold descriptors of 1024 and above.
    pollfd entry{mRecord->descriptor, POLLIN, 0};
    if (::poll(&entry, 1, 0) <= 0) return false;
    return (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

bool CSocketStream::IsConnected() const {
    return mRecord && mRecord->connected;
}

bool CSocketStream::IsLocalClient() const {
    return mRecord && mRecord->local;
}

std::string CSocketStream::getClientIP() const {
    if (!mRecord) return std::string();
    return DottedAddress(mRecord->address.sin_addr);
}

unsigned short CSocketStream::getPort() const {
    return mRecord ? mRecord->port : 0;
}

void CSocketStream::Close() {
    if (mRecord) CloseDescriptor(mRecord->descriptor);
}

CSocketStream* CNetworkClient::CreateClientSocketStream(const char* address, unsigned short port) {
    auto record = std::make_unique<sSocketStreamRecord>();
    record->port = port;
    sSocketStreamRecord& r = *record;
    // Owned from here on: when a step throws, the stream is destroyed (printing its
    // destructor line and closing the socket) before the exception leaves.
    std::unique_ptr<CSocketStream> stream(new CSocketStream(std::move(record)));

    r.descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (r.descriptor < 0) {
        r.descriptor = kNoSocket;
        Throw_Exception("CNetworkClient::CreateClientSocketStream - Can't create socket");
    }

    r.address.sin_family = AF_INET;
    r.address.sin_addr.s_addr = address ? ::inet_addr(address) : INADDR_NONE;
    r.address.sin_port = htons(port);
    int result;
    if (!address) {
        errno = EINVAL;
        result = -1;
    } else {
        result = ::connect(r.descriptor, reinterpret_cast<const sockaddr*>(&r.address),
                           sizeof r.address);
        // An interrupted connect goes on in the background; wait for its outcome.
        if (result != 0 && errno == EINTR) result = FinishInterruptedConnect(r.descriptor);
    }
    if (result != 0) {
        std::printf("CNetworkClient::CreateClientSocketStream - Can't connect socket error = %d\n",
                    errno);
        Throw_Exception("CNetworkClient::CreateClientSocketStream - Can't connect socket");
    }

    r.connected = true;
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(r.descriptor, reinterpret_cast<sockaddr*>(&local), &length) == 0)
        r.local = DottedAddress(local.sin_addr) == address;
    return stream.release();
}

}  // namespace Korvel
