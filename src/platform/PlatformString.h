// The platform's string object: immutable, reference-counted UTF-8 text that
// platform calls hand around, and its bridge to std::string. Counting is
// atomic; a string may be shared between threads.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "foundation/CUnicode.h"

namespace platform {

/// The platform's string object: immutable, reference-counted UTF-8 text.
/// Counting is atomic, so a string may be shared between threads. Made only
/// by create(); freed by the release() of its last reference.
class String {
public:
    /// A new string with one reference, owned by the caller (release it).
    static const String* create(std::string_view utf8);

    /// Adds a reference, which the caller must release; returns this string.
    const String* retain() const;
    /// Drops a reference; frees the string when the last one goes.
    void release() const;
    /// The number of references held.
    int retainCount() const { return mReferences.load(); }

    /// The UTF-8 text; valid while the string lives.
    const char* utf8() const { return mText.c_str(); }
    /// The text; valid while the string lives.
    const std::string& text() const { return mText; }

private:
    explicit String(std::string_view utf8) : mText(utf8) {}
    std::string mText;
    mutable std::atomic<int> mReferences{1};
};

/// A platform string as platform calls pass it; null for none.
using StringRef = const String*;

/// The text with every "%" and two hexadecimal digits replaced by that byte;
/// empty when the result is not valid UTF-8 (the platform's percent-escape
/// replacement answers no string then).
std::string replacingPercentEscapes(std::string_view text);

}  // namespace platform

namespace Korvel {

/// The UTF-8 text of a platform string; "NULL" for none. The string is
/// released when `release` is kReleaseString.
std::string CFStringToSTDString(platform::StringRef string, ERelease release);

}  // namespace Korvel
