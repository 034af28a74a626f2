// A 16-byte identifier, written as 32 upper-case hexadecimal digits (byte 0
// first, high nibble first). New identifiers are random version-4 UUIDs from
// the system's random source. A plain value; any thread may make one.
#pragma once

#include <array>
#include <string>

namespace Korvel {

/// A 16-byte identifier of the media library, written as 32 upper-case
/// hexadecimal digits. A plain value: copy it freely, from any thread.
class CVxlUUID {
public:
    /// All bytes zero.
    CVxlUUID() = default;
    /// These bytes.
    explicit CVxlUUID(const std::array<unsigned char, 16>& bytes) : mBytes(bytes) {}
    /// Reads the first 32 characters as hexadecimal digits of either case; any
    /// other character (a shorter text included) raises std::runtime_error
    /// "CVxlUUID::Hex2Int: Invalid hex value".
    explicit CVxlUUID(const char* text);

    /// Replaces the bytes with a fresh random UUID; raises std::runtime_error
    /// "Can't create UUID" when the system gives no random bytes.
    void NewUUID();

    /// The 32-digit upper-case text.
    std::string ToString() const;
    /// The 16 bytes.
    const std::array<unsigned char, 16>& GetBytes() const { return mBytes; }

    /// Same bytes.
    bool operator==(const CVxlUUID& other) const = default;

private:
    std::array<unsigned char, 16> mBytes{};
};

}  // namespace Korvel
