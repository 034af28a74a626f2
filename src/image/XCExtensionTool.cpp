#include "image/XCExtensionTool.h"

#include <algorithm>

#include "foundation/XCStringUtils.h"

namespace Korvel {

namespace {

using StringList = XCExtensionTool::StringList;
using ListFunction = void (*)(StringList&, StringList&);

// The extension of a file name or of a bare extension: after the last dot,
// unless there is none or it ends the text.
std::string ExtensionOf(const std::string& text) {
    const size_t dot = text.rfind('.');
    if (dot == std::string::npos || dot + 1 == text.size()) return text;
    return text.substr(dot + 1);
}

// A plain substring search of the extension over the family's read lists.
bool Contains(ListFunction family, const std::string& text) {
    StringList names, extensions;
    family(names, extensions);
    if (extensions.empty()) return false;
    const std::string extension = ExtensionOf(text);
    for (const std::string& entry : extensions)
        if (entry.find(extension) != std::string::npos) return true;
    return false;
}

void Reset(StringList& names, StringList& extensions) {
    names.clear();
    extensions.clear();
}

// Shader files are only ever tested for membership.
void ShaderExtensionIn(StringList& names, StringList& extensions) {
    Reset(names, extensions);
    XCExtensionTool::AddExtension("Shader", "xsh|txt|XSH|TXT", names, extensions);
}

struct NamedType {
    const char* name;
    XCExtensionTool::EFileType type;
    const char* extension;   // default extension
    const char* identifier;  // uniform type identifier, empty without one
};

constexpr NamedType kTypes[] = {
    {"JPEG", XCExtensionTool::eFileTypeJPEG, "jpg", "public.jpeg"},
    {"BMP", XCExtensionTool::eFileTypeBMP, "bmp", "com.microsoft.bmp"},
    {"PNG", XCExtensionTool::eFileTypePNG, "png", "public.png"},
    {"TGA", XCExtensionTool::eFileTypeTGA, "tga", "com.truevision.tga-image"},
    {"TIFF", XCExtensionTool::eFileTypeTIFF, "tif", "public.tiff"},
    {"PICT", XCExtensionTool::eFileTypePICT, "", ""},
    {"HDRI", XCExtensionTool::eFileTypeHDRI, "", ""},
    {"GIF", XCExtensionTool::eFileTypeGIF, "", "com.compuserve.gif"},
    {"Photoshop", XCExtensionTool::eFileTypePhotoshop, "psd", "com.adobe.photoshop-image"},
    {"Piranesi", XCExtensionTool::eFileTypePiranesi, "epx", ""},
    {"Quicktime Movie", XCExtensionTool::eFileTypeQuicktimeMovie, "mov", ""},
    {"AVI", XCExtensionTool::eFileTypeAVI, "avi", ""},
    {"MPEG-1", XCExtensionTool::eFileTypeMPEG1, "", ""},
    {"MPEG-4", XCExtensionTool::eFileTypeMPEG4, "", ""},
    {"HTML", XCExtensionTool::eFileTypeHTML, "html", ""},
};

}  // namespace

void XCExtensionTool::AddExtension(const std::string& name, const std::string& extensionText,
                                   StringList& names, StringList& extensionLists) {
    if (extensionText.empty()) return;
    names.push_back(name);
    extensionLists.push_back(extensionText);
}

void XCExtensionTool::ImageExtensionIn(StringList& names, StringList& extensions) {
    Reset(names, extensions);
    AddExtension("JPEG", "jpg|jpeg|jpe|jfif|JPG|JPEG|JPE|JFIF", names, extensions);
    AddExtension("BMP", "bmp|BMP", names, extensions);
    AddExtension("PNG", "png|PNG", names, extensions);
    AddExtension("TGA", "tga|TGA", names, extensions);
    AddExtension("TIFF", "tif|tiff|TIF|TIFF", names, extensions);
    AddExtension("GIF", "gif|GIF", names, extensions);
    AddExtension("PICT", "pict|pct|PICT|PCT", names, extensions);
    AddExtension("Photoshop", "psd|PSD", names, extensions);
    AddExtension("Piranesi", "epx|EPX", names, extensions);
}

void XCExtensionTool::ImageExtensionOut(StringList& names, StringList& extensions,
                                        bool basicFormatsOnly) {
    Reset(names, extensions);
    AddExtension("JPEG", "jpg", names, extensions);
    AddExtension("BMP", "bmp", names, extensions);
    AddExtension("PNG", "png", names, extensions);
    AddExtension("TGA", "tga", names, extensions);
    AddExtension("TIFF", "tif", names, extensions);
    if (!basicFormatsOnly) {
        AddExtension("Photoshop", "psd", names, extensions);
        AddExtension("Piranesi", "epx", names, extensions);
    }
}

void XCExtensionTool::IESExtensionIn(StringList& names, StringList& extensions) {
    Reset(names, extensions);
    AddExtension("IES", "ies|IES", names, extensions);
}

void XCExtensionTool::IESExtensionOut(StringList& names, StringList& extensions) {
    Reset(names, extensions);
    AddExtension("IES", "ies", names, extensions);
}

void XCExtensionTool::MovieExtensionIn(StringList& names, StringList& extensions) {
    Reset(names, extensions);
    AddExtension("Quicktime Movie", "mov|MOV", names, extensions);
    AddExtension("MPEG-1", "mpg|mpeg|MPG|MPEG", names, extensions);
    AddExtension("MPEG-4", "mp4|MP4", names, extensions);
}

void XCExtensionTool::MovieExtensionOut(StringList& names, StringList& extensions) {
    Reset(names, extensions);
    AddExtension("JPEG", "jpg", names, extensions);
    AddExtension("TGA", "tga", names, extensions);
    AddExtension("Quicktime Movie", "mov", names, extensions);
}

void XCExtensionTool::HDRExtensionIn(StringList& names, StringList& extensions) {
    Reset(names, extensions);
    AddExtension("HDRI", "hdr|HDR", names, extensions);
}

void XCExtensionTool::HDRExtensionOut(StringList& names, StringList& extensions) {
    Reset(names, extensions);
    AddExtension("HDRI", "", names, extensions);
}

void XCExtensionTool::PanoVRExtensionIn(StringList& names, StringList& extensions) {
    Reset(names, extensions);
    AddExtension("HTML", "", names, extensions);
}

void XCExtensionTool::PanoVRExtensionOut(StringList& names, StringList& extensions) {
    Reset(names, extensions);
    AddExtension("HTML", "html", names, extensions);
}

bool XCExtensionTool::IsImageExtension(std::string text) {
    return Contains(&ImageExtensionIn, text);
}

bool XCExtensionTool::IsIESExtension(std::string text) {
    return Contains(&IESExtensionIn, text);
}

bool XCExtensionTool::IsMovieExtension(std::string text) {
    return Contains(&MovieExtensionIn, text);
}

bool XCExtensionTool::IsHDRExtension(std::string text) {
    return Contains(&HDRExtensionIn, text);
}

bool XCExtensionTool::IsPanoVRExtension(std::string text) {
    return Contains(&PanoVRExtensionIn, text);
}

bool XCExtensionTool::IsShaderExtension(std::string text) {
    return Contains(&ShaderExtensionIn, text);
}

XCExtensionTool::EFileType XCExtensionTool::GetFileTypeFromExtension(std::string text) {
    const std::string extension = ExtensionOf(text);
    for (ListFunction family :
         {&ImageExtensionIn, &MovieExtensionIn, &HDRExtensionIn, &PanoVRExtensionIn}) {
        StringList names, extensions;
        family(names, extensions);
        for (size_t i = 0; i < extensions.size(); ++i)
            if (extensions[i].find(extension) != std::string::npos)
                return GetFileTypeFromName(names[i]);
    }
    return eFileTypeNone;
}

XCExtensionTool::EFileType XCExtensionTool::GetFileTypeFromName(const std::string& displayName) {
    for (const NamedType& entry : kTypes)
        if (displayName == entry.name) return entry.type;
    return eFileTypeNone;
}

std::string XCExtensionTool::GetextensionFromName(const std::string& displayName) {
    for (const NamedType& entry : kTypes)
        if (displayName == entry.name) return entry.extension;
    return "jpg";
}

XCExtensionTool::StringList XCExtensionTool::ReadExtensionsOf(EFileType type) {
    for (ListFunction family : {&ImageExtensionIn, &HDRExtensionIn, &MovieExtensionIn}) {
        StringList names, extensions;
        family(names, extensions);
        for (size_t i = 0; i < names.size(); ++i)
            if (GetFileTypeFromName(names[i]) == type) return SplitExtensionList(extensions[i]);
    }
    return {};
}

std::string XCExtensionTool::TypeIdentifierOf(EFileType type) {
    for (const NamedType& entry : kTypes)
        if (entry.type == type) return entry.identifier;
    return {};
}

XCExtensionTool::EFileType XCExtensionTool::FileTypeOfIdentifier(std::string_view identifier) {
    if (identifier.empty()) return eFileTypeNone;
    for (const NamedType& entry : kTypes)
        if (identifier == entry.identifier) return entry.type;
    return eFileTypeNone;
}

XCExtensionTool::StringList XCExtensionTool::SplitExtensionList(const std::string& extensionText) {
    StringList extensions;
    size_t begin = 0;
    while (begin <= extensionText.size()) {
        size_t end = extensionText.find('|', begin);
        if (end == std::string::npos) end = extensionText.size();
        if (end > begin) {
            std::string extension = XCStringUtils::lowerCase(
                std::string_view(extensionText).substr(begin, end - begin));
            if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
                extensions.push_back(std::move(extension));
        }
        begin = end + 1;
    }
    return extensions;
}

}  // namespace Korvel
