// Buffered forward reading of an open file for the decoders: keeps a window of
// the file in memory so packet decoders can look at several bytes at once.
// Reads only; the caller keeps ownership of the file. One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace QRX {

/// Buffered forward reading of an open file for the decoders: keeps a window
/// of the file in memory so that packet decoders can look at several bytes at
/// once. Reads from the file's current position on; the caller keeps
/// ownership of the file. Not copyable; one thread at a time.
class qrx_byte_source {
public:
    /// Reads `file` (kept, not owned) through a window of `capacity` bytes.
    explicit qrx_byte_source(FILE* file, size_t capacity = size_t{1} << 18)
        : _file(file), _buffer(capacity) {}
    qrx_byte_source(const qrx_byte_source&) = delete;
    qrx_byte_source& operator=(const qrx_byte_source&) = delete;

    /// Makes at least `count` bytes (at most the capacity) available at data();
    /// answers how many are available, fewer only at the end of the file (or
    /// a read error, which counts as the end).
    size_t ensure(size_t count) {
        if (_end - _pos >= count) return _end - _pos;
        if (_pos > 0) {
            std::memmove(_buffer.data(), _buffer.data() + _pos, _end - _pos);
            _end -= _pos;
            _pos = 0;
        }
        while (_end < count && _end < _buffer.size() && !_eof) {
            const size_t got = fread(_buffer.data() + _end, 1, _buffer.size() - _end, _file);
            if (got == 0) _eof = true;
            _end += got;
        }
        return _end - _pos;
    }

    /// The available bytes; valid until the next ensure() or read().
    const uint8_t* data() const { return _buffer.data() + _pos; }
    /// How many bytes are available at data().
    size_t available() const { return _end - _pos; }
    /// Passes over `count` bytes, which must be available.
    void consume(size_t count) { _pos += count; }

    /// Copies `count` bytes out; false on a short read (what came is consumed
    /// and counted in `copied` when given).
    bool read(void* out, size_t count, size_t* copied = nullptr) {
        auto* target = static_cast<uint8_t*>(out);
        if (copied) *copied = 0;
        while (count > 0) {
            if (available() == 0 && ensure(1) == 0) return false;
            const size_t part = available() < count ? available() : count;
            std::memcpy(target, data(), part);
            consume(part);
            target += part;
            count -= part;
            if (copied) *copied += part;
        }
        return true;
    }

    /// The size of the window.
    size_t capacity() const { return _buffer.size(); }

private:
    FILE* _file;
    std::vector<uint8_t> _buffer;
    size_t _pos = 0;
    size_t _end = 0;
    bool _eof = false;
};

/// Bytes from the current position of `file` to its end (0 past it), or -1
/// when unknown (a null file, or not a regular file).
int64_t qrx_remaining_bytes(FILE* file);

/// a x b into `out`; false when it does not fit in 64 bits.
inline bool qrx_checked_mul(uint64_t a, uint64_t b, uint64_t& out) {
    return !__builtin_mul_overflow(a, b, &out);
}

/// a + b into `out`; false when it does not fit in 64 bits.
inline bool qrx_checked_add(uint64_t a, uint64_t b, uint64_t& out) {
    return !__builtin_add_overflow(a, b, &out);
}

}  // namespace QRX
