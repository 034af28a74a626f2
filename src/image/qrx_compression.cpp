#include "image/qrx_compression.h"

#include <cstring>

namespace QRX {
namespace qrx_compression {

void packbits(std::vector<uint8_t>& out, const uint8_t* source, size_t length) {
    size_t start = 0;
    while (start < length) {
        // Scan one block: it ends at 127 bytes, at the last source byte, or at
        // the first byte that breaks a run of three or more.
        size_t i = 0;
        unsigned repeats = 0;
        size_t runStart = 0;
        bool run = false;
        for (;; ++i) {
            if (i + 1 == 127 || start + i + 1 == length) break;
            const uint8_t b = source[start + i];
            if (b == source[start + i + 1]) {
                ++repeats;
                if (repeats == 2 && !run) {
                    run = true;
                    runStart = i - 1;
                }
            } else if (repeats < 2) {
                repeats = 0;
            } else {
                break;
            }
        }
        const size_t blockLength = i + 1;
        if (!run) {
            out.push_back(static_cast<uint8_t>(blockLength - 1));
            out.insert(out.end(), source + start, source + start + blockLength);
        } else {
            if (runStart > 0) {
                out.push_back(static_cast<uint8_t>(runStart - 1));
                out.insert(out.end(), source + start, source + start + runStart);
            }
            const size_t runLength = blockLength - runStart;
            out.push_back(static_cast<uint8_t>(1 - static_cast<int>(runLength)));
            out.push_back(source[start + runStart]);
        }
        start += blockLength;
    }
}

bool unpackbits(uint8_t* out, size_t size, const uint8_t* source, size_t length) {
    size_t in = 0;
    size_t filled = 0;
    while (in < length) {
        const unsigned header = source[in++];
        if (header < 128) {
            const size_t count = header + 1;
            if (count > length - in || count > size - filled) return false;
            std::memcpy(out + filled, source + in, count);
            in += count;
            filled += count;
        } else if (header > 128) {
            const size_t count = 257 - header;
            if (in >= length || count > size - filled) return false;
            std::memset(out + filled, source[in++], count);
            filled += count;
        }
        // 128: no operation.
    }
    return filled == size;
}

bool unpackbits(std::vector<uint8_t>& out, const uint8_t* source, size_t length) {
    return unpackbits(out.data(), out.size(), source, length);
}

}  // namespace qrx_compression
}  // namespace QRX
