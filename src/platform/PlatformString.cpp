#include "platform/PlatformString.h"

namespace platform {

const String* String::create(std::string_view utf8) {
    return new String(utf8);
}

const String* String::retain() const {
    mReferences.fetch_add(1, std::memory_order_relaxed);
    return this;
}

void String::release() const {
    if (mReferences.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

std::string replacingPercentEscapes(std::string_view text) {
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 &&
            hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return Korvel::CUnicode::UTF8Validate(out.c_str()) ? out : std::string();
}

}  // namespace platform

namespace Korvel {

std::string CFStringToSTDString(platform::StringRef string, ERelease release) {
    if (!string) return "NULL";
    // The platform keeps its strings in UTF-8, so the text is taken directly.
    std::string text = string->text();
    if (release == kReleaseString) string->release();
    return text;
}

}  // namespace Korvel
