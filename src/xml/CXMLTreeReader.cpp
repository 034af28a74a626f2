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
    // Keys belong to one tree.
    for (auto& slot : mNameCache)
        slot[0] = slot[1] = XCXMLKey();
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

namespace {

bool SameName(const char* a, const char* b) {
    while (*a == *b && *a != '\0') {
        ++a;
        ++b;
    }
    return *a == *b;
}

}  // namespace

XCXMLKey CXMLTreeReader::KeyOf(const char* name) {
    if (name == nullptr || name[0] == '\0') return mTree->GetKey(name);
    const auto* bytes = reinterpret_cast<const unsigned char*>(name);
    XCXMLKey* slot = mNameCache[(bytes[0] * 7u + bytes[1]) % kNameSlots];
    if (!slot[0].IsNull() && SameName(slot[0].c_str(), name)) return slot[0];
    if (!slot[1].IsNull() && SameName(slot[1].c_str(), name)) {
        const XCXMLKey key = slot[1];
        slot[1] = slot[0];
        slot[0] = key;
        return key;
    }
    const XCXMLKey key = mTree->GetKey(name);
    slot[1] = slot[0];
    slot[0] = key;
    return key;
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
    XCXMLKey key = KeyOf(name);
    mCurrent = current->AddElement(key);
    return mCurrent;
}

void CXMLTreeReader::Attribute(const char* name, const char* value) {
    XIXMLElement* current = Current();
    XCXMLKey key = KeyOf(name);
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
