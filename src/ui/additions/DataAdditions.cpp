#include "ui/additions/DataAdditions.h"

#include "platform/ui/Digest.h"

std::string md5Digest(std::string_view bytes) {
    return platform::md5Hex(bytes);
}

std::string base64Encode(std::string_view data) {
    return platform::base64Encode(data);
}

std::optional<std::string> base64Decode(std::string_view text) {
    return platform::base64Decode(text);
}
