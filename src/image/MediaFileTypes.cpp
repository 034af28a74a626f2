#include "image/MediaFileTypes.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "image/XCExtensionTool.h"

namespace Korvel {

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Every read extension of the three families, split at "|": an exact match,
// where the table's own membership test also takes a part of an extension.
std::set<std::string, std::less<>> MediaExtensions() {
    std::set<std::string, std::less<>> extensions;
    XCExtensionTool::StringList names, lists;
    for (auto family : {&XCExtensionTool::ImageExtensionIn, &XCExtensionTool::HDRExtensionIn,
                        &XCExtensionTool::MovieExtensionIn}) {
        family(names, lists);
        for (const std::string& list : lists) {
            size_t begin = 0;
            while (begin <= list.size()) {
                size_t end = list.find('|', begin);
                if (end == std::string::npos) end = list.size();
                if (end > begin) extensions.insert(Lower(list.substr(begin, end - begin)));
                begin = end + 1;
            }
        }
    }
    return extensions;
}

}  // namespace

bool IsLibraryMediaName(std::string_view fileName) {
    static const std::set<std::string, std::less<>> extensions = MediaExtensions();
    const size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == fileName.size()) return false;
    return extensions.count(Lower(fileName.substr(dot + 1))) > 0;
}

}  // namespace Korvel
