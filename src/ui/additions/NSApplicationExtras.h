// The application's conversion of its UTF-8 byte strings into platform
// strings. Any thread.
#pragma once

#include <string>
#include <string_view>

/// The platform string for `bytes` (up to the first NUL byte), as UTF-8 text:
/// the bytes themselves when they are well-formed UTF-8; otherwise the bytes
/// read in the system's default legacy encoding (Mac OS Roman); the empty
/// string when that fails too.
std::string uStringToNSString(std::string_view bytes);

/// Whether `bytes` are well-formed UTF-8 (RFC 3629: no overlong forms, no
/// surrogates, nothing beyond U+10FFFF).
bool isWellFormedUTF8(std::string_view bytes);
