// Reads a document from a string through the installed XML library, adds an
// element and prints the document.
#include <cstdio>
#include <memory>
#include <string>

#include "xml/CXMLTreeReader.h"
#include "xml/XCXMLTree.h"

int main() {
    KorvelXML::CXMLTreeReader reader;
    std::unique_ptr<KorvelXML::XCXMLTree> tree(
        reader.ReadTreeFromString("<scene name='one'><light>sun</light></scene>"));
    KorvelXML::XIXMLElement* scene = tree->GetRoot()->FindFirstElement();
    if (scene == nullptr) return 1;
    const KorvelXML::XCXMLKey camera = tree->GetKey("camera");
    scene->AddElement(camera);
    const std::string text = tree->WriteToString();
    fputs(text.c_str(), stdout);
    return text.find("<camera/>") == std::string::npos ? 2 : 0;
}
