#include "image/MediaFileTypes.h"

#include <set>
#include <string>

#include "foundation/XCStringUtils.h"
#include "image/ImageCodecs.h"
#include "image/XCExtensionTool.h"

namespace Korvel {

namespace {

// Every read extension of the three families that something reads: the
// picture and HDR ones a codec row names, and the movie ones. An exact match,
// where the table's own membership test also takes a part of an extension.
std::set<std::string, std::less<>> MediaExtensions() {
    std::set<std::string, std::less<>> extensions;
    XCExtensionTool::StringList names, lists;
    for (auto family : {&XCExtensionTool::ImageExtensionIn, &XCExtensionTool::HDRExtensionIn,
                        &XCExtensionTool::MovieExtensionIn}) {
        family(names, lists);
        const bool movies = family == &XCExtensionTool::MovieExtensionIn;
        for (const std::string& list : lists)
            for (std::string& extension : XCExtensionTool::SplitExtensionList(list))
                if (movies || ImageCodecs::shared().namesExtension(extension))
                    extensions.insert(std::move(extension));
    }
    return extensions;
}

}  // namespace

bool IsLibraryMediaName(std::string_view fileName) {
    static const std::set<std::string, std::less<>> extensions = MediaExtensions();
    const size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == fileName.size()) return false;
    return extensions.count(XCStringUtils::lowerCase(fileName.substr(dot + 1))) > 0;
}

}  // namespace Korvel
