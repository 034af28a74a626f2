#include "foundation/CUnicode.h"

#include <errno.h>
#include <iconv.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "foundation/KvThrow.h"

namespace Korvel {

namespace {

// The classic text-encoding numbers and the C library's names for them.
struct sEncodingName {
    unsigned encoding;
    const char* name;
};

const sEncodingName kEncodingNames[] = {
    {0, "MACINTOSH"},  // Mac OS Roman
    {7, "MAC-CYRILLIC"},     {29, "MAC-CENTRALEUROPE"}, {37, "MAC-IS"},
    {152, "MAC-UK"},         {0x0201, "ISO-8859-1"},    {0x0202, "ISO-8859-2"},
    {0x0203, "ISO-8859-3"},  {0x0204, "ISO-8859-4"},    {0x0205, "ISO-8859-5"},
    {0x0206, "ISO-8859-6"},  {0x0207, "ISO-8859-7"},    {0x0208, "ISO-8859-8"},
    {0x0209, "ISO-8859-9"},  {0x020A, "ISO-8859-10"},   {0x020B, "ISO-8859-11"},
    {0x020D, "ISO-8859-13"}, {0x020E, "ISO-8859-14"},   {0x020F, "ISO-8859-15"},
    {0x0210, "ISO-8859-16"}, {0x0400, "CP437"},         {0x0405, "CP737"},
    {0x0406, "CP775"},       {0x0410, "CP850"},         {0x0411, "CP851"},
    {0x0412, "CP852"},       {0x0413, "CP855"},         {0x0414, "CP857"},
    {0x0415, "CP860"},       {0x0416, "CP861"},         {0x0417, "CP862"},
    {0x0418, "CP863"},       {0x0419, "CP864"},         {0x041A, "CP865"},
    {0x041B, "CP866"},       {0x041C, "CP869"},         {0x041D, "CP874"},
    {0x0420, "CP932"},       {0x0421, "CP936"},         {0x0422, "CP949"},
    {0x0423, "CP950"},       {0x0500, "CP1252"},  // Windows Latin 1
    {0x0501, "CP1250"},                           // Windows Latin 2
    {0x0502, "CP1251"},                           // Windows Cyrillic
    {0x0503, "CP1253"},                           // Windows Greek
    {0x0504, "CP1254"},                           // Windows Latin 5
    {0x0505, "CP1255"},                           // Windows Hebrew
    {0x0506, "CP1256"},                           // Windows Arabic
    {0x0507, "CP1257"},                           // Windows Baltic
    {0x0508, "CP1258"},                           // Windows Vietnamese
    {0x0510, "JOHAB"},       {0x0600, "ASCII"},         {0x0631, "GBK"},
    {0x0632, "GB18030"},     {0x0920, "EUC-JP"},        {0x0930, "EUC-CN"},
    {0x0931, "EUC-TW"},      {0x0940, "EUC-KR"},        {0x0A01, "SHIFT_JIS"},
    {0x0A02, "KOI8-R"},      {0x0A03, "BIG5"},          {0x0A06, "BIG5-HKSCS"},
    {0x0A08, "KOI8-U"},      {0x08000100, "UTF-8"},
};

const char* EncodingName(unsigned encoding) {
    for (const sEncodingName& entry : kEncodingNames) {
        if (entry.encoding == encoding) return entry.name;
    }
    return nullptr;
}

// Converts `text` between two encodings named for iconv; raises with the
// converter's error number.
std::string Convert(const char* text, const char* from, const char* to) {
    if (from == nullptr || to == nullptr) KvThrow::SignalError(EINVAL, nullptr);
    if (text == nullptr) return std::string();
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) KvThrow::SignalError(errno, nullptr);

    const size_t length = strlen(text);
    // Twice the input plus 256 bytes, grown when a text needs more.
    std::vector<char> output(2 * length + 256);
    char* in = const_cast<char*>(text);
    size_t inLeft = length;
    size_t used = 0;
    // Converts all input, then (with no input) writes any closing shift sequence.
    for (bool flushing = false;;) {
        char* out = output.data() + used;
        size_t outLeft = output.size() - used;
        size_t result = flushing ? iconv(converter, nullptr, nullptr, &out, &outLeft)
                                 : iconv(converter, &in, &inLeft, &out, &outLeft);
        const int error = errno;
        used = static_cast<size_t>(out - output.data());
        if (result == static_cast<size_t>(-1)) {
            if (error == E2BIG) {
                output.resize(output.size() * 2);
                continue;
            }
            iconv_close(converter);
            KvThrow::SignalError(error, nullptr);
        }
        if (flushing) break;
        if (inLeft == 0) flushing = true;
    }
    iconv_close(converter);
    return std::string(output.data(), used);
}

// Decodes one well-formed UTF-8 sequence (no overlong forms, no surrogates,
// at most U+10FFFF) starting at `p`; returns its length, or 0.
size_t DecodeUTF8(const unsigned char* p, uint32_t* codePoint) {
    const unsigned char lead = p[0];
    size_t length;
    uint32_t value;
    uint32_t minimum;
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;  // also stops at the terminating 0
        value = (value << 6) | (p[i] & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *codePoint = value;
    return length;
}

// Code points of a whole UTF-8 text, or false when it is not well-formed.
bool DecodeAll(const char* text, std::vector<uint32_t>* codePoints) {
    if (text == nullptr) return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        uint32_t value;
        size_t length = DecodeUTF8(p, &value);
        if (length == 0) return false;
        codePoints->push_back(value);
        p += length;
    }
    return true;
}

void AppendUTF8(std::string* out, uint32_t value) {
    if (value < 0x80) {
        out->push_back(static_cast<char>(value));
    } else if (value < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (value >> 6)));
        out->push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else if (value < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (value >> 12)));
        out->push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (value >> 18)));
        out->push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (value & 0x3F)));
    }
}

