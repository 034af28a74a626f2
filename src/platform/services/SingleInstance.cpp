#include "platform/services/SingleInstance.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace platform {

namespace {

// A request is "activate\n", or "open <count>\n" followed by that many
// arguments, each ended by a NUL byte; the answer is "ok\n".
constexpr char kActivate[] = "activate\n";
constexpr char kOpen[] = "open ";
constexpr char kDone[] = "ok\n";
// Bounds on what a running copy accepts from a later start.
constexpr size_t kMaxArguments = 4096;
constexpr size_t kMaxRequestBytes = 1 << 20;
constexpr size_t kMaxHeaderBytes = 32;

std::string makeRequest(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return kActivate;
    std::string request = kOpen + std::to_string(arguments.size()) + "\n";
    for (const std::string& argument : arguments) {
        request += argument;
        request += '\0';
    }
    return request;
}

enum class Request { Incomplete, Activate, Invalid };

// Reads a request as far as it has arrived; `arguments` receives those handed over.
Request parseRequest(const std::string& request, std::vector<std::string>& arguments) {
    arguments.clear();
    if (request.size() > kMaxRequestBytes) return Request::Invalid;
    const size_t end = request.find('\n');
    if (end == std::string::npos)
        return request.size() < kMaxHeaderBytes ? Request::Incomplete : Request::Invalid;
    if (request.compare(0, end + 1, kActivate) == 0)
        return end + 1 == request.size() ? Request::Activate : Request::Invalid;
    const size_t prefix = sizeof kOpen - 1;
    if (request.compare(0, prefix, kOpen) != 0 || end == prefix || end - prefix > 4)
        return Request::Invalid;
    size_t count = 0;
    for (size_t i = prefix; i < end; ++i) {
        if (request[i] < '0' || request[i] > '9') return Request::Invalid;
        count = count * 10 + static_cast<size_t>(request[i] - '0');
    }
    if (count > kMaxArguments) return Request::Invalid;
    size_t at = end + 1;
    for (size_t i = 0; i < count; ++i) {
        const size_t nul = request.find('\0', at);
        if (nul == std::string::npos) return Request::Incomplete;
        arguments.push_back(request.substr(at, nul - at));
        at = nul + 1;
    }
    return at == request.size() ? Request::Activate : Request::Invalid;
}

// A stable 64-bit FNV-1a digest: both copies must derive the same name.
uint64_t digest(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int remainingMs(long long deadline) {
    const long long left = deadline - nowMs();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Whether `path` is a folder of this user that nobody else can enter.
bool isPrivateFolder(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 077) == 0;
}

// The folder of the lock and the socket: the session's runtime folder when it
// is the user's own, else the user's folder under /tmp (made when missing);
// empty when neither is private.
std::string privateFolder() {
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && isPrivateFolder(runtime)) return runtime;
    const std::string folder = "/tmp/vexlor-" + std::to_string(geteuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return isPrivateFolder(folder) ? folder : std::string();
}

bool makeAddress(const std::string& path, sockaddr_un& address, socklen_t& length) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return true;
}

bool peerIsSameUser(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           credentials.uid == geteuid();
}

// Waits until `fd` is ready for `events` or the deadline passes.
bool waitFor(int fd, short events, long long deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int ready = poll(&p, 1, remainingMs(deadline));
        if (ready < 0 && errno == EINTR) continue;
        return ready > 0;
    }
}

// A non-blocking connection to the socket made before the deadline, or -1
// (errno says why: ENOENT or ECONNREFUSED when nobody listens yet).
int connectBefore(const sockaddr_un& address, socklen_t length, long long deadline) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    for (;;) {
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) return fd;
        if (errno == EINTR) continue;
        // A full queue: the copy does not accept; wait a little and try again.
        if (errno == EAGAIN && remainingMs(deadline) > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        if (errno == EINPROGRESS && waitFor(fd, POLLOUT, deadline)) {
            int error = 0;
            socklen_t size = sizeof error;
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) return fd;
            errno = error ? error : ETIMEDOUT;
        } else if (errno == EINPROGRESS) {
            errno = ETIMEDOUT;
        }
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
}

bool writeBefore(int fd, const std::string& message, long long deadline) {
    const char* text = message.data();
    size_t left = message.size();
    while (left > 0) {
        const ssize_t n = send(fd, text, left, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd, POLLOUT, deadline)) return false;
            continue;
        }
        if (n <= 0) return false;
        text += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Reads one line of at most `size` - 1 bytes before the deadline.
std::string readLineBefore(int fd, size_t size, long long deadline) {
    std::string line;
    char buffer[16];
    while (line.size() < size && line.find('\n') == std::string::npos) {
        const ssize_t n =
            recv(fd, buffer, std::min(sizeof buffer, size - line.size()), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd, POLLIN, deadline)) break;
            continue;
        }
        if (n <= 0) break;
        line.append(buffer, static_cast<size_t>(n));
    }
    return line;
}

}  // namespace

// The listening socket's notifier and the clients being heard, each read as
// its bytes arrive and dropped after the time bound.
struct SingleInstance::Listener {
    struct Client {
        QSocketNotifier* notifier = nullptr;
        QTimer* timer = nullptr;
        std::string request;
    };
    QSocketNotifier* notifier = nullptr;
    std::map<int, Client> clients;

