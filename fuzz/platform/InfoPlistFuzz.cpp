// libFuzzer target of the bundle's Info file reader. The first byte picks the
// mode.
// Even: the rest is an Info file; the reader never fails, whatever it gets.
// Odd: the rest makes a table of keys and texts, written as a property list
// with every markup and whitespace character escaped; reading it gives the
// table back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "platform/Bundle.h"
#include "support/FuzzSupport.h"

namespace {

// Text content as the XML library reads it back unchanged: markup characters
// and whitespace (which would be skipped at the start of a text) as references.
std::string Escaped(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '\t':
            case '\n':
            case '\r':
            case ' ':
                out += "&#" + std::to_string(c) + ";";
                break;
            default:
                out += static_cast<char>(c);
        }
    }
    return out;
}

void RoundTrip(const uint8_t* data, size_t size) {
    fuzzsupport::ByteReader bytes(data, size);
    std::map<std::string, std::string> table;
    while (!bytes.Empty()) {
        std::string key = bytes.Text(30);
        std::string value = bytes.Text(60);
        // Texts reach the reader as C strings: a zero byte ends them.
        key = key.substr(0, key.find('\0'));
        value = value.substr(0, value.find('\0'));
        // "true" and "false" are element names; a text is never one of them here.
        table.emplace(key, value);
    }
    std::string plist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : table)
        plist += "\t<key>" + Escaped(key) + "</key>\n\t<string>" + Escaped(value) + "</string>\n";
    plist += "</dict>\n</plist>\n";
    const std::map<std::string, std::string> read = platform::parseInfoPlist(plist);
    FUZZ_CHECK(read == table, "property list of %zu keys reads back as %zu keys", table.size(),
               read.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    if (data[0] % 2 == 0) {
        const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
        (void)platform::parseInfoPlist(text);
    } else {
        RoundTrip(data + 1, size - 1);
    }
    return 0;
}
