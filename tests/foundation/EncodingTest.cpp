// Text encodings and string utilities: legacy encodings, UTF-16 and UTF-32,
// UTF-8 validation and repair, formatting, indentation, reading, quoting.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "TestSupport.h"
#include "foundation/CUnicode.h"
#include "foundation/XCStringUtils.h"

using Korvel::CUnicode;
using Korvel::UTF16String;
using Korvel::XCStringUtils;

namespace {

// Returns the what() text of any std::exception the action throws, or "no exception", so expected
// errors compare as plain strings.
template <class F>
std::string ErrorOf(F&& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no exception";
}

}  // namespace

// Each case is converted both ways and must give back the other form exactly. The system and
// short-name conversions below are checked against the same byte pair as the kMacRoman case.
TEST(EncodingLegacy, ConvertsBothWaysThroughTheLegacyEncodings) {
    struct Case {
        unsigned encoding;
        const char* legacy;
        const char* utf8;
    } cases[] = {
        {CUnicode::kMacRoman, "caf\x8E \xA5 \xDB", "caf\xC3\xA9 \xE2\x80\xA2 \xE2\x82\xAC"},
        {CUnicode::kWindowsLatin1, "caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},
        {CUnicode::kISOLatin1, "\xE9\xFF", "\xC3\xA9\xC3\xBF"},
        {CUnicode::kISOLatin9, "\xA4", "\xE2\x82\xAC"},
        {CUnicode::kWindowsCyrillic, "\xC4\xE0", "\xD0\x94\xD0\xB0"},
        {CUnicode::kDOSLatinUS, "\x82", "\xC3\xA9"},
        {CUnicode::kShiftJIS, "\x82\xA0", "\xE3\x81\x82"},
        {CUnicode::kASCII, "plain", "plain"},
        {CUnicode::kUTF8, "\xC3\xA9", "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CUnicode::CodeToUTF8(c.legacy, c.encoding), c.utf8) << c.encoding;
        EXPECT_EQ(CUnicode::UTF8ToCode(c.utf8, c.encoding), c.legacy) << c.encoding;
    }
    EXPECT_EQ(CUnicode::SystemToUTF8("\x8E"), "\xC3\xA9");
    EXPECT_EQ(CUnicode::UTF8ToSystem("\xC3\xA9"), "\x8E");
    EXPECT_EQ(CUnicode::UTF8ToShortName("\xC3\xA9t\xC3\xA9"), "\x8Et\x8E");
    EXPECT_EQ(CUnicode::CodeToUTF8("", CUnicode::kMacRoman), "");
}

TEST(EncodingLegacy, ConvertsTextsLongerThanTheFirstBuffer) {
    // Every Mac OS Roman byte 0xDB is a three-byte euro sign in UTF-8.
    const std::string legacy(5000, '\xDB');
    // 5000 input bytes become 15000 output bytes, and the reverse call shrinks them back.
    std::string utf8;
    for (int i = 0; i < 5000; ++i)
        utf8 += "\xE2\x82\xAC";
    EXPECT_EQ(CUnicode::CodeToUTF8(legacy.c_str(), CUnicode::kMacRoman), utf8);
    EXPECT_EQ(CUnicode::UTF8ToCode(utf8.c_str(), CUnicode::kMacRoman), legacy);
}

// A converter failure throws with errno in the text; an unknown encoding number such as 0xFFFF
// also gives errno 22.
TEST(EncodingLegacy, RaisesWithTheConverterErrorCode) {
    EXPECT_EQ(ErrorOf([] { CUnicode::UTF8ToCode("\xE2\x82\xAC", CUnicode::kASCII); }),
              "exception (error #84)");  // EILSEQ
    EXPECT_EQ(ErrorOf([] { CUnicode::CodeToUTF8("\xC3", CUnicode::kUTF8); }),
              "exception (error #22)");  // EINVAL: incomplete input
    EXPECT_EQ(ErrorOf([] { CUnicode::CodeToUTF8("x", 0xFFFF); }), "exception (error #22)");
}

// U+1F600 is above U+FFFF, so UTF-16 holds it as the surrogate pair D83D DE00 while UTF-32 holds
// it as one unit. UTF16ToUTF8 stops at the first zero unit, so the 0x42 after it is never read.
TEST(EncodingUnicode, ConvertsBetweenUTF8UTF16AndUTF32) {
    const char* utf8 = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // A, e acute, euro, U+1F600
    const UTF16String utf16 = {0x41, 0xE9, 0x20AC, 0xD83D, 0xDE00};
    const std::wstring utf32 = {0x41, 0xE9, 0x20AC, 0x1F600};
    EXPECT_EQ(CUnicode::UTF8ToUTF16(utf8), utf16);
    EXPECT_EQ(CUnicode::UTF16ToUTF8(utf16.c_str()), utf8);
    EXPECT_EQ(CUnicode::UTF8ToUTF32LE(utf8), utf32);
    EXPECT_EQ(CUnicode::UTF32LEToUTF8(utf32.c_str()), utf8);
    EXPECT_EQ(CUnicode::UTF8ToUTF16(""), UTF16String());
    const unsigned short stopped[] = {0x41, 0, 0x42};
    EXPECT_EQ(CUnicode::UTF16ToUTF8(stopped), "A");
}

// A bad continuation byte, a lone continuation, an overlong form, a surrogate and a value above
// U+10FFFF are all refused with the same message. A lone low surrogate in UTF-16 and 0x110000 in
// UTF-32 are refused too, and a null pointer gets its own message.
TEST(EncodingUnicode, RefusesWhatIsNotUnicode) {
    for (const char* bad : {"\xC3\x41", "\x80", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
        EXPECT_EQ(ErrorOf([&] { CUnicode::UTF8ToUTF16(bad); }),
                  "CUnicode::UTF8ToUTF16 - Cannot create string (pointer is NULL)");
        EXPECT_EQ(ErrorOf([&] { CUnicode::UTF8ToUTF32LE(bad); }),
                  "CUnicode::UTF8ToUTF32LE - Cannot create string (pointer is NULL)");
    }
    const unsigned short lone[] = {0x41, 0xDC00, 0};
    EXPECT_EQ(ErrorOf([&] { CUnicode::UTF16ToUTF8(lone); }),
              "CUnicode::UTF16ToUTF8 - Cannot convert to utf8");
    const wchar_t tooBig[] = {0x110000, 0};
    EXPECT_EQ(ErrorOf([&] { CUnicode::UTF32LEToUTF8(tooBig); }),
              "CUnicode::UTF32ToUTF8 - Cannot convert to utf8");
    EXPECT_EQ(ErrorOf([] { CUnicode::UTF16ToUTF8(nullptr); }), "exception (pointer is NULL)");
}

// UTF8Validate checks only that each lead byte is followed by the right number of continuation
// bytes. Five- and six-byte forms, overlong forms and surrogates therefore pass, while 0xFE, 0xFF,
// a stray continuation byte and a sequence cut short by the end fail.
TEST(EncodingUTF8, ValidatesByLeadBytes) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"\xC3\xA9", true},
        {"\xC3\x41", false},
        {"\x80", false},
        {"\xF8\x88\x80\x80\x80", true},      // five bytes pass
        {"\xFC\x84\x80\x80\x80\x80", true},  // six bytes pass
        {"\xC0\xAF", true},                  // overlong passes
        {"\xED\xA0\x80", true},              // surrogate passes
        {"\xFE\x80\x80\x80\x80\x80\x80", false},
        {"\xFF", false},
        {"\xE2\x82", false},  // cut short by the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(CUnicode::UTF8Validate(c.text), c.valid) << c.text;
}

// Each run of bad bytes becomes a single '_'. In "\xC3\x41...", C3 lacks its continuation, so it
// becomes '_' and 'A' is kept; the two stray 0x80 bytes later become one '_'.
TEST(EncodingUTF8, RepairsRunsOfBadBytesWithOneUnderscore) {
    struct Case {
        const char* text;
        const char* repaired;
    } cases[] = {
        {"A\xFF\xFE"
         "B",
         "A_B"},
        {"\xC3\xA9", "\xC3\xA9"},
        {"\xFF"
         "A",
         "_A"},
        {"A\xC3", "A_"},
        {"\xC3\x41\xC3\xA9\x80\x80z", "_A\xC3\xA9_z"},
        {"\xE2\x82\xE2\x82\xAC", "_\xE2\x82\xAC"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CUnicode::UTF8MakeValid(c.text), c.repaired) << c.text;
}

// Lengths 1023, 1024 and 5000 give results just below, at and past 1024 bytes, and a padded width
// of 3000 is checked as well.
TEST(StringUtils, FormatsPastTheFirstBuffer) {
    EXPECT_EQ(XCStringUtils::stringFormat("%d-%s", 7, "x"), "7-x");
    for (size_t length : {1023u, 1024u, 5000u}) {
        std::string text = XCStringUtils::stringFormat("%s", std::string(length, 'y').c_str());
        EXPECT_EQ(text.size(), length);
        EXPECT_EQ(text, std::string(length, 'y'));
    }
    EXPECT_EQ(XCStringUtils::stringFormat("%0*d", 3000, 5).size(), 3000u);
}

// Every line gets the prefix, including an empty line and text after the last newline, but nothing
// is added after a trailing newline; empty input still gets one prefix.
TEST(StringUtils, IndentsEveryLine) {
    EXPECT_EQ(XCStringUtils::stringIndent("a\nb\n", "\t"), "\ta\n\tb\n");
    EXPECT_EQ(XCStringUtils::stringIndent("a\n\nb", "> "), "> a\n> \n> b");
    EXPECT_EQ(XCStringUtils::stringIndent("", "--"), "--");
}

// readString appends to what the string already holds and returns 0 on success or an errno. A bad
// descriptor gives EBADF, and a write-only stream fails without adding anything.
TEST(StringUtils, ReadsEverythingFromADescriptorAndAStream) {
    testsupport::TempDir dir;
    const std::string path = dir.file("data.txt");
    std::string content;
    for (int i = 0; i < 500; ++i)
        content += "line " + std::to_string(i) + "\n";
    testsupport::writeFile(path, content);

    std::string fromFd = "kept:";
    int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(XCStringUtils::readString(fd, &fromFd), 0);
    close(fd);
    EXPECT_EQ(fromFd, "kept:" + content);

    std::string fromStream;
    FILE* file = fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(XCStringUtils::readString(file, &fromStream), 0);
    fclose(file);
    EXPECT_EQ(fromStream, content);

    std::string none;
    EXPECT_EQ(XCStringUtils::readString(-1, &none), EBADF);
    FILE* writeOnly = fopen(dir.file("w.txt").c_str(), "w");
    ASSERT_NE(writeOnly, nullptr);
    EXPECT_NE(XCStringUtils::readString(writeOnly, &none), 0);
    fclose(writeOnly);
    EXPECT_EQ(none, "");
}

// The result is always wrapped in double quotes and each '"' gets a backslash. Backslashes are
// doubled only before a '"' or the closing quote, so "a\b" keeps its single one while two
// backslashes before a '"' become five.
TEST(StringUtils, QuotesParametersForACommandLine) {
    struct Case {
        const char* text;
        const char* quoted;
    } cases[] = {
        {"a\"b", "\"a\\\"b\""},         {"a\\", "\"a\\\\\""},
        {"a\\b", "\"a\\b\""},           {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},
        {"two words", "\"two words\""}, {"", "\"\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XCStringUtils::quoteParameterString(c.text), c.quoted) << c.text;
    }
    EXPECT_EQ(XCStringUtils::quoteParameterString("a\"b").size(), 6u);
}