    void drop(int fd) {
        auto found = clients.find(fd);
        if (found == clients.end()) return;
        // Inside their own signals: Qt deletes them once it is back in its loop.
        found->second.notifier->setEnabled(false);
        found->second.notifier->deleteLater();
        found->second.timer->stop();
        found->second.timer->deleteLater();
        close(fd);
        clients.erase(found);
    }

    ~Listener() {
        for (auto& [fd, client] : clients) {
            delete client.notifier;
            delete client.timer;
            close(fd);
        }
        delete notifier;
    }
};

SingleInstance::SingleInstance(const std::string& key) {
    char name[64];
    snprintf(name, sizeof name, "vexlor-%016llx", static_cast<unsigned long long>(digest(key)));
    mName = name;
}

SingleInstance::~SingleInstance() {
    delete mListener;
    if (mSocket >= 0) {
        close(mSocket);
        unlink(mSocketPath.c_str());  // ours: this copy holds the lock
    }
    if (mLock >= 0) close(mLock);
}

SingleInstance::Claim SingleInstance::claim(const std::vector<std::string>& arguments) {
    if (mSocket >= 0) return Claim::Claimed;
    const std::string folder = privateFolder();
    if (folder.empty()) return Claim::Unavailable;
    mSocketPath = folder + "/" + mName + ".socket";
    sockaddr_un address;
    socklen_t length = 0;
    if (!makeAddress(mSocketPath, address, length)) return Claim::Unavailable;

    const std::string lockPath = folder + "/" + mName + ".lock";
    const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0) return Claim::Unavailable;
    if (flock(lock, LOCK_EX | LOCK_NB) == 0) {
        // This process is the one copy; a socket left by a killed copy goes.
        unlink(mSocketPath.c_str());
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
            listen(fd, 16) == 0) {
            mLock = lock;
            mSocket = fd;
            return Claim::Claimed;
        }
        if (fd >= 0) close(fd);
        close(lock);
        return Claim::Unavailable;
    }
    close(lock);

    // Another copy holds the lock: ask it to come to the front, within the
    // bound. A copy still starting may not listen yet: try again meanwhile.
    const long long deadline = nowMs() + mTimeBoundMs;
    const std::string request = makeRequest(arguments);
    for (;;) {
        const int client = connectBefore(address, length, deadline);
        if (client >= 0) {
            std::string reply;
            if (peerIsSameUser(client) && writeBefore(client, request, deadline))
                reply = readLineBefore(client, 8, deadline);
            close(client);
            return reply == kDone ? Claim::OtherRunning : Claim::NotAnswering;
        }
        if ((errno != ENOENT && errno != ECONNREFUSED) || remainingMs(deadline) == 0)
            return Claim::NotAnswering;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(50, remainingMs(deadline))));
    }
}

void SingleInstance::setActivationHandler(std::function<void()> handler) {
    mHandler = std::move(handler);
    startListening();
}

void SingleInstance::setArgumentsHandler(
    std::function<void(const std::vector<std::string>&)> handler) {
    mArgumentsHandler = std::move(handler);
    startListening();
}

void SingleInstance::startListening() {
    if (mSocket < 0 || mListener || !QCoreApplication::instance()) return;
    mListener = new Listener;
    mListener->notifier = new QSocketNotifier(mSocket, QSocketNotifier::Read);
    QObject::connect(mListener->notifier, &QSocketNotifier::activated, [this] {
        for (;;) {
            const int fd = accept4(mSocket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0 &&
                (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)) {
                // Out of descriptors: the client waits in the queue; listen
                // again a little later rather than spin in the event loop.
                mListener->notifier->setEnabled(false);
                QTimer::singleShot(200, mListener->notifier,
                                   [this] { mListener->notifier->setEnabled(true); });
                return;
            }
            if (fd < 0) return;  // none waiting
            if (!peerIsSameUser(fd)) {
                close(fd);
                continue;
            }
            Listener::Client& client = mListener->clients[fd];
            client.notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
            client.timer = new QTimer;
            client.timer->setSingleShot(true);
            // A client silent for longer than the bound is dropped.
            QObject::connect(client.timer, &QTimer::timeout, [this, fd] { mListener->drop(fd); });
            QObject::connect(client.notifier, &QSocketNotifier::activated, [this, fd] {
                Listener::Client& c = mListener->clients[fd];
                char buffer[4096];
                const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
                if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
                if (n > 0) c.request.append(buffer, static_cast<size_t>(n));
                std::vector<std::string> arguments;
                const Request request = parseRequest(c.request, arguments);
                if (n > 0 && request == Request::Incomplete) return;  // more to come
                if (request == Request::Activate) {
                    // Answered first: the handlers may take long (open files).
                    send(fd, kDone, sizeof kDone - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                    mListener->drop(fd);
                    if (mHandler) mHandler();
                    if (!arguments.empty() && mArgumentsHandler) mArgumentsHandler(arguments);
                    return;
                }
                mListener->drop(fd);
            });
            client.timer->start(mTimeBoundMs);
        }
    });
}

}  // namespace platform
