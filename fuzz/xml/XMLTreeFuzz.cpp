// libFuzzer target of the tree reader. Any bytes go through CXMLTreeReader;
// errors are expected. A document that reads is copied, written, and read
// again: the copy and the second reading must equal the first tree, and
// writing the second tree must give the same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "support/FuzzSupport.h"
#include "support/FuzzXML.h"
#include "xml/CXMLTreeReader.h"
#include "xml/XCXMLTree.h"

namespace {

using namespace KorvelXML;

bool IsWhite(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

bool Empty(const char* text) {
    return text == nullptr || text[0] == '\0';
}

// Whether the written form of the subtree can read back as the same tree. The
// text format cannot carry text that is empty or starts with whitespace
// (whitespace between markup is skipped), nor an empty name (a name whose
// first byte is 0).
bool Representable(const XIXMLElement* element) {
    for (const XIXMLAttribute* a = element->GetFirstAttribute(); a != nullptr; a = a->GetNext())
        if (Empty(a->GetName().c_str())) return false;
    for (XIXMLNode* node = element->GetFirstNode(); node != nullptr; node = node->GetNext()) {
        if (const XIXMLElement* child = node->AsElement()) {
            if (Empty(child->GetName().c_str()) || !Representable(child)) return false;
        } else if (XIXMLData* data = node->AsData()) {
            const char* text = data->GetData();
            if (Empty(text) || IsWhite(text[0])) return false;
        } else if (XIXMLPI* pi = node->AsPI()) {
            if (Empty(pi->GetProcessor())) return false;
        } else if (XIXMLDocType* type = node->AsDocType()) {
            if (Empty(type->GetToken().c_str())) return false;
        }
    }
    return true;
}

std::string Written(const XCXMLTree& tree) {
    return tree.WriteToString();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::SilenceReporter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<XCXMLTree> tree;
    try {
        CXMLTreeReader reader;
        tree.reset(reader.ReadTree(data, size));
    } catch (const std::exception&) {
        return 0;
    }
    FUZZ_CHECK(tree != nullptr, "ReadTree returned null");

    XCXMLTree copy;
    tree->GetRoot()->AsNode()->Copy(copy.GetRoot());
    const std::string copyDifference = fuzzsupport::Difference(tree->GetRoot(), copy.GetRoot());
    FUZZ_CHECK(copyDifference.empty(), "copy differs: %s", copyDifference.c_str());

    const std::string text = Written(*tree);
    if (!Representable(tree->GetRoot())) return 0;

    std::unique_ptr<XCXMLTree> again;
    try {
        CXMLTreeReader reader;
        again.reset(reader.ReadTree(text.data(), text.size()));
    } catch (const std::exception& e) {
        fuzzsupport::Fail("written document does not read back (%s):\n%s", e.what(), text.c_str());
    }
    const std::string difference = fuzzsupport::Difference(tree->GetRoot(), again->GetRoot());
    FUZZ_CHECK(difference.empty(), "written document reads back different (%s):\n%s",
               difference.c_str(), text.c_str());
    const std::string second = Written(*again);
    FUZZ_CHECK(second == text, "second writing differs:\n%s\n---\n%s", text.c_str(),
               second.c_str());
    return 0;
}
