#include "foundation/XCStringUtils.h"

#include <errno.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>
#include <stdexcept>

namespace Korvel {

std::string XCStringUtils::stringFormat(const char* fmt, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    const int length = vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        throw std::runtime_error("stringFormat - vsnprintf return an error");
    }
    if (length < static_cast<int>(sizeof buffer)) {
        va_end(again);
        return std::string(buffer, static_cast<size_t>(length));
    }
    std::string result(static_cast<size_t>(length), '\0');
    const int second = vsnprintf(result.data(), result.size() + 1, fmt, again);
    va_end(again);
    if (second < 0) throw std::runtime_error("stringFormat - vsnprintf return an error");
    if (second != length)
        throw std::runtime_error("stringFormat - vsnprintf return an inconsistant size");
    return result;
}

std::string XCStringUtils::stringIndent(const std::string& text, const char* indent) {
    const std::string prefix = indent ? indent : "";
    std::string result = prefix;
    for (size_t i = 0; i < text.size(); ++i) {
        result += text[i];
        if (text[i] == '\n' && i + 1 < text.size()) result += prefix;
    }
    return result;
}

int XCStringUtils::readString(int fd, std::string* out) {
    char buffer[1024];
    for (;;) {
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count == 0) return 0;
        if (count < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // Each block is taken as text, up to its first 0 byte.
        out->append(buffer, strnlen(buffer, static_cast<size_t>(count)));
    }
}

int XCStringUtils::readString(FILE* stream, std::string* out) {
    char buffer[1024];
    for (;;) {
        errno = 0;
        const size_t count = fread(buffer, 1, sizeof buffer, stream);
        out->append(buffer, count);
        if (count == sizeof buffer) continue;
        if (ferror(stream)) return errno != 0 ? errno : EIO;
        return 0;
    }
}

std::string XCStringUtils::lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

std::string XCStringUtils::quoteParameterString(const char* text) {
    std::string result = "\"";
    const char* p = text ? text : "";
    for (;;) {
        size_t backslashes = 0;
        while (*p == '\\') {
            ++backslashes;
            ++p;
        }
        if (*p == '\0') {
            // Doubled, so that the closing quote stays a delimiter.
            result.append(backslashes * 2, '\\');
            break;
        }
        if (*p == '"') {
            result.append(backslashes * 2 + 1, '\\');
        } else {
            result.append(backslashes, '\\');
        }
        result += *p++;
    }
    result += '"';
    return result;
}

}  // namespace Korvel
