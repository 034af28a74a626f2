// libFuzzer target of CVxlUUID's text form: the bytes, up to the first zero,
// are read as a UUID. Errors are expected and carry the one known text. A text
// that reads is 32 hexadecimal digits, written back upper-case, and reads
// again to the same UUID.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "db/CVxlUUID.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data),
                           strnlen(reinterpret_cast<const char*>(data), size));
    Korvel::CVxlUUID uuid;
    try {
        uuid = Korvel::CVxlUUID(text.c_str());
    } catch (const std::runtime_error& e) {
        FUZZ_CHECK(std::strcmp(e.what(), "CVxlUUID::Hex2Int: Invalid hex value") == 0,
                   "unexpected error text: %s", e.what());
        bool allDigits = text.size() >= 32;
        for (size_t i = 0; allDigits && i < 32; ++i)
            allDigits = std::isxdigit(static_cast<unsigned char>(text[i])) != 0;
        FUZZ_CHECK(!allDigits, "32 hexadecimal digits refused");
        return 0;
    }
    FUZZ_CHECK(text.size() >= 32, "a text of %zu bytes read as a UUID", text.size());
    const std::string written = uuid.ToString();
    FUZZ_CHECK(written.size() == 32, "UUID written in %zu characters", written.size());
    for (size_t i = 0; i < 32; ++i)
        FUZZ_CHECK(written[i] == std::toupper(static_cast<unsigned char>(text[i])),
                   "UUID written as another text");
    FUZZ_CHECK(Korvel::CVxlUUID(written.c_str()) == uuid, "written UUID reads back different");
    return 0;
}
