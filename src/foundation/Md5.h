// The MD5 digest (RFC 1321), for names that other programs compute the same
// way (the desktop's thumbnail cache names a file by the digest of its
// address). Not for security. Plain functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace Korvel {

/// The digest of the bytes as 32 lower-case hexadecimal digits.
[[nodiscard]] std::string Md5Hex(std::string_view bytes);

}  // namespace Korvel
