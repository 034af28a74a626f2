// MD5 digests and Base64 text over the toolkit's maintained
// implementations. Plain functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// The MD5 digest (RFC 1321) of the bytes as 32 lower-case hexadecimal digits.
std::string md5Hex(std::string_view bytes);

/// Base64 (RFC 4648, standard alphabet) of the bytes, with "=" padding, on one line.
std::string base64Encode(std::string_view bytes);
/// The bytes of Base64 text after every line break (CR, LF) is removed.
/// `std::nullopt` when what remains is not a multiple of four characters,
/// holds a character outside the standard alphabet, or has "=" anywhere but
/// as the last one or two characters. Empty text decodes to no bytes.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace platform
