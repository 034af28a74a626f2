#include <cmath>
#include <cstring>

#include "image/hdr/qrx_hdr.h"

namespace QRX {
namespace qrx_hdr {

namespace {

// Bounds of the text header: its lines (pieces of at most 255 bytes count as
// lines) and its bytes.
constexpr size_t kMaxHeaderBytes = 64 * 1024;
constexpr unsigned kMaxHeaderLines = 1024;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

void SkipSpaces(const char*& p) {
    while (IsSpace(*p))
        ++p;
}

// An unsigned decimal as scanf's %u reads it (spaces, optional "+"), refusing
// negative numbers and values beyond 32 bits.
bool ScanUnsigned(const char*& p, uint32_t& out) {
    SkipSpaces(p);
    if (*p == '+') ++p;
    if (*p < '0' || *p > '9') return false;
    uint64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + static_cast<unsigned>(*p - '0');
        if (value > UINT32_MAX) return false;
        ++p;
    }
    out = static_cast<uint32_t>(value);
    return true;
}

bool ScanLiteral(const char*& p, const char* literal) {
    const size_t length = std::strlen(literal);
    if (std::strncmp(p, literal, length) != 0) return false;
    p += length;
    return true;
}

// "-Y <height> +X <width>", the only orientation this reader knows.
bool ScanSize(const char* line, uint32_t& height, uint32_t& width) {
    const char* p = line;
    uint32_t h = 0, w = 0;
    if (!ScanLiteral(p, "-Y") || !ScanUnsigned(p, h)) return false;
    SkipSpaces(p);
    if (!ScanLiteral(p, "+X") || !ScanUnsigned(p, w)) return false;
    height = h;
    width = w;
    return true;
}

}  // namespace

void rgbe2float(const RGBE& rgbe, qrx_RGBf& out) {
    if (rgbe.a == 0) {
        out = qrx_RGBf(0.0f, 0.0f, 0.0f);
        return;
    }
    const float f = std::ldexp(1.0f, static_cast<int>(rgbe.a) - 136);
    out = qrx_RGBf(rgbe.r * f, rgbe.g * f, rgbe.b * f);
}

void float2rgbe(const qrx_RGBf& rgb, RGBE& out) {
    float v = rgb.r;
    if (rgb.g > v) v = rgb.g;
    if (rgb.b > v) v = rgb.b;
    if (!(v >= 1e-32f) || std::isinf(v)) {
        out = RGBE(0, 0, 0, 0);
        return;
    }
    int exponent = 0;
    const float mantissa = std::frexp(v, &exponent);
    const float scale = mantissa * 256.0f / v;
    // Channels below zero (or not numbers) give 0; none exceeds 255 by construction.
    const auto byte = [scale](float c) {
        const float s = c * scale;
        return static_cast<unsigned char>(s > 0.0f ? (s < 255.0f ? s : 255.0f) : 0.0f);
    };
    out = RGBE(byte(rgb.r), byte(rgb.g), byte(rgb.b), static_cast<unsigned char>(exponent + 128));
}

bool header::read(FILE* file) {
    if (!file || fseeko(file, 0, SEEK_SET) != 0) return false;
    char line[256];
    if (!fgets(line, sizeof line, file)) return false;  // the magic line, not checked
    // A header is a few short lines: anything longer is not a picture, and
    // stopping early keeps a file of zeros or noise from being read to its end.
    size_t bytes = std::strlen(line);
    unsigned lines = 1;
    while (bytes < kMaxHeaderBytes && lines < kMaxHeaderLines && fgets(line, sizeof line, file)) {
        bytes += std::strlen(line);
        ++lines;
        if (line[0] == '#') continue;
        float value = 0.0f;
        if (std::sscanf(line, "GAMMA=%f", &value) == 1) {
            gamma = value;
        } else if (std::sscanf(line, "EXPOSURE=%f", &value) == 1) {
            exposure = value;
        } else if (std::strncmp(line, "FORMAT=32-bit_rle_rgbe", 22) == 0 ||
                   std::strncmp(line, "FORMAT=32-bit_rle_xyze", 22) == 0) {
            // Accepted; XYZE pixels are read as they are.
        } else if (ScanSize(line, height, width)) {
            return true;
        }
    }
    return false;
}

bool header::write(FILE* file) const {
    char text[160];
    const int length = std::snprintf(
        text, sizeof text, "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\nEXPOSURE=%f\n\n-Y %u +X %u\n",
        static_cast<double>(exposure), height, width);
    if (!file || length <= 0 || static_cast<size_t>(length) >= sizeof text) return false;
    return fseeko(file, 0, SEEK_SET) == 0 &&
           fwrite(text, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length);
}

}  // namespace qrx_hdr
}  // namespace QRX
