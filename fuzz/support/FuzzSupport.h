// Helpers shared by the fuzz targets: a file held in memory that the codecs can
// open by path, a scratch folder for files the codecs write, a silent reporter,
// and the check that turns a broken invariant into a crash the fuzzer records.
#pragma once

#include <dirent.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/XCReporter.h"

namespace fuzzsupport {

// Prints the message and aborts: the fuzzer keeps the input as a crash.
[[noreturn]] inline void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] inline void Fail(const char* format, ...) {
    std::fputs("Broken invariant: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::abort();
}

#define FUZZ_CHECK(condition, ...)          \
    do {                                    \
        if (!(condition)) {                 \
            fuzzsupport::Fail(__VA_ARGS__); \
        }                                   \
    } while (0)

// An anonymous file in memory, opened by the code under test through its path
// "/proc/self/fd/<n>" as any file on disk would be. Nothing reaches the disk.
class MemoryFile {
public:
    explicit MemoryFile(const char* name) {
        mFd = memfd_create(name, MFD_CLOEXEC);
        if (mFd < 0) Fail("memfd_create failed");
        mPath = "/proc/self/fd/" + std::to_string(mFd);
    }
    ~MemoryFile() { close(mFd); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    const std::string& path() const { return mPath; }

    // Replaces the content with `size` bytes.
    void Assign(const uint8_t* data, size_t size) {
        if (ftruncate(mFd, 0) != 0) Fail("ftruncate failed");
        size_t done = 0;
        while (done < size) {
            const ssize_t n = pwrite(mFd, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0) Fail("pwrite failed");
            done += static_cast<size_t>(n);
        }
    }

private:
    int mFd = -1;
    std::string mPath;
};

// A private folder for the files the codecs write: they write beside the
// target and rename over it, which a memory file's "/proc/self/fd" path does
// not allow. In memory (/dev/shm) where possible; emptied and removed at exit.
class ScratchFolder {
public:
    explicit ScratchFolder(const char* name) {
        std::string pattern = std::string("/dev/shm/fuzz_") + name + "_XXXXXX";
        std::string fallback = std::string("/tmp/fuzz_") + name + "_XXXXXX";
        const char* made = mkdtemp(pattern.data());
        if (made == nullptr) made = mkdtemp(fallback.data());
        if (made == nullptr) Fail("cannot make a folder");
        mPath = made;
    }
    ~ScratchFolder() {
        if (DIR* dir = opendir(mPath.c_str())) {
            while (dirent* entry = readdir(dir)) {
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    unlinkat(dirfd(dir), entry->d_name, 0);
            }
            closedir(dir);
        }
        rmdir(mPath.c_str());
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string File(const char* name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

// Swallows every message, so that error reports of the code under test do not
// flood the fuzzer's output.
class SilentReporter : public Korvel::XIReporter {
public:
    void Message(EMsgType, const char*) override {}
};

// Installs a SilentReporter as the process default for the whole run.
inline void SilenceReporter() {
    static SilentReporter reporter;
    static Korvel::XStPushReporter scope(&reporter, true);
}

// Reads values off the fuzzer's bytes, front to back; zero once exhausted.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    uint8_t Byte() { return mPosition < mSize ? mData[mPosition++] : 0; }
    uint32_t Number(unsigned bytes) {
        uint32_t value = 0;
        for (unsigned i = 0; i < bytes; ++i)
            value = (value << 8) | Byte();
        return value;
    }
    // A text of up to `limit` bytes: a length byte, then the bytes.
    std::string Text(size_t limit) {
        size_t length = Byte() % (limit + 1);
        if (length > mSize - mPosition) length = mSize - mPosition;
        std::string text(reinterpret_cast<const char*>(mData + mPosition), length);
        mPosition += length;
        return text;
    }
    // Everything not read yet.
    std::string Rest() {
        std::string text(reinterpret_cast<const char*>(mData + mPosition), mSize - mPosition);
        mPosition = mSize;
        return text;
    }
    bool Empty() const { return mPosition >= mSize; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPosition = 0;
};

}  // namespace fuzzsupport
