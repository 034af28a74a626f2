// Writes one file so that it appears whole or not at all: the data go to a
// temporary file beside the target, are synced, and the temporary file is
// renamed over the target (the folder is then synced too). The temporary file
// is unnamed where the file system allows it (nothing is left behind by a
// killed writer) and readable by its owner alone until the commit. An existing
// regular target keeps its permission bits; a symbolic link is replaced, never
// followed, unless its final target is not a regular file or is this
// process's own standard output or error; a target that is not a regular
// file (device, FIFO, socket, or such a link) is written in place, never
// replaced. Until commit() succeeds the target is untouched, and an
// uncommitted file is removed on destruction. The object owns its descriptor
// and stream; one thread at a time.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace Korvel {

/// Writes one file so that it appears whole or not at all: open(), write()
/// or stream(), then commit(). The data go to a temporary file beside the
/// target, are synced, and the temporary file is renamed over the target (the
/// folder is then synced too). The temporary file is unnamed where the file
/// system allows it and readable by its owner alone until the commit. An
/// existing regular target keeps its permission bits (and, where allowed, its
/// owner); a symbolic link is replaced, never followed, unless its final
/// target is not a regular file or is this process's own standard output or
/// error; a target that is not a regular file is written in place, never
/// replaced. Until commit() succeeds the target is untouched. Failures answer
/// false with `errno` set and error() saying "target: what: system text". The
/// object owns its descriptor and stream; one thread at a time.
class AtomicFile {
public:
    /// A file for `target`; nothing is opened yet.
    explicit AtomicFile(std::string target);
    /// Discards an open, uncommitted file.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    /// Creates the temporary file (unnamed in the target's folder, or O_EXCL
    /// with a fresh name there; owner-only, close-on-exec), or opens a special
    /// target for writing without blocking: a FIFO without a reader is refused
    /// (ENXIO), never waited for. Without replacing, an existing target is
    /// refused here already (EEXIST). False with error() set on failure: an
    /// object already open (EBUSY), an empty name (ENOENT) or a folder at the
    /// target (EISDIR) among them.
    [[nodiscard]] bool open();
    /// Writes all of `size` bytes; false with the reason on a failed or short
    /// write (a full disk among them). Every later commit() then fails.
    [[nodiscard]] bool write(const void* data, size_t size);
    /// A standard I/O stream over the file for codecs that write incrementally
    /// (seekable in the temporary file). Owned by this object; null when not
    /// open. Its writes are checked as write()'s are, and fail commit().
    [[nodiscard]] FILE* stream();
    /// Flushes, syncs, sets the permission bits and renames over the target,
    /// then syncs the folder. Without replacing, a target that appeared
    /// meanwhile is kept and the commit fails with EEXIST. On failure the
    /// temporary file is removed and the target left as it was; error() tells
    /// why and errno is set.
    [[nodiscard]] bool commit();
    /// Closes and removes the temporary file; the target is left as it was.
    void discard();

    /// Permission bits for the new file in place of the usual ones (an existing
    /// regular target's, or 0666 less the umask); a file copy gives its source's.
    void setPermissions(mode_t mode);
    /// When set, never replaces an existing target: the file is only created. The
    /// setting of every file opened on a thread inside a NoReplaceScope.
    void setNoReplace(bool noReplace) { mNoReplace = noReplace; }

    /// While alive, files opened on this thread never replace an existing
    /// target (for writers reached through layers that take no such option).
    /// Scopes nest and end on the thread that made them.
    class NoReplaceScope {
    public:
        /// Starts the scope on the calling thread.
        NoReplaceScope();
        /// Ends it.
        ~NoReplaceScope();
        NoReplaceScope(const NoReplaceScope&) = delete;
        NoReplaceScope& operator=(const NoReplaceScope&) = delete;
    };

    /// Whether temporary files may be unnamed (O_TMPFILE); on by default. Off,
    /// they are named files beside the target, as on file systems without them.
    static void SetUnnamedTemporaryFiles(bool allowed);

    /// The descriptor being written (the temporary file, or the target itself
    /// when written in place), or -1.
    [[nodiscard]] int fd() const { return mFd; }
    /// Whether the target is a special file written in place.
    [[nodiscard]] bool inPlace() const { return mInPlace; }
    /// The target's path.
    [[nodiscard]] const std::string& target() const { return mTarget; }
    /// The file being written: the temporary file (an unnamed one through
    /// "/proc/self/fd/N"), or the target in place.
    [[nodiscard]] const std::string& writtenPath() const { return mWritten; }
    /// Why the last operation failed: the path and the system's text.
    [[nodiscard]] const std::string& error() const { return mError; }

    /// Removes the named temporary files that a killed writer of `target` left
    /// beside it (this user's regular files of the temporary names); answers
    /// how many. A live writer's file of that target is removed too, failing
    /// its commit: call it only when no writer of `target` is left.
    static int RemoveLeftovers(const std::string& target);

    /// Writes `size` bytes as the whole content of `path` in one call (open,
    /// write, commit); false with `error` (when not null) set as error() and
    /// `errno` set on failure.
    [[nodiscard]] static bool WriteFile(const std::string& path, const void* data, size_t size,
                                        std::string* error = nullptr);

private:
    bool fail(std::string_view what, int code);
    bool openInPlace(int flags);
    bool createTemporary(const std::string& folder);
    bool nameTemporary();
    bool moveIntoPlace();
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
    bool mUnnamed = false;
    bool mNoReplace = false;
    bool mFailed = false;
    int mFailedCode = 0;
    bool mKeepOwner = false;
    bool mSetMode = false;
    mode_t mMode = 0;
    uid_t mOwner = 0;
    gid_t mGroup = 0;
};

}  // namespace Korvel
