#include "foundation/AtomicFile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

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

// A fresh temporary name beside `target`.
std::string TemporaryCandidate(const std::string& target) {
    const std::string folder = FolderOf(target);
    return folder + "." + target.substr(folder.size()).substr(0, kNameKept) + "." + RandomSuffix() +
           ".tmp";
}

// The process's file-creation mask, read without changing it where the
// system tells it.
mode_t CurrentUmask() {
    if (FILE* status = fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        while (fgets(line, sizeof line, status)) {
            if (sscanf(line, "Umask: %o", &mask) == 1) {
                fclose(status);
                return static_cast<mode_t>(mask & 0777);
            }
        }
        fclose(status);
    }
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

// The standard output or error descriptor when it is open for writing on the
// file `st` describes, or -1.
int StandardStreamOn(const struct stat& st) {
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat open;
        const int flags = fcntl(fd, F_GETFL);
        if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && fstat(fd, &open) == 0 &&
            open.st_dev == st.st_dev && open.st_ino == st.st_ino)
            return fd;
    }
    return -1;
}

// Whether the link `path` (`link` its own status) is this user's or its
// folder owner's.
bool LinkMayBeFollowed(const std::string& path, const struct stat& link) {
    if (link.st_uid == geteuid()) return true;
    const std::string folder = FolderOf(path);
    struct stat owner;
    return stat(folder.empty() ? "." : folder.c_str(), &owner) == 0 && owner.st_uid == link.st_uid;
}

std::atomic<bool> gUnnamedAllowed{true};
thread_local int tNoReplaceScopes = 0;

}  // namespace

AtomicFile::NoReplaceScope::NoReplaceScope() {
    ++tNoReplaceScopes;
}

AtomicFile::NoReplaceScope::~NoReplaceScope() {
    --tNoReplaceScopes;
}

void AtomicFile::SetUnnamedTemporaryFiles(bool allowed) {
    gUnnamedAllowed = allowed;
}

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
    if (open && !mInPlace && !mUnnamed && !mWritten.empty()) unlink(mWritten.c_str());
    mWritten.clear();
    mInPlace = false;
    mUnnamed = false;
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
    mUnnamed = false;
    mKeepOwner = false;
    if (tNoReplaceScopes > 0) mNoReplace = true;
    if (mTarget.empty()) return fail("no file name", ENOENT);

    struct stat st;
    if (lstat(mTarget.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return fail("cannot write", EISDIR);
        if (mNoReplace) return fail("exists", EEXIST);
        if (S_ISREG(st.st_mode)) {
            // The new file takes the old one's place with its permissions and,
            // where the system lets us, its owner.
            if (!mSetMode) mMode = st.st_mode & 0777;
            mSetMode = true;
            mKeepOwner = st.st_uid != geteuid() || st.st_gid != getegid();
            mOwner = st.st_uid;
            mGroup = st.st_gid;
        } else if (S_ISLNK(st.st_mode)) {
            // A link is replaced by the new file, never followed, unless it
            // names this process's own output ("/dev/stdout" and its like) or
            // a device, FIFO or socket: those are written where they are. Only
            // a link of ours or of its folder's owner is followed (the rule of
            // the kernel's protected links): one that another user left in a
            // shared folder is replaced, never followed to a device.
            struct stat final;
            if (LinkMayBeFollowed(mTarget, st) && stat(mTarget.c_str(), &final) == 0 &&
                !S_ISDIR(final.st_mode)) {
                const int standard = StandardStreamOn(final);
                if (standard >= 0) {
                    if (standard == STDOUT_FILENO) fflush(stdout);
                    const int fd = fcntl(standard, F_DUPFD_CLOEXEC, 0);
                    if (fd < 0) return fail("cannot open for writing", errno);
                    mFd = fd;
                    mInPlace = true;
                    mWritten = mTarget;
                    return true;
                }
                if (!S_ISREG(final.st_mode)) return openInPlace(0);
            }
        } else {
            return openInPlace(O_NOFOLLOW);
        }
    } else if (errno != ENOENT) {
        return fail("cannot examine", errno);
    }
    return createTemporary(FolderOf(mTarget));
}

