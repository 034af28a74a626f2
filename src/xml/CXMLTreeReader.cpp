#include "xml/CXMLTreeReader.h"

#include "foundation/KvThrow.h"

namespace KorvelXML {

using Korvel::KvThrow;

CXMLTreeReader::CXMLTreeReader(IXMLCDataReader* cdataReader) : mCDataReader(cdataReader) {}

CXMLTreeReader::~CXMLTreeReader() {
    delete mTree;
}

XCXMLTree* CXMLTreeReader::ReadTree(XIXMLReadStream* stream) {
    if (mTree != nullptr) KvThrow::SignalFalse(nullptr);
    mTree = new XCXMLTree();
    mCurrent = mTree->GetRoot();
    try {
        Parse(stream);
    } catch (...) {
        delete mTree;
        mTree = nullptr;
        mCurrent = nullptr;
        throw;
    }
    XCXMLTree* tree = mTree;
    mTree = nullptr;
    mCurrent = nullptr;
    return tree;
}

XIXMLElement* CXMLTreeReader::Current() const {
    if (mCurrent == nullptr) KvThrow::SignalNULL(nullptr);
    return mCurrent;
}

void CXMLTreeReader::Comment(const char* text) {
    Current()->AddComment(text);
}

bool CXMLTreeReader::ProcessingInstruction(const char* target, const char* data) {
    Current()->AddPI(target, data);
    return true;
}

void CXMLTreeReader::DocType(const char* name, const char* publicId, const char* systemId,
                             const char* local) {
    XIXMLElement* current = Current();
    if (current != mTree->GetRoot()) KvThrow::SignalFalse(nullptr);
    XCXMLKey token = mTree->GetKey(name);
    current->AddDocType(token, publicId, systemId, local);
}

const void* CXMLTreeReader::OpenNode(const char* name) {
    XIXMLElement* current = Current();
    XCXMLKey key = mTree->GetKey(name);
    mCurrent = current->AddElement(key);
    return mCurrent;
}

void CXMLTreeReader::Attribute(const char* name, const char* value) {
    XIXMLElement* current = Current();
    XCXMLKey key = mTree->GetKey(name);
    current->AddAttribute(key, value);
}

void CXMLTreeReader::Data(const char* text) {
    Current()->AddData(text);
}

void CXMLTreeReader::CData(XIXMLReadStream* section) {
    if (mCDataReader == nullptr) {
        CXMLParser::CData(section);
        return;
    }
    if (!mCDataReader->ReadCData(Current(), section)) KvThrow::SignalFalse(nullptr);
}

void CXMLTreeReader::CloseNode(const void* token) {
    XIXMLElement* current = Current();
    if (token != current) KvThrow::SignalFalse(nullptr);
    mCurrent = current->AsNode()->GetParent();
}

}  // namespace KorvelXML
