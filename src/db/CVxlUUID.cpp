#include "db/CVxlUUID.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace Korvel {

namespace {

int Hex2Int(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    throw std::runtime_error("CVxlUUID::Hex2Int: Invalid hex value");
}

}  // namespace

CVxlUUID::CVxlUUID(const char* text) {
    if (!text) throw std::runtime_error("CVxlUUID::Hex2Int: Invalid hex value");
    // Digits are read one at a time, so a short text stops at its terminator.
    for (size_t i = 0; i < mBytes.size(); ++i) {
        const int high = Hex2Int(text[2 * i]);
        const int low = Hex2Int(text[2 * i + 1]);
        mBytes[i] = static_cast<unsigned char>(high * 16 + low);
    }
}

void CVxlUUID::NewUUID() {
    std::array<unsigned char, 16> bytes;
    size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("Can't create UUID");
        }
        filled += static_cast<size_t>(got);
    }
    // Version 4 (random), variant 1.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    mBytes = bytes;
}

std::string CVxlUUID::ToString() const {
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(32);
    for (unsigned char byte : mBytes) {
        text += kHex[byte >> 4];
        text += kHex[byte & 0x0F];
    }
    return text;
}

}  // namespace Korvel
