// Raising operations used for assertions. Every operation raises a
// std::runtime_error carrying the described text; none returns.
#pragma once

#include <cstdarg>

namespace Korvel {

/// Raising operations used for assertions. Each raises std::runtime_error
/// with the text described; a null text or format reads as "exception".
/// Formatted texts are cut at 2047 bytes (1023 for the `va_list` forms and
/// the If forms). Plain functions: any thread.
class KvThrow {
public:
    /// Raises `text` as it is.
    [[noreturn]] static void Signal(const char* text);
    /// Raises the printf-style formatted text (empty for a null format).
    [[noreturn]] static void SignalFmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    /// Raises `text` followed by " (assertion failed)".
    [[noreturn]] static void SignalFalse(const char* text);
    /// Raises `text` followed by " (pointer is NULL)".
    [[noreturn]] static void SignalNULL(const char* text);
    /// Raises `text` followed by `" (error #n)"`, `n` being `code` in decimal.
    [[noreturn]] static void SignalError(int code, const char* text);
    /// As SignalFalse(const char*), with a formatted text.
    [[noreturn]] static void SignalFalse(const char* fmt, va_list args);
    /// As SignalNULL(const char*), with a formatted text.
    [[noreturn]] static void SignalNULL(const char* fmt, va_list args);
    /// Raises "file:line: failed assertion 'expression'".
    [[noreturn]] static void FailedAssertion(const char* expression, const char* file,
                                             unsigned line);
    /// Returns when `condition` holds; otherwise raises as SignalFalse() with
    /// the formatted text.
    static void IfFalse(bool condition, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    /// Returns when `pointer` is not null; otherwise raises as SignalNULL()
    /// with the formatted text.
    static void IfNULL(const void* pointer, const char* fmt, ...)
        __attribute__((format(printf, 2, 3)));
    /// Kept for callers that check the heap; does nothing and never raises.
    static void IfHeapCorrupted(const char* text);
};

}  // namespace Korvel
