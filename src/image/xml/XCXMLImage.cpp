#include "image/xml/XCXMLImage.h"

#include <cstdint>
#include <vector>

#include "foundation/KvThrow.h"

namespace Korvel {

using QRX::qrx_RGBAn8;

namespace {

constexpr size_t kChunk = 1024;  // bytes per stream read or write

void BigEndian(uint32_t value, uint8_t out[4]) {
    out[0] = static_cast<uint8_t>(value >> 24);
    out[1] = static_cast<uint8_t>(value >> 16);
    out[2] = static_cast<uint8_t>(value >> 8);
    out[3] = static_cast<uint8_t>(value);
}

// A pixel as written: alpha, red, green, blue.
void ToArgb(const qrx_RGBAn8& p, uint8_t out[4]) {
    out[0] = p.a;
    out[1] = p.r;
    out[2] = p.g;
    out[3] = p.b;
}

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One decoded block: `count` copies of `pixel` (a run), or `count` pixels
// from the literal pool starting at `first`.
struct Block {
    uint32_t count;
    bool run;
    qrx_RGBAn8 pixel;
    size_t first;
};

}  // namespace

bool XCXMLImage::Write(KorvelXML::XIXMLWriteStream* stream, int, const KorvelXML::XIXMLNode*) {
    try {
        Write(stream);
        return true;
    } catch (...) {
        return false;
    }
}

KorvelXML::XIXMLData::IXMLCData* XCXMLImage::Clone() {
    increment();
    return this;
}

void XCXMLImage::Destroy() {
    decrement();
}

void XCXMLImage::WriteHex(KorvelXML::XIXMLWriteStream* stream, const void* data,
                          size_t size) const {
    static const char kDigits[] = "0123456789ABCDEF";
    const auto* bytes = static_cast<const uint8_t*>(data);
    char text[2 * kChunk];
    while (size > 0) {
        const size_t part = size < kChunk ? size : kChunk;
        for (size_t i = 0; i < part; ++i) {
            text[2 * i] = kDigits[bytes[i] >> 4];
            text[2 * i + 1] = kDigits[bytes[i] & 0x0F];
        }
        KvThrow::IfFalse(stream != nullptr && stream->Write(text, 2 * part) == 2 * part,
                         "XCXMLImage::WriteHex - Write stream error");
        bytes += part;
        size -= part;
    }
}

void XCXMLImage::ReadHex(KorvelXML::XIXMLReadStream* stream, void* data, size_t size) const {
    auto* bytes = static_cast<uint8_t*>(data);
    char text[2 * kChunk];
    while (size > 0) {
        const size_t part = size < kChunk ? size : kChunk;
        KvThrow::IfFalse(stream != nullptr && stream->Read(text, 2 * part) == 2 * part,
                         "XCXMLImage::ReadHex - Read stream error");
        for (size_t i = 0; i < part; ++i) {
            const int high = DigitValue(text[2 * i]);
            const int low = DigitValue(text[2 * i + 1]);
            if (high < 0 || low < 0) KvThrow::Signal("XCXMLImage::ReadHex - Invalid hex value");
            bytes[i] = static_cast<uint8_t>(high * 16 + low);
        }
        bytes += part;
        size -= part;
    }
}

void XCXMLImage::Write(KorvelXML::XIXMLWriteStream* stream) const {
    if (width == 0 || height == 0 || !pixels) return;
    uint8_t head[12];
    BigEndian(1, head);
    BigEndian(width, head + 4);
    BigEndian(height, head + 8);
    WriteHex(stream, head, sizeof head);

    const uint64_t count = pixel_count();
    std::vector<uint8_t> literal;
    for (uint64_t i = 0; i < count;) {
        // A run of pixels equal to the first.
        uint64_t run = 1;
        while (i + run < count && pixels[i + run] == pixels[i])
            ++run;
        uint8_t block[8];
        BigEndian(static_cast<uint32_t>(run), block);
        ToArgb(pixels[i], block + 4);
        WriteHex(stream, block, sizeof block);
        i += run;
        if (i == count) break;
        // A literal up to the first pixel equal to its predecessor.
        uint64_t end = i + 1;
        while (end < count && !(pixels[end] == pixels[end - 1]))
            ++end;
        BigEndian(static_cast<uint32_t>(end - i), block);
        WriteHex(stream, block, 4);
        literal.resize((end - i) * 4);
        for (uint64_t k = i; k < end; ++k)
            ToArgb(pixels[k], literal.data() + (k - i) * 4);
        WriteHex(stream, literal.data(), literal.size());
        i = end;
    }
}

namespace {
constexpr uint64_t kMaxPixels = uint64_t{1} << 28;
}  // namespace

void XCXMLImage::Read(KorvelXML::XIXMLReadStream* stream) {
    uint8_t raw[4];
    ReadHex(stream, raw, 4);
    bool bigEndian;
    if (raw[0] == 0 && raw[1] == 0 && raw[2] == 0 && raw[3] == 1)
        bigEndian = true;
    else if (raw[0] == 1 && raw[1] == 0 && raw[2] == 0 && raw[3] == 0)
        bigEndian = false;  // the older byte order: least significant byte first
    else
        KvThrow::Signal("Unknown format");
    const auto number = [&]() {
        uint8_t b[4];
        ReadHex(stream, b, 4);
        return bigEndian
                   ? (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3]
                   : (uint32_t{b[3]} << 24) | (uint32_t{b[2]} << 16) | (uint32_t{b[1]} << 8) | b[0];
    };
    const auto pixel = [](const uint8_t* argb) {
        return qrx_RGBAn8(argb[1], argb[2], argb[3], argb[0]);
    };

    const uint32_t newWidth = number();
    const uint32_t newHeight = number();
    const uint64_t total = uint64_t{newWidth} * newHeight;
    KvThrow::IfFalse(total <= UINT32_MAX, "XCXMLImage::Read - Wrong data");
    // Runs let a few bytes of text declare any number of pixels; beyond 2^28
    // pixels (1 GiB of RGBA) a text is refused rather than allocated.
    KvThrow::IfFalse(total <= kMaxPixels, "XCXMLImage::Read - Image too large");

    // Every block is read and checked before anything is allocated, so a text
    // that promises more pixels than it describes changes nothing; what is
    // kept meanwhile is never larger than the text itself.
    std::vector<Block> blocks;
    std::vector<qrx_RGBAn8> pool;
    std::vector<uint8_t> chunk;
    for (uint64_t i = 0; i < total;) {
        uint32_t count = number();
        KvThrow::IfFalse(count <= total - i, "XCXMLImage::Read - Wrong data");
        uint8_t argb[4];
        ReadHex(stream, argb, 4);
        blocks.push_back(Block{count, true, pixel(argb), 0});
        i += count;
        if (i >= total) break;
        count = number();
        KvThrow::IfFalse(count <= total - i, "XCXMLImage::Read - Wrong data");
        blocks.push_back(Block{count, false, qrx_RGBAn8(0, 0, 0, 0), pool.size()});
        for (uint32_t left = count; left > 0;) {
            const uint32_t part = left < kChunk / 4 ? left : static_cast<uint32_t>(kChunk / 4);
            chunk.resize(size_t{part} * 4);
            ReadHex(stream, chunk.data(), chunk.size());
            for (uint32_t k = 0; k < part; ++k)
                pool.push_back(pixel(chunk.data() + size_t{k} * 4));
            left -= part;
        }
        i += count;
    }

    if (newWidth != width || newHeight != height || (total > 0 && !pixels)) {
        qrx_RGBAn8* block = allocate(total, true);
        if (total > 0) KvThrow::IfNULL(block, "XCXMLImage::Read - Can't allocate the pixels");
        resize(newWidth, newHeight, block, true);
    }
    qrx_RGBAn8* out = pixels;
    for (const Block& b : blocks) {
        if (b.run) {
            for (uint32_t k = 0; k < b.count; ++k)
                out[k] = b.pixel;
        } else {
            for (uint32_t k = 0; k < b.count; ++k)
                out[k] = pool[b.first + k];
        }
        out += b.count;
    }
}

}  // namespace Korvel
