#include "xml/XCTranslationsMgr.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "foundation/CChemin.h"
#include "foundation/CUnicode.h"
#include "foundation/KvThrow.h"
#include "foundation/XCReporter.h"
#include "xml/CSimpleXMLReadStream.h"
#include "xml/CXMLTreeReader.h"

namespace Korvel {

using namespace KorvelXML;

namespace {
XCTranslationsMgr* gTranslationsMgr = nullptr;
}  // namespace

XCTranslation::XCTranslation(const XIXMLElement* element) {
    XCXMLKey textKey = element->GetKey("text");
    const XIXMLElement* text = element->FindElement(textKey);
    if (text == nullptr) return;
    const XIXMLData* data = text->GetData();
    if (data != nullptr) mText = data->GetData();
}

bool XCTranslationsMgr::Create(const std::string& path, eISO639 language, bool englishFallback) {
    if (gTranslationsMgr != nullptr) return true;
    try {
        gTranslationsMgr = new XCTranslationsMgr(path, language, englishFallback);
        return true;
    } catch (const std::exception& e) {
        XCReporter::Message(XIReporter::kMessage,
                            "XCTranslationsMgr::Create - Exception in new XCTranslationsMgr (%s)",
                            e.what());
    } catch (...) {
        XCReporter::Message(XIReporter::kMessage,
                            "XCTranslationsMgr::Create - Exception in new XCTranslationsMgr (%s)",
                            "unknown exception");
    }
    return false;
}

void XCTranslationsMgr::Terminate() {
    delete gTranslationsMgr;
    gTranslationsMgr = nullptr;
}

std::string XCTranslationsMgr::GetText(const std::string& key) {
    if (gTranslationsMgr == nullptr) return key;
    return gTranslationsMgr->FindTranslation(key);
}

XCTranslationsMgr::XCTranslationsMgr(const std::string& path, eISO639 language,
                                     bool englishFallback)
    : mPath(path), mLanguage(language) {
    try {
        if (!englishFallback) {
            Load(path.c_str());
            return;
        }
        // The two characters before the first ".xml" are the language code.
        const size_t extension = path.find(".xml");
        if (extension == std::string::npos || extension < 2)
            KvThrow::Signal("XCTranslationsMgr::XCTranslationsMgr - No language in the path");
        std::string englishPath = path;
        englishPath.replace(extension - 2, 2, "en");
        if (language != eISO639_English) Load(path.c_str());
        Load(englishPath.c_str());
    } catch (...) {
        Clear();
        throw;
    }
}

XCTranslationsMgr::~XCTranslationsMgr() {
    Clear();
}

std::string XCTranslationsMgr::FindTranslation(const std::string& key) const {
    auto it = mTranslations.find(key);
    if (it == mTranslations.end() || it->second->GetText()[0] == '\0') return key;
    return it->second->GetText();
}

void XCTranslationsMgr::Load(const char* path) {
    FILE* file = CChemin(path).OpenFile("rb");
    if (file == nullptr) KvThrow::Signal("exception");
    CSimpleXMLReadStream stream(file);  // closes the file
    CXMLTreeReader reader(nullptr);
    std::unique_ptr<XCXMLTree> tree(reader.ReadTree(&stream));

    XIXMLElement* root = tree->GetRoot();
    XCXMLKey locationsKey = tree->GetKey("KorvelLocalizableStrings");
    XIXMLElement* locations = root->FindElement(locationsKey);
    KvThrow::IfNULL(locations, "XCTranslationsMgr::XCTranslationsMgr - No locations");

    XCXMLKey stringKey = tree->GetKey("LocalizableString");
    XCXMLKey idKey = tree->GetKey("ID");
    for (XIXMLElement* entry = locations->FindElement(stringKey); entry != nullptr;
         entry = entry->NextSameElement()) {
        XIXMLElement* id = entry->FindElement(idKey);
        if (id == nullptr) continue;
        const XIXMLData* data = id->GetData();
        if (data == nullptr) continue;  // an empty ID names nothing
        std::string key = CUnicode::UTF8MakeValid(data->GetData());
        if (mTranslations.count(key) != 0) continue;  // the first entry wins
        auto translation = std::make_unique<XCTranslation>(entry);
        mTranslations.emplace(std::move(key), translation.get());
        translation.release();
    }
}

void XCTranslationsMgr::Clear() {
    for (auto& entry : mTranslations)
        delete entry.second;
    mTranslations.clear();
}

}  // namespace Korvel
