// PackBits run-length coding, shared by the PSD reader and writer. Plain
// functions over caller-owned buffers; safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace QRX {
/// PackBits run-length coding, shared by the PSD reader and writer.
namespace qrx_compression {

/// Appends the coding of `length` source bytes to `out`: literals and runs of
/// at most 127 bytes, a run needing three equal bytes.
void packbits(std::vector<uint8_t>& out, const uint8_t* source, size_t length);

/// Decodes `length` coded bytes into `out`, whose size is the expected decoded
/// length; true only when the output is filled exactly. A packet that would
/// write past the output or read past the input fails the decoding.
bool unpackbits(std::vector<uint8_t>& out, const uint8_t* source, size_t length);
/// The same into `size` bytes at `out`.
bool unpackbits(uint8_t* out, size_t size, const uint8_t* source, size_t length);

}  // namespace qrx_compression
}  // namespace QRX
