// JSON text for the command-line tools' --json outputs.
#pragma once

#include <cstdio>
#include <string>

namespace vexlortools {

// A JSON string: quotes, backslashes and control characters escaped; bytes
// that are not UTF-8 become \udcXX, as Python's surrogate escapes, so that the
// name reads back to its bytes.
inline std::string JsonString(const std::string& text) {
    std::string out = "\"";
    const auto escape = [&](unsigned code) {
        char hex[8];
        snprintf(hex, sizeof hex, "\\u%04x", code);
        out += hex;
    };
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    for (size_t i = 0; i < size;) {
        const unsigned char c = bytes[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (c < 0x20 || c == 0x7f) {
            escape(c);
            ++i;
            continue;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // A whole, shortest-form UTF-8 sequence outside the surrogates, or one byte escaped.
        size_t length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 ? 2 : 0;
        if (c > 0xf4) length = 0;
        bool valid = length > 0 && i + length <= size;
        for (size_t k = 1; valid && k < length; ++k)
            valid = (bytes[i + k] & 0xc0) == 0x80;
        if (valid && length == 3) {
            const unsigned second = bytes[i + 1];
            valid = !(c == 0xe0 && second < 0xa0) && !(c == 0xed && second >= 0xa0);
        }
        if (valid && length == 4) {
            const unsigned second = bytes[i + 1];
            valid = !(c == 0xf0 && second < 0x90) && !(c == 0xf4 && second >= 0x90);
        }
        if (!valid) {
            escape(0xdc00 + c);
            ++i;
            continue;
        }
        out.append(text, i, length);
        i += length;
    }
    return out + "\"";
}

}  // namespace vexlortools
