// Conversions between UTF-8 (the system's text everywhere) and UTF-16,
// UTF-32 and the legacy encodings, plus a validity check and a repair for
// UTF-8 that comes from outside. All static, no shared state: any thread may
// use them. Failures raise std::runtime_error.
#pragma once

#include <string>

namespace Korvel {

/// Whether the platform-string conversion releases its argument: 0 releases
/// it, any other value leaves it.
enum ERelease : int {
    kReleaseString = 0,  ///< The conversion releases the string it read.
    kKeepString = 1      ///< The caller keeps (and later releases) the string.
};

/// UTF-16 text: 16-bit units in the machine's byte order, no byte-order mark.
using UTF16String = std::basic_string<unsigned short>;

/// Conversions between UTF-8 (the system's text everywhere) and UTF-16,
/// UTF-32 and the legacy encodings, plus a validity check and a repair for
/// UTF-8 that comes from outside. All static, no shared state: any thread may
/// use them. Failures raise std::runtime_error.
class CUnicode {
public:
    /// Legacy encodings are named by their classic text-encoding
    /// numbers; the common ones (CUnicode.cpp has the full table of about
    /// seventy, converted by the C library's iconv):
    ///@{
    static constexpr unsigned kMacRoman = 0;
    static constexpr unsigned kISOLatin1 = 0x0201;
    static constexpr unsigned kISOLatin9 = 0x020F;
    static constexpr unsigned kDOSLatinUS = 0x0400;
    static constexpr unsigned kWindowsLatin1 = 0x0500;
    static constexpr unsigned kWindowsLatin2 = 0x0501;
    static constexpr unsigned kWindowsCyrillic = 0x0502;
    static constexpr unsigned kASCII = 0x0600;
    static constexpr unsigned kShiftJIS = 0x0A01;
    static constexpr unsigned kUTF8 = 0x08000100;
    ///@}

    /// `text` read in `encoding`, as UTF-8; a null text gives an empty one.
    /// An unknown encoding or a failed conversion raises
    /// `"exception (error #n)"` with the converter's error number (EINVAL
    /// for an unknown encoding).
    static std::string CodeToUTF8(const char* text, unsigned encoding);
    /// UTF-8 `text` written in `encoding`; raises as CodeToUTF8(), also for a
    /// character the encoding cannot hold.
    static std::string UTF8ToCode(const char* text, unsigned encoding);
    /// CodeToUTF8() from Mac OS Roman (encoding 0).
    static std::string SystemToUTF8(const char* text);
    /// UTF8ToCode() into Mac OS Roman (encoding 0).
    static std::string UTF8ToSystem(const char* text);
    /// UTF8ToCode() into Mac OS Roman (encoding 0), as UTF8ToSystem().
    static std::string UTF8ToShortName(const char* text);

    /// The UTF-16 form of well-formed UTF-8 (no overlong forms, no
    /// surrogates, nothing above U+10FFFF). Other text, or null, raises
    /// "CUnicode::UTF8ToUTF16 - Cannot create string (pointer is NULL)".
    static UTF16String UTF8ToUTF16(const char* text);
    /// The code points of well-formed UTF-8, one per `wchar_t`. Other text,
    /// or null, raises "CUnicode::UTF8ToUTF32LE - Cannot create string
    /// (pointer is NULL)".
    static std::wstring UTF8ToUTF32LE(const char* text);
    /// UTF-16 text up to its first 0, as UTF-8. A lone surrogate raises
    /// "CUnicode::UTF16ToUTF8 - Cannot convert to utf8"; null raises
    /// "exception (pointer is NULL)".
    static std::string UTF16ToUTF8(const unsigned short* text);
    /// Code points up to the first 0, as UTF-8. A value that is no code point
    /// raises "CUnicode::UTF32ToUTF8 - Cannot convert to utf8"; null raises
    /// "exception (pointer is NULL)".
    static std::string UTF32LEToUTF8(const wchar_t* text);

    /// True when every lead byte has its continuation bytes (sequences of up
    /// to six bytes; overlong forms and surrogates pass), and for null.
    static bool UTF8Validate(const char* text);
    /// `text` unchanged when valid (UTF8Validate()); otherwise rebuilt with
    /// every run of bad bytes replaced by one "_". Null gives an empty text.
    static std::string UTF8MakeValid(const char* text);
};

}  // namespace Korvel
