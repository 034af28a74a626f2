// libFuzzer target of the PackBits coder. The bytes, coded with packbits,
// must decode with unpackbits back to themselves, and the code may grow by at
// most one header byte per 127 bytes. The same bytes read as coded data must
// decode into any preset output size without harm.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "image/qrx_compression.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace QRX::qrx_compression;
    std::vector<uint8_t> coded;
    packbits(coded, data, size);
    FUZZ_CHECK(coded.size() <= size + size / 127 + 1, "%zu bytes coded into %zu", size,
               coded.size());
    std::vector<uint8_t> decoded(size);
    FUZZ_CHECK(unpackbits(decoded, coded.data(), coded.size()), "own code does not decode");
    FUZZ_CHECK(size == 0 || std::memcmp(decoded.data(), data, size) == 0,
               "own code decodes to other bytes");

    // Coded input: the first two bytes give the output size.
    if (size < 2) return 0;
    const size_t outSize = (size_t{data[0]} << 8 | data[1]) % 4097;
    std::vector<uint8_t> out(outSize);
    const bool filled = unpackbits(out, data + 2, size - 2);
    // A filled output has a coding: coding it again and decoding gives it back.
    if (filled) {
        std::vector<uint8_t> again;
        packbits(again, out.data(), out.size());
        std::vector<uint8_t> back(outSize);
        FUZZ_CHECK(unpackbits(back, again.data(), again.size()) && back == out,
                   "decoded output does not round-trip");
    }
    return 0;
}
