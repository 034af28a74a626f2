// Elements and the document root.
#include <cstring>
#include <typeinfo>

#include "foundation/KvThrow.h"
#include "xml/XCXMLNode.h"
#include "xml/XCXMLWriter.h"
#include "xml/XMLText.h"

namespace KorvelXML {

using Korvel::KvThrow;

namespace {

// Destroys a node of another kind while an element's content goes; what its
// Destroy throws is reported, not passed on out of a destructor.
template <class Node>
void DestroyReporting(Node* node) {
    try {
        node->Destroy();
    } catch (...) {
        detail::ReportDestructorException("XCXMLElement::~XCXMLElement", std::current_exception());
    }
}

}  // namespace

XCXMLElement::~XCXMLElement() {
    DestroyContent();
}

void XCXMLElement::DestroyContent(NodePool* dying, long* released) {
    // Nodes of our own kinds are discarded without a virtual call (a type
    // test, then the part of their destructors that frees something); others
    // through Destroy, whose failures are reported. Each node is unlinked
    // before it goes, so its destructor does not search the lists. The type
    // test compares the addresses of the type records, exact within this
    // library; a node it misses takes the general way.
    long count = 0;
    if (released == nullptr) released = &count;
    XIXMLAttribute* attribute = mFirstAttribute;
    mFirstAttribute = mLastAttribute = nullptr;
    while (attribute != nullptr) {
        if (&typeid(*attribute) == &typeid(XCXMLAttribute)) {
            auto* own = static_cast<XCXMLAttribute*>(attribute);
            attribute = own->GetNext();
            own->Discard(dying, released);
            continue;
        }
        XIXMLAttribute* next = attribute->GetNext();
        attribute->SetNext(nullptr);
        if (auto* own = dynamic_cast<XCXMLAttribute*>(attribute)) own->Detach();
        DestroyReporting(attribute);
        attribute = next;
    }
    XIXMLNode* node = mFirstNode;
    mFirstNode = mLastNode = nullptr;
    while (node != nullptr) {
        const std::type_info& type = typeid(*node);
        if (&type == &typeid(XCXMLElement)) {
            auto* element = static_cast<XCXMLElement*>(node);
            node = element->GetNext();
            element->DestroyContent(dying, released);
            element->EndGuard();
            NodeMemory::Discard(element, dying, released);
            continue;
        }
        if (&type == &typeid(XCXMLData)) {
            auto* data = static_cast<XCXMLData*>(node);
            node = data->GetNext();
            data->Discard(dying, released);
            continue;
        }
        XIXMLNode* next = node->GetNext();
        node->SetNext(nullptr);
        node->SetParent(nullptr);
        DestroyReporting(node);
        node = next;
    }
}

void XCXMLElement::Write(XIXMLWriteStream* stream) const {
    XCXMLWriter writer(stream, true);
    WriteTo(&writer, 0);
}

const XCXMLKey& XCXMLElement::GetKey(const char* text) const {
    // The document's root holds the table; climb to the topmost element.
    const XIXMLElement* top = this;
    for (XIXMLElement* parent = GetParent(); parent != nullptr;
         parent = parent->AsNode()->GetParent()) {
        top = parent;
    }
    if (top == this) KvThrow::IfNULL(nullptr, "XCXMLElement::GetKey - element isn't in a tree");
    return top->GetKey(text);
}

namespace {

// Appends a node just created by a factory and returns it.
template <class Node>
Node* Attach(XIXMLElement* element, Node* node) {
    element->AddNode(node);
    return node;
}

}  // namespace

void XCXMLElement::AddNode(XIXMLNode* node) {
    if (node == nullptr) KvThrow::SignalNULL(nullptr);
    if (node->GetParent() != nullptr || node->GetNext() != nullptr) KvThrow::SignalFalse(nullptr);
    // An element must not become its own descendant.
    if (XIXMLElement* element = node->AsElement()) {
        for (const XIXMLElement* e = this; e != nullptr; e = e->AsNode()->GetParent()) {
            if (e == element) KvThrow::SignalFalse(nullptr);
        }
    }
    if (mLastNode != nullptr) {
        mLastNode->SetNext(node);
    } else {
        mFirstNode = node;
    }
    mLastNode = node;
    node->SetParent(this);
}

void XCXMLElement::RemoveNode(XIXMLNode* node) {
    if (node == nullptr) KvThrow::SignalNULL(nullptr);
    if (node->GetParent() != this) KvThrow::SignalFalse(nullptr);
    XIXMLNode* previous = nullptr;
    if (mFirstNode == node) {
        mFirstNode = node->GetNext();
    } else {
        previous = mFirstNode;
        while (previous != nullptr && previous->GetNext() != node)
            previous = previous->GetNext();
        KvThrow::IfNULL(previous, "XCXMLElement::RemoveNode previous == NULL");
        previous->SetNext(node->GetNext());
    }
    if (mLastNode == node) mLastNode = previous;
    node->SetNext(nullptr);
    node->SetParent(nullptr);
}

void XCXMLElement::MoveNode(XIXMLNode* node, XIXMLNode* before) {
    if (node == nullptr) KvThrow::SignalNULL(nullptr);
    if (node == before) return;
    if (node->GetParent() == this && node->GetNext() == before) return;
    RemoveNode(node);
    if (before == nullptr) {
        AddNode(node);
        return;
    }
    if (mFirstNode == before) {
        node->SetNext(before);
        mFirstNode = node;
    } else {
        XIXMLNode* previous = mFirstNode;
        while (previous != nullptr && previous->GetNext() != before)
            previous = previous->GetNext();
        KvThrow::IfNULL(previous, "XCXMLElement::MoveNode previous == NULL");
        node->SetNext(before);
        previous->SetNext(node);
    }
    node->SetParent(this);
}

unsigned XCXMLElement::IndexOf(const XIXMLNode* node) const {
    unsigned index = 0;
    for (const XIXMLNode* n = mFirstNode; n != nullptr; n = n->GetNext(), ++index) {
        if (n == node) return index;
    }
    return kXMLNotFound;
}

XIXMLAttribute* XCXMLElement::AddAttribute(const XCXMLKey& name, const char* value) {
    XCXMLAttribute* attribute = XCXMLAttribute::Create(Pool(), this, name, value);
    if (mLastAttribute != nullptr) {
        mLastAttribute->SetNext(attribute);
    } else {
        mFirstAttribute = attribute;
    }
    mLastAttribute = attribute;
    return attribute;
}

void XCXMLElement::RemoveAttribute(XIXMLAttribute* attribute) {
    if (attribute == nullptr) KvThrow::SignalNULL(nullptr);
    XIXMLAttribute* previous = nullptr;
    if (mFirstAttribute == attribute) {
        mFirstAttribute = attribute->GetNext();
    } else {
        previous = mFirstAttribute;
        while (previous != nullptr && previous->GetNext() != attribute) {
            previous = previous->GetNext();
        }
        KvThrow::IfNULL(previous, "XCXMLElement::RemoveAttribute previous == NULL");
        previous->SetNext(attribute->GetNext());
    }
    if (mLastAttribute == attribute) mLastAttribute = previous;
    attribute->SetNext(nullptr);
    if (auto* own = dynamic_cast<XCXMLAttribute*>(attribute)) own->Detach();
}

XIXMLPI* XCXMLElement::AddPI(const char* processor, const char* instruction) {
    return Attach(this, new (Pool()) XCXMLPI(processor, instruction));
}

XIXMLComment* XCXMLElement::AddComment(const char* comment) {
    return Attach(this, new (Pool()) XCXMLComment(comment));
}

XIXMLDocType* XCXMLElement::AddDocType(const XCXMLKey& token, const char* publicId,
                                       const char* systemId, const char* local) {
    return Attach(this, new (Pool()) XCXMLDocType(token, publicId, systemId, local));
}

XIXMLData* XCXMLElement::AddData(const char* text) {
    if (GetData() != nullptr) KvThrow::Signal("Only one data node for an element");
    // A fresh node is neither linked nor an ancestor: append directly.
    XCXMLData* data = XCXMLData::Create(Pool(), text);
    AppendFresh(data);
    return data;
}

XIXMLData* XCXMLElement::AddData(XIXMLData::IXMLCData* provider) {
    if (GetData() != nullptr) {
        if (provider != nullptr) provider->Destroy();
        KvThrow::Signal("Only one data node for an element");
    }
    XCXMLData* data;
    try {
        data = new (Pool()) XCXMLData(provider);
    } catch (...) {
        // The node owns the provider from here on, also when it cannot be made.
        if (provider != nullptr) provider->Destroy();
        throw;
    }
    data->SetPool(Pool());
    return Attach(this, data);
}

XIXMLElement* XCXMLElement::AddElement(const XCXMLKey& name) {
    return AppendElement(name);
}

void XCXMLElement::SetName(const XCXMLKey& name) {
    if (name.IsNull()) KvThrow::SignalNULL(nullptr);
    mName = name;
}

const XIXMLData* XCXMLElement::GetData() const {
    for (XIXMLNode* node = mFirstNode; node != nullptr; node = node->GetNext()) {
        if (XIXMLData* data = node->AsData()) return data;
    }
    return nullptr;
}

XIXMLData* XCXMLElement::GetData() {
    return const_cast<XIXMLData*>(static_cast<const XCXMLElement*>(this)->GetData());
}

XIXMLElement* XCXMLElement::FindFirstElement() const {
    for (XIXMLNode* node = mFirstNode; node != nullptr; node = node->GetNext()) {
        if (XIXMLElement* element = node->AsElement()) return element;
    }
    return nullptr;
}

XIXMLElement* XCXMLElement::NextElement() const {
    for (XIXMLNode* node = GetNext(); node != nullptr; node = node->GetNext()) {
        if (XIXMLElement* element = node->AsElement()) return element;
    }
    return nullptr;
}

XIXMLElement* XCXMLElement::FindElement(const XCXMLKey& name) const {
    for (XIXMLNode* node = mFirstNode; node != nullptr; node = node->GetNext()) {
        XIXMLElement* element = node->AsElement();
        if (element != nullptr && element->GetName() == name) return element;
    }
    return nullptr;
}

XIXMLElement* XCXMLElement::NextSameElement() const {
    for (XIXMLNode* node = GetNext(); node != nullptr; node = node->GetNext()) {
        XIXMLElement* element = node->AsElement();
        if (element != nullptr && element->GetName() == mName) return element;
    }
    return nullptr;
}

unsigned XCXMLElement::NbElements() const {
    unsigned count = 0;
    for (XIXMLNode* node = mFirstNode; node != nullptr; node = node->GetNext()) {
        if (node->AsElement() != nullptr) ++count;
    }
    return count;
}

XIXMLElement* XCXMLElement::FindElementByIndex(unsigned index) const {
    for (XIXMLNode* node = mFirstNode; node != nullptr; node = node->GetNext()) {
        XIXMLElement* element = node->AsElement();
        if (element == nullptr) continue;
        if (index == 0) return element;
        --index;
    }
    return nullptr;
}

XIXMLAttribute* XCXMLElement::FindAttribute(const XCXMLKey& name) const {
    if (name.c_str() != nullptr && name.c_str()[0] == '\0') return mFirstAttribute;
    for (XIXMLAttribute* a = mFirstAttribute; a != nullptr; a = a->GetNext()) {
        if (a->GetName() == name) return a;
    }
    return nullptr;
}

bool XCXMLElement::TestAttribute(const XCXMLKey& name, const char* value) const {
    XIXMLAttribute* attribute = FindAttribute(name);
    return attribute != nullptr && value != nullptr && strcmp(attribute->GetValue(), value) == 0;
}

void XCXMLElement::WriteAttributes(XCXMLWriter* writer, int depth) const {
    if (mFirstAttribute == nullptr) return;
    if (mFirstAttribute->GetNext() == nullptr) {
        mFirstAttribute->WriteTo(writer);
        return;
    }
    for (XIXMLAttribute* a = mFirstAttribute; a != nullptr; a = a->GetNext()) {
        writer->Indent(depth + 1);
        a->WriteTo(writer);
    }
}

void XCXMLElement::WriteTo(XCXMLWriter* writer, int depth) const {
    writer->Indent(depth);
    writer->WriteChar('<');
    writer->Write(mName.c_str());
    WriteAttributes(writer, depth);
    if (mFirstNode == nullptr) {
        writer->Write("/>");
        return;
    }
    writer->WriteChar('>');
    for (XIXMLNode* node = mFirstNode; node != nullptr; node = node->GetNext()) {
        node->WriteTo(writer, depth + 1);
    }
    writer->Indent(depth);
    writer->Write("</");
    writer->Write(mName.c_str());
    writer->WriteChar('>');
}

namespace {
// The element being created by the outermost Copy: copying an element into
// its own subtree must not copy that copy again.
thread_local const XIXMLNode* tCopyInProgress = nullptr;
}  // namespace

void XCXMLElement::Copy(XIXMLElement* target) const {
    KvThrow::IfNULL(target, "XCXMLElement::Copy - target");
    XCXMLKey name = target->GetKey(mName.c_str());
    XIXMLElement* copy = target->AddElement(name);
    const bool outermost = tCopyInProgress == nullptr;
    if (outermost) tCopyInProgress = copy->AsNode();
    try {
        for (XIXMLAttribute* a = mFirstAttribute; a != nullptr; a = a->GetNext())
            a->Copy(copy);
        for (XIXMLNode* node = mFirstNode; node != nullptr; node = node->GetNext()) {
            if (node != tCopyInProgress) node->Copy(copy);
        }
    } catch (...) {
        if (outermost) tCopyInProgress = nullptr;
        throw;
    }
    if (outermost) tCopyInProgress = nullptr;
}

// ---------------------------------------------------------------- XCXMLRoot

XCXMLRoot::XCXMLRoot() {
    // The root holds the pool's first reference; the pool holds the names.
    NodePool* pool = new NodePool();
    SetPool(pool);
    try {
        SetName(pool->Names().GetKey(""));
    } catch (...) {
        pool->Release();
        throw;
    }
}

XCXMLRoot::~XCXMLRoot() {
    // Children go first, the blocks of this document's pool released in one
    // step; the pool then lives on while nodes taken out of the document
    // still use it.
    long released = 0;
    DestroyContent(Pool(), &released);
    Pool()->ReleaseMany(released);
    Pool()->Release();
}

const XCXMLKey& XCXMLRoot::GetKey(const char* text) const {
    return Pool()->Names().GetKey(text);
}

void XCXMLRoot::WriteTo(XCXMLWriter* writer, int depth) const {
    for (XIXMLNode* node = GetFirstNode(); node != nullptr; node = node->GetNext()) {
        node->WriteTo(writer, depth);
    }
    writer->WriteChar('\n');
}

void XCXMLRoot::Copy(XIXMLElement* target) const {
    KvThrow::IfNULL(target, "XCXMLRoot::Copy - target");
    // Count first: copying a document into itself appends to this very list.
    unsigned count = 0;
    for (XIXMLNode* node = GetFirstNode(); node != nullptr; node = node->GetNext())
        ++count;
    XIXMLNode* node = GetFirstNode();
    for (unsigned i = 0; i < count && node != nullptr; ++i, node = node->GetNext()) {
        node->Copy(target);
    }
}

}  // namespace KorvelXML
