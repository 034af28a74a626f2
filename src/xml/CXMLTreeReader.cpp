#include "xml/CXMLTreeReader.h"

#include <cstdint>
#include <cstring>
#include <typeinfo>

#include "foundation/KvThrow.h"
#include "xml/CXMLMemoryStream.h"
#include "xml/XCXMLNode.h"

namespace KorvelXML {

using Korvel::KvThrow;

namespace {

template <class Word>
inline Word Load(const char* bytes) {
    Word word;
    memcpy(&word, bytes, sizeof word);
    return word;
}

// Whether the first `length` bytes of `a` and `b` agree, compared a word at a
// time (the last word overlapping the one before): names are short, and a
// call to memcmp would cost more than the compare.
inline bool SameBytes(const char* a, const char* b, size_t length) {
    if (length >= 8) {
        for (size_t i = 0; i + 8 < length; i += 8) {
            if (Load<uint64_t>(a + i) != Load<uint64_t>(b + i)) return false;
        }
        return Load<uint64_t>(a + length - 8) == Load<uint64_t>(b + length - 8);
    }
    if (length >= 4) {
        return Load<uint32_t>(a) == Load<uint32_t>(b) &&
               Load<uint32_t>(a + length - 4) == Load<uint32_t>(b + length - 4);
    }
    if (length >= 2) {
        return Load<uint16_t>(a) == Load<uint16_t>(b) &&
               Load<uint16_t>(a + length - 2) == Load<uint16_t>(b + length - 2);
    }
    return length == 0 || a[0] == b[0];
}

}  // namespace

CXMLTreeReader::CXMLTreeReader(IXMLCDataReader* cdataReader) : mCDataReader(cdataReader) {}

CXMLTreeReader::~CXMLTreeReader() {
    delete mTree;
}

XCXMLTree* CXMLTreeReader::ReadTree(XIXMLReadStream* stream) {
    if (mTree != nullptr) KvThrow::SignalFalse(nullptr);
    // Keys belong to one tree.
    for (auto& slot : mNameCache)
        slot[0] = slot[1] = CachedName();
    mTree = new XCXMLTree();
    // The tree's root is an XCXMLRoot, an element of our own kind.
    mCurrent = static_cast<XCXMLElement*>(mTree->GetRoot());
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

XCXMLTree* CXMLTreeReader::ReadTree(const void* data, size_t size) {
    CXMLMemoryReadStream stream(data, size);
    return ReadTree(&stream);
}

XCXMLTree* CXMLTreeReader::ReadTreeFromString(const char* text) {
    CXMLMemoryReadStream stream(text);
    return ReadTree(&stream);
}

XCXMLElement* CXMLTreeReader::Current() const {
    if (mCurrent == nullptr) KvThrow::SignalNULL(nullptr);
    return mCurrent;
}

XCXMLKey CXMLTreeReader::KeyOf(const char* name, size_t length) {
    if (name == nullptr || name[0] == '\0') return mTree->GetKey(name);
    const auto* bytes = reinterpret_cast<const unsigned char*>(name);
    CachedName* slot = mNameCache[(bytes[0] * 7u + bytes[1]) % kNameSlots];
    // A cached key holds `length` bytes and a NUL: the compare stays in it.
    if (slot[0].length == length && SameBytes(slot[0].key.c_str(), name, length))
        return slot[0].key;
    if (slot[1].length == length && SameBytes(slot[1].key.c_str(), name, length)) {
        const CachedName hit = slot[1];
        slot[1] = slot[0];
        slot[0] = hit;
        return hit.key;
    }
    const XCXMLKey key = mTree->GetKey(name);
    slot[1] = slot[0];
    slot[0].key = key;
    slot[0].length = strlen(key.c_str());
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
    XCXMLElement* current = Current();
    if (current != mTree->GetRoot()) KvThrow::SignalFalse(nullptr);
    XCXMLKey token = mTree->GetKey(name);
    current->AddDocType(token, publicId, systemId, local);
}

const void* CXMLTreeReader::OpenNode(const char* name) {
    XCXMLElement* current = Current();
    mCurrent = current->AppendElement(KeyOf(name, LengthOf(name)));
    return mCurrent;
}

void CXMLTreeReader::Attribute(const char* name, const char* value) {
    XCXMLElement* current = Current();
    XCXMLKey key = KeyOf(name, LengthOf(name));
    current->AppendAttribute(key, value, LengthOf(value));
}

void CXMLTreeReader::Data(const char* text) {
    Current()->AppendData(text, LengthOf(text));
}

void CXMLTreeReader::CData(XIXMLReadStream* section) {
    if (mCDataReader == nullptr) {
        CXMLParser::CData(section);
        return;
    }
    if (!mCDataReader->ReadCData(Current(), section)) KvThrow::SignalFalse(nullptr);
}

void CXMLTreeReader::CloseNode(const void* token) {
    XCXMLElement* current = Current();
    if (token != current) KvThrow::SignalFalse(nullptr);
    // The parent is the element this one was made in, unless a CDATA reader
    // moved it: elements of another kind are not filled by this reader.
    XIXMLElement* parent = current->XCXMLNode::GetParent();
    if (mCDataReader == nullptr || parent == nullptr) {
        // Nothing but this reader touched the tree during the parse.
        mCurrent = static_cast<XCXMLElement*>(parent);
        return;
    }
    const std::type_info& type = typeid(*parent);
    if (&type == &typeid(XCXMLElement) || &type == &typeid(XCXMLRoot)) {
        mCurrent = static_cast<XCXMLElement*>(parent);
    } else {
        mCurrent = dynamic_cast<XCXMLElement*>(parent);
    }
}

}  // namespace KorvelXML
