// MD5 digests of texts and data, and Base64 text of data. Texts are UTF-8;
// data are byte strings. Any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

/// The MD5 digest (RFC 1321) of the bytes (a text's UTF-8 bytes), as 32
/// lower-case hexadecimal digits.
std::string md5Digest(std::string_view bytes);

/// Base64 (RFC 4648, standard alphabet, "=" padding) on one line.
std::string base64Encode(std::string_view data);
/// The data of Base64 text, line breaks ignored. Text that is not Base64
/// (a length other than a multiple of four once line breaks are removed, a
/// character outside the alphabet, "=" elsewhere than at the end) gives none.
std::optional<std::string> base64Decode(std::string_view text);