bool AtomicFile::openInPlace(int flags) {
    // Opening without blocking refuses a FIFO nobody reads instead of
    // waiting for ever.
    const int fd = ::open(mTarget.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | flags);
    if (fd < 0) return fail("cannot open for writing", errno);
    struct stat now;
    if (fstat(fd, &now) != 0 || S_ISREG(now.st_mode) || S_ISDIR(now.st_mode)) {
        close(fd);
        return fail("changed while being opened", EAGAIN);
    }
    const int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        const int code = errno;
        close(fd);
        return fail("cannot open for writing", code);
    }
    mFd = fd;
    mInPlace = true;
    mWritten = mTarget;
    return true;
}

bool AtomicFile::createTemporary(const std::string& folder) {
    // Owner-only until the commit sets the final permission bits: nobody
    // else can open the data while they are written.
    if (gUnnamedAllowed) {
        const int fd =
            ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0) {
            mFd = fd;
            mUnnamed = true;
            mWritten = "/proc/self/fd/" + std::to_string(fd);
            return true;
        }
        // File systems without unnamed files fall back to a named one, which
        // also reports a missing or closed folder.
    }
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::string candidate = TemporaryCandidate(mTarget);
        const int fd = ::open(candidate.c_str(),
                              O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
        if (fd >= 0) {
            mFd = fd;
            mWritten = std::move(candidate);
            return true;
        }
        if (errno != EEXIST) return fail("cannot create a temporary file", errno);
    }
    return fail("cannot create a temporary file", EEXIST);
}

bool AtomicFile::nameTemporary() {
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::string candidate = TemporaryCandidate(mTarget);
        int linked =
            linkat(AT_FDCWD, mWritten.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW);
        if (linked != 0 && errno == ENOENT) {
            // Without /proc, the descriptor itself (which needs a privilege).
            const int code = errno;
            linked = linkat(mFd, "", AT_FDCWD, candidate.c_str(), AT_EMPTY_PATH);
            if (linked != 0 && errno != EEXIST) errno = code;
        }
        if (linked == 0) {
            mWritten = std::move(candidate);
            mUnnamed = false;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

bool AtomicFile::moveIntoPlace() {
    if (!mNoReplace) return rename(mWritten.c_str(), mTarget.c_str()) == 0;
    if (renameat2(AT_FDCWD, mWritten.c_str(), AT_FDCWD, mTarget.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    // File systems that cannot rename without replacing: a link, which
    // never replaces either.
    if (link(mWritten.c_str(), mTarget.c_str()) != 0) return false;
    unlink(mWritten.c_str());
    return true;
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
            const mode_t mode = mSetMode ? mMode : 0666 & ~CurrentUmask();
            if (fchmod(mFd, mode) != 0) {
                code = errno;
                what = "cannot set the permissions";
            } else if (mUnnamed && !nameTemporary()) {
                code = errno;
                what = "cannot name the new file";
            }
        }
    }
    const int fd = mFd;
    mFd = -1;
    if (close(fd) != 0 && code == 0) {
        code = errno;
        what = "cannot write";
    }
    if (code == 0 && !mInPlace && !moveIntoPlace()) {
        code = errno;
        what = code == EEXIST && mNoReplace ? "exists" : "cannot replace";
    }
    if (code != 0) {
        if (!mInPlace && !mUnnamed) unlink(mWritten.c_str());
        mWritten.clear();
        mInPlace = false;
        mUnnamed = false;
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

int AtomicFile::RemoveLeftovers(const std::string& target) {
    const std::string folder = FolderOf(target);
    const std::string prefix = "." + target.substr(folder.size()).substr(0, kNameKept) + ".";
    const std::string suffix = ".tmp";
    const size_t digits = 12;  // RandomSuffix()'s
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + digits + suffix.size() ||
            name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0 ||
            name.find_first_not_of("0123456789abcdef", prefix.size()) !=
                name.size() - suffix.size())
            continue;
        struct stat st;
        if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
            unlinkat(dirfd(dir), name.c_str(), 0) == 0)
            ++removed;
    }
    closedir(dir);
    return removed;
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
