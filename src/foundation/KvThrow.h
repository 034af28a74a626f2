// Raising operations used for assertions. Every operation raises a
// std::runtime_error carrying the described text; none returns.
#pragma once

#include <cstdarg>

namespace Korvel {

class KvThrow {
public:
    [[noreturn]] static void Signal(const char* text);
    [[noreturn]] static void SignalFmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    [[noreturn]] static void SignalFalse(const char* text);
    [[noreturn]] static void SignalNULL(const char* text);
    [[noreturn]] static void SignalError(int code, const char* text);
    [[noreturn]] static void SignalFalse(const char* fmt, va_list args);
    [[noreturn]] static void SignalNULL(const char* fmt, va_list args);
    [[noreturn]] static void FailedAssertion(const char* expression, const char* file,
                                             unsigned line);
    // Raise only when the condition fails.
    static void IfFalse(bool condition, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    static void IfNULL(const void* pointer, const char* fmt, ...)
        __attribute__((format(printf, 2, 3)));
    static void IfHeapCorrupted(const char* text);
};

}  // namespace Korvel
