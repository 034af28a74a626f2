#include "ui/additions/LocalisedString.h"

#include "xml/XCTranslationsMgr.h"

std::string localizedString(std::string_view text) {
    std::string translated = Korvel::XCTranslationsMgr::GetText(std::string(text));
    std::string out;
    out.reserve(translated.size());
    for (size_t i = 0; i < translated.size(); ++i) {
        if (translated[i] == '\\' && i + 1 < translated.size() && translated[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(translated[i]);
        }
    }
    return out;
}
