#include "foundation/AtomicFile.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <utility>

namespace Korvel {

namespace {

// Up to and including the last "/", or empty for the working folder.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Twelve hexadecimal digits that no other writer is likely to pick.
std::string RandomSuffix() {
    uint64_t value = 0;
    if (getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
        static std::atomic<uint64_t> counter{0};
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        value = (static_cast<uint64_t>(now.tv_nsec) << 20) ^ static_cast<uint64_t>(getpid()) ^
                (++counter << 40);
    }
    char text[16];
    snprintf(text, sizeof text, "%012llx",
             static_cast<unsigned long long>(value & 0xFFFFFFFFFFFFull));
    return text;
}

// Longest part of the target's name kept in the temporary name, so that the
// temporary name stays within the usual 255-byte limit.
constexpr size_t kNameKept = 200;

}  // namespace

AtomicFile::AtomicFile(std::string target) : mTarget(std::move(target)) {}

AtomicFile::~AtomicFile() {
    discard();
}

bool AtomicFile::fail(std::string_view what, int code) {
    mError = mTarget + ": " + std::string(what) + ": " + strerror(code);
    errno = code;
    return false;
}

void AtomicFile::closeQuietly() {
    if (mStream) fclose(mStream);
    mStream = nullptr;
    if (mFd >= 0) close(mFd);
    mFd = -1;
}

void AtomicFile::discard() {
    const int saved = errno;
    const bool open = mFd >= 0;
    closeQuietly();
    if (open && !mInPlace && !mWritten.empty()) unlink(mWritten.c_str());
    mWritten.clear();
    mInPlace = false;
    mFailed = false;
    mFailedCode = 0;
    errno = saved;
}

void AtomicFile::setPermissions(mode_t mode) {
    mSetMode = true;
    mMode = mode & 07777;
}

bool AtomicFile::open() {
    if (mFd >= 0) return fail("already open", EBUSY);
    mError.clear();
    mFailed = false;
    mInPlace = false;
    mKeepOwner = false;
    if (mTarget.empty()) return fail("no file name", ENOENT);

    struct stat st;
    if (lstat(mTarget.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return fail("cannot write", EISDIR);
        if (S_ISREG(st.st_mode)) {
            // The new file takes the old one's place with its permissions and,
            // where the system lets us, its owner.
            if (!mSetMode) mMode = st.st_mode & 0777;
            mSetMode = true;
            mKeepOwner = st.st_uid != geteuid() || st.st_gid != getegid();
            mOwner = st.st_uid;
            mGroup = st.st_gid;
        } else if (!S_ISLNK(st.st_mode)) {
            // A device, FIFO or socket is written in place. Opening without
            // blocking refuses a FIFO nobody reads instead of waiting for ever.
            const int fd =
                ::open(mTarget.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
            if (fd < 0) return fail("cannot open for writing", errno);
            struct stat now;
            if (fstat(fd, &now) != 0 || S_ISREG(now.st_mode) || S_ISDIR(now.st_mode)) {
                close(fd);
                return fail("changed while being opened", EAGAIN);
            }
            const int flags = fcntl(fd, F_GETFL);
            if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
                const int code = errno;
                close(fd);
                return fail("cannot open for writing", code);
            }
            mFd = fd;
            mInPlace = true;
            mWritten = mTarget;
            return true;
        }
        // A symbolic link is replaced by the new file, never followed.
    } else if (errno != ENOENT) {
        return fail("cannot examine", errno);
    }

    const std::string folder = FolderOf(mTarget);
    const std::string name = mTarget.substr(folder.size()).substr(0, kNameKept);
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::string candidate = folder + "." + name + "." + RandomSuffix() + ".tmp";
        // 0666 before the umask: the permissions of any new file.
        const int fd = ::open(candidate.c_str(),
                              O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
        if (fd >= 0) {
            mFd = fd;
            mWritten = std::move(candidate);
            return true;
        }
        if (errno != EEXIST) return fail("cannot create a temporary file", errno);
    }
    return fail("cannot create a temporary file", EEXIST);
}

// The stream's own functions: every write goes through write() above, so
// that the first failure (a full disk, say) is kept with its reason.
ssize_t AtomicFile::StreamRead(void* cookie, char* buffer, size_t size) {
    auto* self = static_cast<AtomicFile*>(cookie);
    for (;;) {
        const ssize_t got = ::read(self->mFd, buffer, size);
        if (got >= 0 || errno != EINTR) return got;
    }
}

ssize_t AtomicFile::StreamWrite(void* cookie, const char* buffer, size_t size) {
    auto* self = static_cast<AtomicFile*>(cookie);
    // Zero tells the stream the write failed; a negative count is not allowed.
    return self->writeAll(buffer, size) ? static_cast<ssize_t>(size) : 0;
}

int AtomicFile::StreamSeek(void* cookie, off64_t* offset, int whence) {
    auto* self = static_cast<AtomicFile*>(cookie);
    const off64_t at = lseek64(self->mFd, *offset, whence);
    if (at < 0) return -1;
    *offset = at;
    return 0;
}

int AtomicFile::StreamClose(void*) {
    return 0;  // the descriptor stays the object's
}

FILE* AtomicFile::stream() {
    if (mStream || mFd < 0) return mStream;
    const cookie_io_functions_t functions = {&StreamRead, &StreamWrite, &StreamSeek, &StreamClose};
    mStream = fopencookie(this, mInPlace ? "wb" : "w+b", functions);
    if (!mStream) fail("cannot open a stream", errno);
    return mStream;
}

bool AtomicFile::writeAll(const char* bytes, size_t size) {
    if (mFailed) {
        errno = mFailedCode;
        return false;
    }
    while (size > 0) {
        const ssize_t written = ::write(mFd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // A write that stores nothing without an error is taken for a full disk.
            const int code = written < 0 ? errno : ENOSPC;
            mFailed = true;
            mFailedCode = code;
            return fail("cannot write", code);
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool AtomicFile::write(const void* data, size_t size) {
    if (mFd < 0) return fail("not open", EBADF);
    const auto* bytes = static_cast<const char*>(data);
    if (mStream) {
        // After what the stream holds, in order.
        if (size > 0 && fwrite(bytes, 1, size, mStream) != size) {
            if (!mFailed) {
                mFailed = true;
                mFailedCode = EIO;
                fail("cannot write", EIO);
            }
            errno = mFailedCode;
            return false;
        }
        return true;
    }
    return writeAll(bytes, size);
}

bool AtomicFile::commit() {
    if (mFd < 0) return fail("not open", EBADF);
    int code = 0;
    std::string what;
    if (mStream) {
        const bool flushed = fflush(mStream) == 0 && !ferror(mStream);
        fclose(mStream);
        mStream = nullptr;
        if (!flushed && !mFailed) {
            mFailed = true;
            mFailedCode = EIO;
            fail("cannot write", EIO);
        }
    }
    if (mFailed) {
        // The first write error is the one reported.
        const std::string first = mError;
        const int saved = mFailedCode;
        discard();
        mError = first;
        errno = saved;
        return false;
    }
    if (code == 0 && !mInPlace) {
        if (fsync(mFd) != 0) {
            code = errno;
            what = "cannot write";
        } else {
            if (mKeepOwner) (void)!fchown(mFd, mOwner, mGroup);
            if (mSetMode && fchmod(mFd, mMode) != 0) {
                code = errno;
                what = "cannot set the permissions";
            }
        }
    }
    const int fd = mFd;
    mFd = -1;
    if (close(fd) != 0 && code == 0) {
        code = errno;
        what = "cannot write";
    }
    if (code == 0 && !mInPlace && rename(mWritten.c_str(), mTarget.c_str()) != 0) {
        code = errno;
        what = "cannot replace";
    }
    if (code != 0) {
        if (!mInPlace) unlink(mWritten.c_str());
        mWritten.clear();
        mInPlace = false;
        return fail(what, code);
    }
    const bool wasInPlace = mInPlace;
    mWritten.clear();
    mInPlace = false;
    if (wasInPlace) return true;

    // The rename is durable once the folder is synced. File systems that
    // cannot sync a folder say so with EINVAL; that is not an error.
    const std::string folder = FolderOf(mTarget);
    const int dir =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return true;
    const bool synced = fsync(dir) == 0 || errno == EINVAL || errno == EROFS;
    code = errno;
    close(dir);
    return synced || fail("written, but its folder cannot be synced", code);
}

bool AtomicFile::WriteFile(const std::string& path, const void* data, size_t size,
                           std::string* error) {
    AtomicFile file(path);
    const bool ok = file.open() && file.write(data, size) && file.commit();
    if (!ok && error) *error = file.error();
    if (!ok) {
        const int code = errno;
        file.discard();
        errno = code;
    }
    return ok;
}

}  // namespace Korvel
