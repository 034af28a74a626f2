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

/// The table of file formats the application reads and writes, per family:
/// display names and extension lists for open and save panels, membership
/// tests, and the mapping between extensions, display names, file types and
/// uniform type identifiers. Static, without state; safe from any thread.
class XCExtensionTool {
public:
    /// The file types; their display names are given in brackets.
    enum EFileType : int {
        eFileTypeNone = 0,             ///< no known type
        eFileTypeJPEG = 1,             ///< "JPEG"
        eFileTypeBMP = 2,              ///< "BMP"
        eFileTypePNG = 3,              ///< "PNG"
        eFileTypeTGA = 4,              ///< "TGA"
        eFileTypeTIFF = 5,             ///< "TIFF"
        eFileTypePICT = 6,             ///< "PICT" (read only)
        eFileTypeHDRI = 7,             ///< "HDRI": RGBE high-dynamic-range pictures
        eFileTypeGIF = 8,              ///< "GIF"
        eFileTypePhotoshop = 9,        ///< "Photoshop": layered PSD documents
        eFileTypePiranesi = 10,        ///< "Piranesi" (extension epx)
        eFileTypeQuicktimeMovie = 12,  ///< "Quicktime Movie"
        eFileTypeAVI = 13,             ///< "AVI"
        eFileTypeMPEG1 = 14,           ///< "MPEG-1"
        eFileTypeMPEG4 = 15,           ///< "MPEG-4"
        eFileTypeHTML = 16             ///< "HTML": web panoramas (written only)
    };

    /// A list of display names or extension texts.
    using StringList = std::vector<std::string>;

    ///@{
    /// Each family fills, after clearing both, the display names and at the same
    /// index the extensions: "|"-joined for reading (both cases listed), one
    /// without dot for writing. `basicFormatsOnly` leaves out Photoshop and
    /// Piranesi. HDR pictures are written under no extension and web
    /// panoramas read under none, so those lists are empty.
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
    ///@}

    /// Appends the pair unless the extension text is empty.
    static void AddExtension(const std::string& name, const std::string& extensionText,
                             StringList& names, StringList& extensionLists);
    /// The extensions of one "|"-separated list, in lower case, each once, in order.
    static StringList SplitExtensionList(const std::string& extensionText);

    ///@{
    /// Whether the extension of `text` (a file name or a bare extension: the
    /// text after the last dot, or the whole text without one) occurs within
    /// the family's read extensions. The test is a plain substring search of
    /// the "|"-joined lists, case-sensitive, so a part of an extension ("pe")
    /// is also taken.
    static bool IsImageExtension(std::string text);
    static bool IsIESExtension(std::string text);
    static bool IsMovieExtension(std::string text);
    static bool IsHDRExtension(std::string text);
    static bool IsPanoVRExtension(std::string text);
    static bool IsShaderExtension(std::string text);
    ///@}

    /// The type of the first image, movie, HDR or panorama entry whose read
    /// extensions contain the extension of `text` (the same substring search
    /// as the membership tests); eFileTypeNone otherwise.
    static EFileType GetFileTypeFromExtension(std::string text);
    /// The type of a display name (exact, case-sensitive); eFileTypeNone otherwise.
    static EFileType GetFileTypeFromName(const std::string& displayName);
    /// The default extension of a display name, without dot ("jpg" for unknown
    /// names, empty for formats never written).
    static std::string GetextensionFromName(const std::string& displayName);

    /// The read extensions of one file type, from the image, HDR and movie
    /// lists above (lower case, without dot, each once); empty for a type none
    /// of them reads. The codec table takes its rows' extensions from here.
    static StringList ReadExtensionsOf(EFileType type);
    /// The platform's uniform type identifier of a file type ("public.jpeg",
    /// ...), or empty for a type without one.
    static std::string TypeIdentifierOf(EFileType type);
    /// The file type of a uniform type identifier, or eFileTypeNone (also for
    /// an empty one).
    static EFileType FileTypeOfIdentifier(std::string_view identifier);
};

}  // namespace Korvel
