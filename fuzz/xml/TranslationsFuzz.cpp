// libFuzzer target of the translation loader: the bytes are a translation file
// loaded by XCTranslationsMgr. Errors are expected. A file that loads must
// answer, for every key it names, the text of the key's first entry (or the
// key itself when that text is empty), and hold no other key.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>

#include "foundation/CUnicode.h"
#include "support/FuzzSupport.h"
#include "xml/CXMLTreeReader.h"
#include "xml/XCTranslationsMgr.h"

namespace {

using namespace KorvelXML;

// The table the file describes, read with the tree reader directly.
std::map<std::string, std::string> Expected(const uint8_t* data, size_t size) {
    std::map<std::string, std::string> table;
    CXMLTreeReader reader;
    std::unique_ptr<XCXMLTree> tree(reader.ReadTree(data, size));
    XIXMLElement* root = tree->GetRoot();
    XIXMLElement* strings = root->FindElement(tree->GetKey("KorvelLocalizableStrings"));
    FUZZ_CHECK(strings != nullptr, "loaded a file without KorvelLocalizableStrings");
    const XCXMLKey entryKey = tree->GetKey("LocalizableString");
    const XCXMLKey idKey = tree->GetKey("ID");
    const XCXMLKey textKey = tree->GetKey("text");
    for (XIXMLElement* entry = strings->FindElement(entryKey); entry != nullptr;
         entry = entry->NextSameElement()) {
        XIXMLElement* id = entry->FindElement(idKey);
        if (id == nullptr || id->GetData() == nullptr) continue;
        const std::string key = Korvel::CUnicode::UTF8MakeValid(id->GetData()->GetData());
        if (table.count(key) != 0) continue;
        std::string text;
        XIXMLElement* textElement = entry->FindElement(textKey);
        if (textElement != nullptr && textElement->GetData() != nullptr)
            text = textElement->GetData()->GetData();
        table.emplace(key, text);
    }
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::SilenceReporter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzsupport::MemoryFile file("translations");
    file.Assign(data, size);
    std::unique_ptr<Korvel::XCTranslationsMgr> manager;
    try {
        manager = std::make_unique<Korvel::XCTranslationsMgr>(file.path(),
                                                              Korvel::MakeISO639('f', 'r'), false);
    } catch (const std::exception&) {
        return 0;
    }
    const std::map<std::string, std::string> expected = Expected(data, size);
    FUZZ_CHECK(manager->GetCount() == expected.size(), "table holds %zu keys, the file names %zu",
               manager->GetCount(), expected.size());
    for (const auto& [key, text] : expected) {
        const std::string answer = manager->FindTranslation(key);
        FUZZ_CHECK(answer == (text.empty() ? key : text), "wrong text for a key");
    }
    return 0;
}
