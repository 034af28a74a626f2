#include "platform/services/SingleInstance.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

constexpr char kActivate[] = "activate\n";
constexpr char kDone[] = "ok\n";

// A stable 64-bit FNV-1a digest: both copies must derive the same name.
uint64_t digest(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

socklen_t makeAddress(const std::string& name, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // An abstract address: a zero byte, then the name (not zero-terminated).
    const size_t length = std::min(name.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.data(), length);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

bool peerIsSameUser(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           credentials.uid == getuid();
}

// Reads up to `size` bytes within `milliseconds`; the count read.
size_t readWithin(int fd, char* buffer, size_t size, int milliseconds) {
    size_t got = 0;
    while (got < size) {
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, milliseconds);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        const ssize_t n = read(fd, buffer + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
        if (std::memchr(buffer, '\n', got)) break;
    }
    return got;
}

bool writeAll(int fd, const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = send(fd, text, left, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

struct SingleInstance::Listener {
    QSocketNotifier* notifier = nullptr;
};

SingleInstance::SingleInstance(const std::string& key) {
    char name[96];
    snprintf(name, sizeof name, "vexlor/%u/%016llx", static_cast<unsigned>(getuid()),
             static_cast<unsigned long long>(digest(key)));
    mName = name;
}

SingleInstance::~SingleInstance() {
    if (mListener) {
        delete mListener->notifier;
        delete mListener;
    }
    if (mSocket >= 0) close(mSocket);
}

SingleInstance::Claim SingleInstance::claim() {
    if (mSocket >= 0) return Claim::Claimed;
    sockaddr_un address;
    const socklen_t length = makeAddress(mName, address);
    // A copy that is starting up may hold the name without listening yet.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return Claim::Unavailable;
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
            listen(fd, 8) == 0) {
            mSocket = fd;
            return Claim::Claimed;
        }
        const int bindError = errno;
        close(fd);
        if (bindError != EADDRINUSE) return Claim::Unavailable;

        const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (client < 0) return Claim::Unavailable;
        if (connect(client, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
            if (!peerIsSameUser(client)) {
                close(client);
                return Claim::Unavailable;
            }
            // A copy that is busy starting answers late or not at all: it runs all the same.
            char reply[8] = {};
            if (writeAll(client, kActivate)) readWithin(client, reply, sizeof reply - 1, 5000);
            close(client);
            return Claim::OtherRunning;
        } else {
            close(client);
        }
        usleep(50 * 1000);
    }
    return Claim::Unavailable;
}

void SingleInstance::setActivationHandler(std::function<void()> handler) {
    mHandler = std::move(handler);
    if (mSocket < 0 || mListener || !QCoreApplication::instance()) return;
    mListener = new Listener;
    mListener->notifier = new QSocketNotifier(mSocket, QSocketNotifier::Read);
    QObject::connect(mListener->notifier, &QSocketNotifier::activated, [this] {
        const int client = accept4(mSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        char request[16] = {};
        // A short, bounded wait: a silent peer cannot stall the application.
        if (peerIsSameUser(client) && readWithin(client, request, sizeof request - 1, 500) > 0 &&
            std::strcmp(request, kActivate) == 0) {
            if (mHandler) mHandler();
            writeAll(client, kDone);
        }
        close(client);
    });
}

}  // namespace platform
