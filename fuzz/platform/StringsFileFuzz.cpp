// libFuzzer target of the bundle's string table reader. The first byte picks
// the mode.
// Even: the rest is a string table; the reader never fails, whatever it gets.
// Odd: the rest makes a table of keys and texts, written as a string table
// with escapes and comments; reading it gives the table back.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "platform/Bundle.h"
#include "support/FuzzSupport.h"

namespace {

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out + "\"";
}

void RoundTrip(const uint8_t* data, size_t size) {
    fuzzsupport::ByteReader bytes(data, size);
    std::map<std::string, std::string> table;
    std::string text = "/* Localizable.strings */\n";
    while (!bytes.Empty()) {
        const unsigned style = bytes.Byte();
        const std::string key = bytes.Text(30);
        const std::string value = bytes.Text(60);
        table[key] = value;  // a later entry replaces an earlier one
        if (style & 1) text += "// entry\n";
        text += Quoted(key);
        text += (style & 2) ? " = " : "=";
        text += Quoted(value);
        text += (style & 4) ? ";\n" : ";";
    }
    const std::map<std::string, std::string> read = platform::parseStringsFile(text);
    FUZZ_CHECK(read == table, "string table of %zu keys reads back as %zu keys", table.size(),
               read.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    if (data[0] % 2 == 0) {
        const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
        (void)platform::parseStringsFile(text);
    } else {
        RoundTrip(data + 1, size - 1);
    }
    return 0;
}
