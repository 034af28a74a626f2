#include "platform/PlatformString.h"

namespace platform {

const String* String::create(std::string_view utf8) {
    return new String(utf8);
}

const String* String::retain() const {
    mReferences.fetch_add(1, std::memory_order_relaxed);
    return this;
}

void String::release() const {
    if (mReferences.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

}  // namespace platform

namespace Korvel {

std::string CFStringToSTDString(platform::StringRef string, ERelease release) {
    if (!string) return "NULL";
    // The platform keeps its strings in UTF-8, so the text is taken directly.
    std::string text = string->text();
    if (release == kReleaseString) string->release();
    return text;
}

}  // namespace Korvel
