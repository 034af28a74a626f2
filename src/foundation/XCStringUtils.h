// Small string operations: formatting into std::string without a length
// limit, indenting lines, reading a whole descriptor or stream, and quoting
// a command-line parameter. All static, no shared state.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace Korvel {

/// Small string operations: formatting into std::string without a length
/// limit, indenting lines, reading a whole descriptor or stream, and quoting
/// a command-line parameter. All static, no shared state: any thread.
class XCStringUtils {
public:
    /// The printf-formatted text, whatever its length. Raises
    /// std::runtime_error "stringFormat - vsnprintf return an error" on a
    /// formatting error.
    static std::string stringFormat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    /// `indent` (null: nothing) before the text and after every newline that
    /// is followed by more text.
    static std::string stringIndent(const std::string& text, const char* indent);
    /// Append everything readable, up to the end, to `out` (what was read
    /// stays appended on failure); 0 at the end, or the error number. The
    /// descriptor form retries interrupted reads and keeps each block only
    /// up to its first zero byte; the stream form keeps every byte.
    ///@{
    static int readString(int fd, std::string* out);
    static int readString(FILE* stream, std::string* out);
    ///@}
    /// `text` (null: empty) between double quotes, with the backslash rules
    /// under which a command line is split back into arguments: a quote is
    /// preceded by a backslash, and backslashes before a quote or the closing
    /// quote are doubled.
    static std::string quoteParameterString(const char* text);
    /// `text` with ASCII capitals made small; other bytes unchanged.
    static std::string lowerCase(std::string_view text);
};

}  // namespace Korvel