// Length of the sequence a lead byte announces (its count of leading 1
// bits), or 0 for a continuation byte or 0xFE/0xFF.
int SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    int ones = 0;
    for (unsigned char bit = 0x80; bit != 0 && (lead & bit); bit >>= 1)
        ++ones;
    return ones >= 2 && ones <= 6 ? ones : 0;
}

// Whether the sequence at `p` is complete by the lead-byte rule.
int CompleteSequence(const unsigned char* p) {
    const int length = SequenceLength(p[0]);
    for (int i = 1; i < length; ++i) {
        if (p[i] < 0x80 || p[i] > 0xBF) return 0;  // also stops at the terminating 0
    }
    return length;
}

}  // namespace

std::string CUnicode::CodeToUTF8(const char* text, unsigned encoding) {
    return Convert(text, EncodingName(encoding), "UTF-8");
}

std::string CUnicode::UTF8ToCode(const char* text, unsigned encoding) {
    return Convert(text, "UTF-8", EncodingName(encoding));
}

std::string CUnicode::SystemToUTF8(const char* text) {
    return CodeToUTF8(text, kMacRoman);
}

std::string CUnicode::UTF8ToSystem(const char* text) {
    return UTF8ToCode(text, kMacRoman);
}

std::string CUnicode::UTF8ToShortName(const char* text) {
    return UTF8ToCode(text, kMacRoman);
}

UTF16String CUnicode::UTF8ToUTF16(const char* text) {
    std::vector<uint32_t> codePoints;
    if (!DecodeAll(text, &codePoints))
        KvThrow::IfNULL(nullptr, "CUnicode::UTF8ToUTF16 - Cannot create string");
    UTF16String result;
    result.reserve(codePoints.size());
    for (uint32_t value : codePoints) {
        if (value < 0x10000) {
            result.push_back(static_cast<unsigned short>(value));
        } else {
            value -= 0x10000;
            result.push_back(static_cast<unsigned short>(0xD800 | (value >> 10)));
            result.push_back(static_cast<unsigned short>(0xDC00 | (value & 0x3FF)));
        }
    }
    return result;
}

std::string CUnicode::UTF16ToUTF8(const unsigned short* text) {
    if (text == nullptr) KvThrow::SignalNULL(nullptr);
    std::string result;
    for (const unsigned short* p = text; *p; ++p) {
        uint32_t value = *p;
        if (value >= 0xD800 && value <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            value = 0x10000 + ((value - 0xD800) << 10) + (p[1] - 0xDC00u);
            ++p;
        } else if (value >= 0xD800 && value <= 0xDFFF) {
            KvThrow::Signal("CUnicode::UTF16ToUTF8 - Cannot convert to utf8");
        }
        AppendUTF8(&result, value);
    }
    return result;
}

std::wstring CUnicode::UTF8ToUTF32LE(const char* text) {
    std::vector<uint32_t> codePoints;
    if (!DecodeAll(text, &codePoints))
        KvThrow::IfNULL(nullptr, "CUnicode::UTF8ToUTF32LE - Cannot create string");
    std::wstring result;
    result.reserve(codePoints.size());
    for (uint32_t value : codePoints)
        result.push_back(static_cast<wchar_t>(value));
    return result;
}

std::string CUnicode::UTF32LEToUTF8(const wchar_t* text) {
    if (text == nullptr) KvThrow::SignalNULL(nullptr);
    std::string result;
    for (const wchar_t* p = text; *p; ++p) {
        const uint32_t value = static_cast<uint32_t>(*p);
        if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            KvThrow::Signal("CUnicode::UTF32ToUTF8 - Cannot convert to utf8");
        AppendUTF8(&result, value);
    }
    return result;
}

bool CUnicode::UTF8Validate(const char* text) {
    if (text == nullptr) return true;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        const int length = CompleteSequence(p);
        if (length == 0) return false;
        p += length;
    }
    return true;
}

std::string CUnicode::UTF8MakeValid(const char* text) {
    if (text == nullptr) return std::string();
    if (UTF8Validate(text)) return std::string(text);
    std::string result;
    bool afterValid = true;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        const int length = CompleteSequence(p);
        if (length > 0) {
            result.append(reinterpret_cast<const char*>(p), static_cast<size_t>(length));
            p += length;
            afterValid = true;
        } else {
            if (afterValid) result.push_back('_');
            afterValid = false;
            ++p;
        }
    }
    return result;
}

}  // namespace Korvel
