// Writes one file so that it appears whole or not at all: the data go to a
// temporary file beside the target, are synced, and the temporary file is
// renamed over the target (the folder is then synced too). An existing
// regular target keeps its permission bits; a symbolic link is replaced, never
// followed; a target that exists and is not a regular file (device, FIFO,
// socket) is written in place, never replaced. Until commit() succeeds the
// target is untouched, and an uncommitted file is removed on destruction.
// The object owns its descriptor and stream; one thread at a time.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace Korvel {

class AtomicFile {
public:
    explicit AtomicFile(std::string target);
    // Discards an open, uncommitted file.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file (O_EXCL, close-on-exec, a fresh name in the
    // target's folder), or opens a special target for writing without
    // blocking: a FIFO without a reader is refused (ENXIO), never waited for.
    [[nodiscard]] bool open();
    // Writes all of `size` bytes; false with the reason on a failed or short
    // write (a full disk among them). Every later commit() then fails.
    [[nodiscard]] bool write(const void* data, size_t size);
    // A standard I/O stream over the file for codecs that write incrementally
    // (seekable in the temporary file). Owned by this object; null when not
    // open. Its writes are checked as write()'s are, and fail commit().
    [[nodiscard]] FILE* stream();
    // Flushes, syncs, sets the permission bits and renames over the target,
    // then syncs the folder. On failure the temporary file is removed and the
    // target left as it was; error() tells why and errno is set.
    [[nodiscard]] bool commit();
    // Closes and removes the temporary file; the target is left as it was.
    void discard();

    // Permission bits for the new file in place of the usual ones (an existing
    // regular target's, or 0666 less the umask); a file copy gives its source's.
    void setPermissions(mode_t mode);

    // The descriptor being written (the temporary file, or the target itself
    // when written in place), or -1.
    [[nodiscard]] int fd() const { return mFd; }
    // Whether the target is a special file written in place.
    [[nodiscard]] bool inPlace() const { return mInPlace; }
    [[nodiscard]] const std::string& target() const { return mTarget; }
    // The file being written: the temporary file, or the target in place.
    [[nodiscard]] const std::string& writtenPath() const { return mWritten; }
    // Why the last operation failed: the path and the system's text.
    [[nodiscard]] const std::string& error() const { return mError; }

    // Writes `size` bytes as the whole content of `path` in one call.
    [[nodiscard]] static bool WriteFile(const std::string& path, const void* data, size_t size,
                                        std::string* error = nullptr);

private:
    bool fail(std::string_view what, int code);
    bool writeAll(const char* bytes, size_t size);
    void closeQuietly();
    static ssize_t StreamRead(void* cookie, char* buffer, size_t size);
    static ssize_t StreamWrite(void* cookie, const char* buffer, size_t size);
    static int StreamSeek(void* cookie, off64_t* offset, int whence);
    static int StreamClose(void* cookie);

    std::string mTarget;
    std::string mWritten;
    std::string mError;
    int mFd = -1;
    FILE* mStream = nullptr;
    bool mInPlace = false;
    bool mFailed = false;
    int mFailedCode = 0;
    bool mKeepOwner = false;
    bool mSetMode = false;
    mode_t mMode = 0;
    uid_t mOwner = 0;
    gid_t mGroup = 0;
};

}  // namespace Korvel
