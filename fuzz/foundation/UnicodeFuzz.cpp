// libFuzzer target of the text encoding utilities, which repair and convert
// texts from outside (file names, translation keys). The bytes up to the first
// zero are the text. The repair always gives valid UTF-8 and leaves valid text
// as it is; a text that converts to UTF-16 or UTF-32 converts back to itself;
// any byte string read as ISO Latin 1 converts back to itself.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "foundation/CUnicode.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Korvel::CUnicode;
    const std::string text(reinterpret_cast<const char*>(data),
                           strnlen(reinterpret_cast<const char*>(data), size));

    const bool valid = CUnicode::UTF8Validate(text.c_str());
    const std::string repaired = CUnicode::UTF8MakeValid(text.c_str());
    FUZZ_CHECK(CUnicode::UTF8Validate(repaired.c_str()), "repaired text is not valid");
    FUZZ_CHECK(!valid || repaired == text, "valid text changed by the repair");
    FUZZ_CHECK(CUnicode::UTF8MakeValid(repaired.c_str()) == repaired, "repair is not stable");

    try {
        const Korvel::UTF16String utf16 = CUnicode::UTF8ToUTF16(text.c_str());
        FUZZ_CHECK(valid, "UTF-16 conversion of text the check calls invalid");
        FUZZ_CHECK(CUnicode::UTF16ToUTF8(utf16.c_str()) == text, "UTF-16 round trip differs");
    } catch (const std::runtime_error&) {
    }
    try {
        const std::wstring utf32 = CUnicode::UTF8ToUTF32LE(text.c_str());
        FUZZ_CHECK(valid, "UTF-32 conversion of text the check calls invalid");
        FUZZ_CHECK(CUnicode::UTF32LEToUTF8(utf32.c_str()) == text, "UTF-32 round trip differs");
    } catch (const std::runtime_error&) {
    }

    const std::string latin = CUnicode::CodeToUTF8(text.c_str(), CUnicode::kISOLatin1);
    FUZZ_CHECK(CUnicode::UTF8Validate(latin.c_str()), "Latin 1 text converts to invalid UTF-8");
    FUZZ_CHECK(CUnicode::UTF8ToCode(latin.c_str(), CUnicode::kISOLatin1) == text,
               "Latin 1 round trip differs");
    try {
        (void)CUnicode::SystemToUTF8(text.c_str());
        (void)CUnicode::UTF8ToSystem(repaired.c_str());
        (void)CUnicode::UTF8ToShortName(repaired.c_str());
    } catch (const std::runtime_error&) {
    }
    return 0;
}
