#include "foundation/TailCopy.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Korvel {

namespace {

// A cut lands on the next line start when one lies this close.
constexpr std::uint64_t kLineSearch = 64 * 1024;

bool WriteAll(int fd, const char* data, size_t length) {
    while (length > 0) {
        const ssize_t n = write(fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// Reads up to `length` bytes at `offset`; the count read, or -1.
ssize_t ReadAt(int fd, char* data, size_t length, std::uint64_t offset) {
    for (;;) {
        const ssize_t n = pread(fd, data, length, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

}  // namespace

bool CopyFileTail(const std::string& from, const std::string& to, std::uint64_t maxBytes) {
    const int in = open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        errno = EINVAL;
        return false;
    }
    // What is copied is bounded by the size seen now, even if the file grows.
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    std::uint64_t offset = size > maxBytes ? size - maxBytes : 0;
    std::vector<char> buffer(1 << 20);
    if (offset > 0) {
        const ssize_t n = ReadAt(in, buffer.data(), kLineSearch, offset - 1);
        if (n > 0) {
            const void* newline = memchr(buffer.data(), '\n', static_cast<size_t>(n));
            if (newline)
                offset +=
                    static_cast<std::uint64_t>(static_cast<const char*>(newline) - buffer.data());
        }
    }

    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        close(in);
        errno = error;
        return false;
    }
    // The first failure's error number; 0 while all goes well.
    int failure = 0;
    const auto check = [&failure](bool done) {
        if (!done && failure == 0) failure = errno != 0 ? errno : EIO;
        return done;
    };
    if (offset > 0) {
        char note[200];
        const int length = snprintf(note, sizeof note,
                                    "[Cut: the first %" PRIu64 " bytes of this %" PRIu64
                                    "-byte file were left out; the last %" PRIu64 " follow.]\n",
                                    offset, size, size - offset);
        check(WriteAll(out, note, static_cast<size_t>(length)));
    }
    for (std::uint64_t at = offset; failure == 0 && at < size;) {
        const size_t want = static_cast<size_t>(std::min<std::uint64_t>(buffer.size(), size - at));
        const ssize_t n = ReadAt(in, buffer.data(), want, at);
        if (!check(n >= 0) || n == 0) break;  // 0: the file was shortened meanwhile
        check(WriteAll(out, buffer.data(), static_cast<size_t>(n)));
        at += static_cast<std::uint64_t>(n);
    }
    if (failure == 0) {
        // Bits the copy's owner may not set (set-group-id) are not worth a failure.
        fchmod(out, st.st_mode & 0777);
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        futimens(out, times);
        check(fsync(out) == 0);
    }
    check(close(out) == 0);
    close(in);
    if (failure != 0) {
        unlink(to.c_str());
        errno = failure;
        return false;
    }
    return true;
}

}  // namespace Korvel
