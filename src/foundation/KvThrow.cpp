#include "foundation/KvThrow.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace Korvel {

namespace {
const char* OrException(const char* text) { return text ? text : "exception"; }
}  // namespace

void KvThrow::Signal(const char* text) { throw std::runtime_error(OrException(text)); }

void KvThrow::SignalFmt(const char* fmt, ...) {
    char buffer[2048] = "";
    if (fmt) {
        va_list args;
        va_start(args, fmt);
        vsnprintf(buffer, sizeof buffer, fmt, args);
        va_end(args);
    }
    throw std::runtime_error(buffer);
}

void KvThrow::SignalFalse(const char* text) {
    char buffer[2048];
    snprintf(buffer, sizeof buffer, "%s (assertion failed)", OrException(text));
    throw std::runtime_error(buffer);
}

void KvThrow::SignalNULL(const char* text) {
    char buffer[2048];
    snprintf(buffer, sizeof buffer, "%s (pointer is NULL)", OrException(text));
    throw std::runtime_error(buffer);
}

void KvThrow::SignalError(int code, const char* text) {
    char buffer[2048];
    snprintf(buffer, sizeof buffer, "%s (error #%d)", OrException(text), code);
    throw std::runtime_error(buffer);
}

void KvThrow::SignalFalse(const char* fmt, va_list args) {
    char text[1024] = "exception";
    if (fmt) vsnprintf(text, sizeof text, fmt, args);
    SignalFalse(text);
}

void KvThrow::SignalNULL(const char* fmt, va_list args) {
    char text[1024] = "exception";
    if (fmt) vsnprintf(text, sizeof text, fmt, args);
    SignalNULL(text);
}

void KvThrow::FailedAssertion(const char* expression, const char* file, unsigned line) {
    std::string text = std::string(file ? file : "") + ":" + std::to_string(line) +
                       ": failed assertion '" + (expression ? expression : "") + "'";
    throw std::runtime_error(text);
}

// Formats into the 1024-byte buffer the va_list forms use, closing the list
// before the caller raises.
#define KORVEL_FORMAT_1024(text, fmt)                 \
    char text[1024] = "exception";                    \
    if (fmt) {                                        \
        va_list args;                                 \
        va_start(args, fmt);                          \
        vsnprintf(text, sizeof text, fmt, args);      \
        va_end(args);                                 \
    }

void KvThrow::IfFalse(bool condition, const char* fmt, ...) {
    if (condition) return;
    KORVEL_FORMAT_1024(text, fmt);
    SignalFalse(text);
}

void KvThrow::IfNULL(const void* pointer, const char* fmt, ...) {
    if (pointer) return;
    KORVEL_FORMAT_1024(text, fmt);
    SignalNULL(text);
}

#undef KORVEL_FORMAT_1024

void KvThrow::IfHeapCorrupted(const char*) {}

}  // namespace Korvel
