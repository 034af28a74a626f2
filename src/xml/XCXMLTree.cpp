#include "xml/XCXMLTree.h"

#include "xml/CXMLMemoryStream.h"
#include "xml/XCXMLNode.h"
#include "xml/XMLText.h"

namespace KorvelXML {

XCXMLTree::XCXMLTree() : mRoot(new XCXMLRoot()) {}

XCXMLTree::~XCXMLTree() {
    try {
        mRoot->Destroy();
    } catch (...) {
        detail::ReportDestructorException("XCXMLTree::~XCXMLTree", std::current_exception());
    }
}

XIXMLElement* XCXMLTree::GetRoot() const {
    return mRoot;
}

const XCXMLKey& XCXMLTree::GetKey(const char* text) const {
    return mRoot->GetKey(text);
}

void XCXMLTree::Write(XIXMLWriteStream* stream) const {
    mRoot->Write(stream);
}

std::string XCXMLTree::WriteToString() const {
    CXMLStringWriteStream stream;
    Write(&stream);
    return stream.Take();
}

}  // namespace KorvelXML
