// The table of file formats the application reads and writes: per family
// (images, IES light files, movies, HDR images, web panoramas, shaders) the
// display names and extension lists of open and save panels, membership tests
// and the mapping between extensions, display names and file types. Static,
// without state; safe from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Korvel {

class XCExtensionTool {
public:
    enum EFileType : int {
        eFileTypeNone = 0,
        eFileTypeJPEG = 1,
        eFileTypeBMP = 2,
        eFileTypePNG = 3,
        eFileTypeTGA = 4,
        eFileTypeTIFF = 5,
        eFileTypePICT = 6,
        eFileTypeHDRI = 7,
        eFileTypeGIF = 8,
        eFileTypePhotoshop = 9,
        eFileTypePiranesi = 10,
        eFileTypeQuicktimeMovie = 12,
        eFileTypeAVI = 13,
        eFileTypeMPEG1 = 14,
        eFileTypeMPEG4 = 15,
        eFileTypeHTML = 16
    };

    using StringList = std::vector<std::string>;

    // Each family fills, after clearing both, the display names and at the same
    // index the extensions: "|"-joined for reading, one without dot for writing.
    static void ImageExtensionIn(StringList& names, StringList& extensions);
    static void ImageExtensionOut(StringList& names, StringList& extensions, bool basicFormatsOnly);
    static void IESExtensionIn(StringList& names, StringList& extensions);
    static void IESExtensionOut(StringList& names, StringList& extensions);
    static void MovieExtensionIn(StringList& names, StringList& extensions);
    static void MovieExtensionOut(StringList& names, StringList& extensions);
    static void HDRExtensionIn(StringList& names, StringList& extensions);
    static void HDRExtensionOut(StringList& names, StringList& extensions);
    static void PanoVRExtensionIn(StringList& names, StringList& extensions);
    static void PanoVRExtensionOut(StringList& names, StringList& extensions);

    // Appends the pair unless the extension text is empty.
    static void AddExtension(const std::string& name, const std::string& extensionText,
                             StringList& names, StringList& extensionLists);
    // The extensions of one "|"-separated list, in lower case, each once, in order.
    static StringList SplitExtensionList(const std::string& extensionText);

    // Whether the extension of `text` (a file name or a bare extension) occurs
    // within the family's read extensions.
    static bool IsImageExtension(std::string text);
    static bool IsIESExtension(std::string text);
    static bool IsMovieExtension(std::string text);
    static bool IsHDRExtension(std::string text);
    static bool IsPanoVRExtension(std::string text);
    static bool IsShaderExtension(std::string text);

    // The type of the first image, movie, HDR or panorama entry whose read
    // extensions contain the extension of `text`; eFileTypeNone otherwise.
    static EFileType GetFileTypeFromExtension(std::string text);
    // The type of a display name (exact, case-sensitive); eFileTypeNone otherwise.
    static EFileType GetFileTypeFromName(const std::string& displayName);
    // The default extension of a display name, without dot ("jpg" for unknown
    // names, empty for formats never written).
    static std::string GetextensionFromName(const std::string& displayName);

    // The read extensions of one file type, from the image, HDR and movie
    // lists above (lower case, without dot, each once); empty for a type none
    // of them reads. The codec table takes its rows' extensions from here.
    static StringList ReadExtensionsOf(EFileType type);
    // The platform's uniform type identifier of a file type ("public.jpeg",
    // ...), or empty for a type without one.
    static std::string TypeIdentifierOf(EFileType type);
    // The file type of a uniform type identifier, or eFileTypeNone.
    static EFileType FileTypeOfIdentifier(std::string_view identifier);
};

}  // namespace Korvel
