/*
 * Checks the XCExtensionTool extension tables through its public calls: the read and write lists
 * each format family fills, the substring membership tests, the lookup from extensions and display
 * names to file types, the stricter whole-extension check for media libraries, and the splitting
 * of a '|'-separated list. Most cases are tables run in a loop, each streaming its family, text or
 * name into the failure message so the failing row can be found. The rows record present behaviour
 * exactly, odd edges included.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/MediaFileTypes.h"
#include "image/XCExtensionTool.h"

using Korvel::XCExtensionTool;
using List = std::vector<std::string>;

namespace {

TEST(ExtensionToolTest, ReadAndWriteListsHoldTheirEntriesInOrder) {
    struct Case {
        const char* family;
        void (*fill)(List&, List&);
        // Expected contents are compared as whole vectors, so order counts as well as membership.
        List names, extensions;
    };
    // Reading entries join the lower- and upper-case spellings of one format with '|', writing
    // entries hold one lower-case extension, and the HDR out and panorama in families are expected
    // to be empty.
    const Case cases[] = {
        {"image in",
         &XCExtensionTool::ImageExtensionIn,
         {"JPEG", "BMP", "PNG", "TGA", "TIFF", "GIF", "PICT", "Photoshop", "Piranesi"},
         {"jpg|jpeg|jpe|jfif|JPG|JPEG|JPE|JFIF", "bmp|BMP", "png|PNG", "tga|TGA",
          "tif|tiff|TIF|TIFF", "gif|GIF", "pict|pct|PICT|PCT", "psd|PSD", "epx|EPX"}},
        {"IES in", &XCExtensionTool::IESExtensionIn, {"IES"}, {"ies|IES"}},
        {"IES out", &XCExtensionTool::IESExtensionOut, {"IES"}, {"ies"}},
        {"movie in",
         &XCExtensionTool::MovieExtensionIn,
         {"Quicktime Movie", "MPEG-1", "MPEG-4"},
         {"mov|MOV", "mpg|mpeg|MPG|MPEG", "mp4|MP4"}},
        {"movie out",
         &XCExtensionTool::MovieExtensionOut,
         {"JPEG", "TGA", "Quicktime Movie"},
         {"jpg", "tga", "mov"}},
        {"HDR in", &XCExtensionTool::HDRExtensionIn, {"HDRI"}, {"hdr|HDR"}},
        {"HDR out", &XCExtensionTool::HDRExtensionOut, {}, {}},
        {"panorama in", &XCExtensionTool::PanoVRExtensionIn, {}, {}},
        {"panorama out", &XCExtensionTool::PanoVRExtensionOut, {"HTML"}, {"html"}},
    };
    for (const Case& c : cases) {
        // The lists are cleared before being filled.
        List names = {"stale"}, extensions = {"stale"};
        c.fill(names, extensions);
        // Comparing the whole vector catches a leftover 'stale' entry as well as a wrong order.
        EXPECT_EQ(names, c.names) << c.family;
        EXPECT_EQ(extensions, c.extensions) << c.family;
    }

    List names, extensions;
    // True gives the five common formats and false adds Photoshop and Piranesi. The second call
    // reuses the same vectors and still gets exactly seven entries, so this call also starts from
    // empty lists.
    XCExtensionTool::ImageExtensionOut(names, extensions, true);
    EXPECT_EQ(names, (List{"JPEG", "BMP", "PNG", "TGA", "TIFF"}));
    EXPECT_EQ(extensions, (List{"jpg", "bmp", "png", "tga", "tif"}));
    XCExtensionTool::ImageExtensionOut(names, extensions, false);
    EXPECT_EQ(names, (List{"JPEG", "BMP", "PNG", "TGA", "TIFF", "Photoshop", "Piranesi"}));
    EXPECT_EQ(extensions, (List{"jpg", "bmp", "png", "tga", "tif", "psd", "epx"}));

    // An empty extension adds nothing, so the size stays at the seven left by the call above. A
    // non-empty one is appended at the back of both lists.
    XCExtensionTool::AddExtension("Empty", "", names, extensions);
    EXPECT_EQ(names.size(), 7u);
    XCExtensionTool::AddExtension("X", "x", names, extensions);
    EXPECT_EQ(names.back(), "X");
    EXPECT_EQ(extensions.back(), "x");
}

TEST(ExtensionToolTest, MembershipIsASubstringSearchOfTheExtension) {
    using Is = bool (*)(std::string);
    struct Case {
        Is test;
        const char* text;
        bool expected;
    };
    // A fragment such as 'jp' and the empty text count as members, but case must match a listed
    // spelling: 'Jpg' is neither 'jpg' nor 'JPG'. The panorama in list is empty, so even 'html' is
    // not a member.
    const Case cases[] = {
        {&XCExtensionTool::IsImageExtension, "/photos/holiday.JPG", true},
        {&XCExtensionTool::IsImageExtension, "JPG", true},
        {&XCExtensionTool::IsImageExtension, "clip.mov", false},
        {&XCExtensionTool::IsImageExtension, "holiday.", false},  // the whole name is searched
        {&XCExtensionTool::IsImageExtension, "a.jp", true},       // part of "jpg"
        {&XCExtensionTool::IsImageExtension, "", true},           // the empty extension
        {&XCExtensionTool::IsImageExtension, "a.Jpg", false},     // mixed case is listed nowhere
        {&XCExtensionTool::IsMovieExtension, "clip.mov", true},
        {&XCExtensionTool::IsMovieExtension, "clip.avi", false},
        {&XCExtensionTool::IsHDRExtension, "sky.hdr", true},
        {&XCExtensionTool::IsHDRExtension, "sky.exr", false},
        {&XCExtensionTool::IsIESExtension, "lamp.IES", true},
        {&XCExtensionTool::IsShaderExtension, "wood.xsh", true},
        {&XCExtensionTool::IsShaderExtension, "notes.TXT", true},
        {&XCExtensionTool::IsShaderExtension, "wood.png", false},
        {&XCExtensionTool::IsPanoVRExtension, "tour.html", false},
        {&XCExtensionTool::IsPanoVRExtension, "html", false},
        {&XCExtensionTool::IsPanoVRExtension, "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.test(c.text), c.expected) << "'" << c.text << "'";
}

TEST(ExtensionToolTest, FileTypesFollowTheFirstMatchingEntryAndTheNameTable) {
    // The empty text resolves to JPEG, the first entry. A full name such as 'scan.jfif' or 'a.PSD'
    // resolves by its extension. 'html', which is only a write extension, and 'ies' give
    // eFileTypeNone.
    const std::pair<const char*, XCExtensionTool::EFileType> byExtension[] = {
        {"tif", XCExtensionTool::eFileTypeTIFF},
        {"hdr", XCExtensionTool::eFileTypeHDRI},
        {"mpg", XCExtensionTool::eFileTypeMPEG1},
        {"mp4", XCExtensionTool::eFileTypeMPEG4},
        {"avi", XCExtensionTool::eFileTypeNone},
        {"html", XCExtensionTool::eFileTypeNone},
        {"ies", XCExtensionTool::eFileTypeNone},
        {"", XCExtensionTool::eFileTypeJPEG},
        {"pct", XCExtensionTool::eFileTypePICT},
        {"scan.jfif", XCExtensionTool::eFileTypeJPEG},
        {"a.PSD", XCExtensionTool::eFileTypePhotoshop},
        {"mov", XCExtensionTool::eFileTypeQuicktimeMovie},
    };
    for (const auto& [text, type] : byExtension)
        EXPECT_EQ(XCExtensionTool::GetFileTypeFromExtension(text), type) << "'" << text << "'";

    struct Named {
        const char* name;
        int type;
        const char* extension;
    };
    // Names map to fixed numbers, and lookup is case-sensitive: 'jpeg' and unknown or empty names
    // give 0 with the default extension 'jpg'. PICT, HDRI, GIF and both MPEG names give an empty
    // extension.
    const Named names[] = {
        {"JPEG", 1, "jpg"},
        {"BMP", 2, "bmp"},
        {"PNG", 3, "png"},
        {"TGA", 4, "tga"},
        {"TIFF", 5, "tif"},
        {"PICT", 6, ""},
        {"HDRI", 7, ""},
        {"GIF", 8, ""},
        {"Photoshop", 9, "psd"},
        {"Piranesi", 10, "epx"},
        {"Quicktime Movie", 12, "mov"},
        {"AVI", 13, "avi"},
        {"MPEG-1", 14, ""},
        {"MPEG-4", 15, ""},
        {"HTML", 16, "html"},
        {"jpeg", 0, "jpg"},
        {"", 0, "jpg"},
        {"Shader", 0, "jpg"},
    };
    for (const Named& n : names) {
        EXPECT_EQ(XCExtensionTool::GetFileTypeFromName(n.name), n.type) << "'" << n.name << "'";
        EXPECT_EQ(XCExtensionTool::GetextensionFromName(n.name), n.extension)
            << "'" << n.name << "'";
    }
}

}  // namespace

// Stricter than IsImageExtension: the name needs a stem, a dot and a whole extension, matched
// without regard to case. So 'x.jp' fails where a fragment passes elsewhere, 'jpg' and '.jpg'
// fail, and 'a.b.psd' is judged by its last part.
TEST(ExtensionToolTest, LibraryMediaNamesNeedAWholeReadExtension) {
    const struct {
        const char* name;
        bool media;
    } cases[] = {
        {"photo.jpg", true},
        {"PHOTO.JPEG", true},
        {"scan.Tif", true},
        {"sky.hdr", true},
        {"clip.mov", true},
        {"clip.mp4", true},
        {"a.b.psd", true},
        {"x.p", false},
        {"x.jp", false},
        {"notes.txt", false},
        {"VxlMediaDB.db", false},
        {"jpg", false},
        {".jpg", false},
        {"photo.", false},
        {"lamp.ies", false},
        {"clip.avi", false},
        // Listed by the file-type table, but read by no codec.
        {"scene.epx", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.media, Korvel::IsLibraryMediaName(c.name)) << c.name;
}

TEST(ExtensionToolTest, SplitExtensionListGivesEachExtensionOnceInLowerCase) {
    using List = XCExtensionTool::StringList;
    // Pieces are lower-cased, empty pieces from doubled or outer bars are dropped, and a repeat
    // keeps only its first place. For example, 'JPG|jpeg||Jpe|jpg' gives three entries in the
    // order they were first seen.
    EXPECT_EQ((List{"jpg", "jpeg", "jpe"}),
              XCExtensionTool::SplitExtensionList("JPG|jpeg||Jpe|jpg"));
    EXPECT_EQ(List{}, XCExtensionTool::SplitExtensionList(""));
    EXPECT_EQ(List{"tif"}, XCExtensionTool::SplitExtensionList("|TIF|"));
}
