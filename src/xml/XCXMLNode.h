// The concrete nodes of the XML document model. They are created only by the
// factory operations of XCXMLElement and reached through the XI interfaces;
// each owns its strings, an element owns its children and attributes, the
// root owns the name table. The nodes of a document and the strings they are
// made with live in the document's pool (NodePool.h), which stays until the
// document and every node taken out of it are destroyed. Not thread-safe.
#pragma once

#include <cstdlib>

#include "foundation/KvThrow.h"
#include "foundation/XCMine.h"
#include "xml/NodePool.h"
#include "xml/XCXMLKey.h"
#include "xml/XIXMLNode.h"

/// \cond INTERNAL
// The concrete nodes are internal to the library (callers use the XI
// interfaces): not in the reference.
namespace KorvelXML {

/// Common part of every child node: sibling link, parent link, guard.
class XCXMLNode : public XIXMLNode {
public:
    void Destroy() override;
    XIXMLNode* GetNext() const override { return mNext; }
    void SetNext(XIXMLNode* next) override { mNext = next; }
    XIXMLElement* GetParent() const override { return mParent; }
    void SetParent(XIXMLElement* parent) override { mParent = parent; }
    unsigned Index() const override;
    /// Unlinks the node from its parent; failures are reported, never raised.
    ~XCXMLNode() override;

    /// Ends the node's guard (as its destructor does) when the node is
    /// discarded without its destructor.
    void EndGuard() { mGuard.Korvel::XCMine::~XCMine(); }

    /// Nodes come from their document's pool, or from the heap without one.
    static void* operator new(size_t size) { return NodeMemory::Allocate(size, nullptr); }
    static void* operator new(size_t size, NodePool* pool) {
        return NodeMemory::Allocate(size, pool);
    }
    static void operator delete(void* block) { NodeMemory::Free(block); }
    static void operator delete(void* block, NodePool*) { NodeMemory::Free(block); }

    /// The pool the node's children and strings come from (null: the heap).
    /// Set by the factories; the node's own block holds the reference.
    NodePool* Pool() const { return mPool; }
    void SetPool(NodePool* pool) { mPool = pool; }

protected:
    XCXMLNode() = default;
    XCXMLNode(const XCXMLNode&) = delete;
    XCXMLNode& operator=(const XCXMLNode&) = delete;

private:
    XIXMLNode* mNext = nullptr;
    XIXMLElement* mParent = nullptr;
    NodePool* mPool = nullptr;
    Korvel::XCMine mGuard;
};

class XCXMLElement : public XIXMLElement, public XCXMLNode {
public:
    /// A null name raises a null-pointer failure. Children come from `pool`.
    explicit XCXMLElement(const XCXMLKey& name, NodePool* pool = nullptr);

    const XIXMLNode* AsNode() const override { return this; }
    XIXMLNode* AsNode() override { return this; }
    void Write(XIXMLWriteStream* stream) const override;
    const XCXMLKey& GetKey(const char* text) const override;
    void AddNode(XIXMLNode* node) override;
    void RemoveNode(XIXMLNode* node) override;
    void MoveNode(XIXMLNode* node, XIXMLNode* before) override;
    unsigned IndexOf(const XIXMLNode* node) const override;
    XIXMLAttribute* AddAttribute(const XCXMLKey& name, const char* value) override;
    void RemoveAttribute(XIXMLAttribute* attribute) override;
    XIXMLPI* AddPI(const char* processor, const char* instruction) override;
    XIXMLComment* AddComment(const char* comment) override;
    XIXMLDocType* AddDocType(const XCXMLKey& token, const char* publicId, const char* systemId,
                             const char* local) override;
    XIXMLData* AddData(const char* text) override;
    XIXMLData* AddData(XIXMLData::IXMLCData* provider) override;
    XIXMLElement* AddElement(const XCXMLKey& name) override;
    const XCXMLKey& GetName() const override { return mName; }
    void SetName(const XCXMLKey& name) override;
    const XIXMLData* GetData() const override;
    XIXMLData* GetData() override;
    XIXMLNode* GetFirstNode() const override { return mFirstNode; }
    XIXMLElement* FindFirstElement() const override;
    XIXMLElement* NextElement() const override;
    XIXMLElement* FindElement(const XCXMLKey& name) const override;
    XIXMLElement* NextSameElement() const override;
    unsigned NbElements() const override;
    XIXMLElement* FindElementByIndex(unsigned index) const override;
    XIXMLAttribute* GetFirstAttribute() const override { return mFirstAttribute; }
    XIXMLAttribute* FindAttribute(const XCXMLKey& name) const override;
    bool TestAttribute(const XCXMLKey& name, const char* value) const override;
    /// Destroys all attributes, then all children.
    ~XCXMLElement() override;

    XIXMLElement* AsElement() override { return this; }
    void WriteTo(XCXMLWriter* writer, int depth) const override;
    void Copy(XIXMLElement* target) const override;

    using XCXMLNode::Destroy;

    /// The factories as the tree reader uses them: without virtual calls, and
    /// with the lengths of the strings it already knows (`length` bytes, a NUL
    /// after them). Same checks and results as AddElement, AddData and
    /// AddAttribute.
    XCXMLElement* AppendElement(const XCXMLKey& name);
    void AppendData(const char* text, size_t length);
    void AppendAttribute(const XCXMLKey& name, const char* value, size_t length);

protected:
    /// For the root, whose name is set once its table exists.
    XCXMLElement() = default;
    /// Destroys all attributes, then all children. Blocks of `dying` (the pool
    /// of a document destroyed whole, or null) go as NodeMemory::Discard says.
    void DestroyContent(NodePool* dying = nullptr, long* released = nullptr);
    void WriteAttributes(XCXMLWriter* writer, int depth) const;
    XIXMLData* AttachData(XIXMLNode* data);
    /// Appends a node just made by a factory of this element.
    void AppendFresh(XCXMLNode* node);

private:
    XCXMLKey mName;
    XIXMLNode* mFirstNode = nullptr;
    XIXMLAttribute* mFirstAttribute = nullptr;
    /// Tails of the two lists, so that appending stays constant-time.
    XIXMLNode* mLastNode = nullptr;
    XIXMLAttribute* mLastAttribute = nullptr;
};

/// The document node: an element with an empty name that owns the name table.
class XCXMLRoot : public XCXMLElement {
public:
    XCXMLRoot();
    ~XCXMLRoot() override;
    const XCXMLKey& GetKey(const char* text) const override;
    /// Each child at the same depth, then one line feed.
    void WriteTo(XCXMLWriter* writer, int depth) const override;
    /// Copies the children into `target`.
    void Copy(XIXMLElement* target) const override;
    const CHashKey& GetHashKey() const { return Pool()->Names(); }
};

class XCXMLPI : public XIXMLPI, public XCXMLNode {
public:
    /// Null strings raise a null-pointer failure.
    XCXMLPI(const char* processor, const char* instruction);
    ~XCXMLPI() override;
    const XIXMLNode* AsNode() const override { return this; }
    XIXMLNode* AsNode() override { return this; }
    const char* GetProcessor() const override { return mProcessor; }
    void SetProcessor(const char* processor) override;
    const char* GetInstruction() const override { return mInstruction; }
    void SetInstruction(const char* instruction) override;
    XIXMLPI* AsPI() override { return this; }
    void WriteTo(XCXMLWriter* writer, int depth) const override;
    void Copy(XIXMLElement* target) const override;

private:
    char* mProcessor = nullptr;
    char* mInstruction = nullptr;
};

class XCXMLComment : public XIXMLComment, public XCXMLNode {
public:
    explicit XCXMLComment(const char* comment);
    ~XCXMLComment() override;
    const XIXMLNode* AsNode() const override { return this; }
    XIXMLNode* AsNode() override { return this; }
    const char* GetComment() const override { return mComment; }
    void SetComment(const char* comment) override;
    XIXMLComment* AsComment() override { return this; }
    void WriteTo(XCXMLWriter* writer, int depth) const override;
    void Copy(XIXMLElement* target) const override;

private:
    char* mComment = nullptr;
};

class XCXMLDocType : public XIXMLDocType, public XCXMLNode {
public:
    XCXMLDocType(const XCXMLKey& token, const char* publicId, const char* systemId,
                 const char* local);
    ~XCXMLDocType() override;
    const XIXMLNode* AsNode() const override { return this; }
    XIXMLNode* AsNode() override { return this; }
    const XCXMLKey& GetToken() const override { return mToken; }
    void SetToken(const XCXMLKey& token) override { mToken = token; }
    const char* GetPublic() const override { return mPublic; }
    void SetPublic(const char* text) override;
    const char* GetSystem() const override { return mSystem; }
    void SetSystem(const char* text) override;
    const char* GetLocal() const override { return mLocal; }
    void SetLocal(const char* text) override;
    XIXMLDocType* AsDocType() override { return this; }
    void WriteTo(XCXMLWriter* writer, int depth) const override;
    void Copy(XIXMLElement* target) const override;

private:
    XCXMLKey mToken;
    char* mPublic = nullptr;
    char* mSystem = nullptr;
    char* mLocal = nullptr;
};

class XCXMLData final : public XIXMLData, public XCXMLNode {
public:
    /// One allocation from `pool` (or the heap) for the node and its text; a
    /// null text raises.
    static XCXMLData* Create(NodePool* pool, const char* text);
    /// As Create, for a text of `length` bytes followed by a NUL.
    static XCXMLData* Create(NodePool* pool, const char* text, size_t length);

    explicit XCXMLData(const char* text);
    /// Takes ownership of the provider; a null provider raises.
    explicit XCXMLData(IXMLCData* provider);
    ~XCXMLData() override;
    const XIXMLNode* AsNode() const override { return this; }
    XIXMLNode* AsNode() override { return this; }
    const char* GetData() const override;
    void SetData(const char* text) override;
    void GetFmtData(const char* format, void* out) const override;
    void SetFmtData(const char* format, ...) override;
    XIXMLData* AsData() override { return this; }
    void WriteTo(XCXMLWriter* writer, int depth) const override;
    void Copy(XIXMLElement* target) const override;
    IXMLCData* GetProvider() const { return mProvider; }
    /// Its parent's destruction without a virtual call or unlinking: what the
    /// destructor frees, then the block (NodeMemory::Discard).
    void Discard(NodePool* dying, long* released) {
        if (mTextOnHeap) free(mText);
        if (mProvider != nullptr) DestroyProvider(mProvider);
        EndGuard();
        NodeMemory::Discard(this, dying, released);
    }

private:
    struct InlineText {};
    XCXMLData(char* text, InlineText) : mText(text), mTextOnHeap(false) {}

    char* mText = nullptr;
    IXMLCData* mProvider = nullptr;
    /// False while the text lives in the node's own block (see Create).
    bool mTextOnHeap = true;
};

class XCXMLAttribute final : public XIXMLAttribute {
public:
    /// One allocation from `pool` (or the heap) for the attribute and its
    /// value; a null value raises.
    static XCXMLAttribute* Create(NodePool* pool, XIXMLElement* element, const XCXMLKey& name,
                                  const char* value);
    /// As Create, for a value of `length` bytes followed by a NUL.
    static XCXMLAttribute* Create(NodePool* pool, XIXMLElement* element, const XCXMLKey& name,
                                  const char* value, size_t length);
    static void* operator new(size_t size) { return NodeMemory::Allocate(size, nullptr); }
    static void operator delete(void* block) { NodeMemory::Free(block); }

    XCXMLAttribute(XIXMLElement* element, const XCXMLKey& name, const char* value);
    /// Unlinks the attribute from its element; failures are reported.
    ~XCXMLAttribute() override;
    XCXMLAttribute(const XCXMLAttribute&) = delete;
    XCXMLAttribute& operator=(const XCXMLAttribute&) = delete;

    void Destroy() override;
    XIXMLAttribute* GetNext() const override { return mNext; }
    void SetNext(XIXMLAttribute* next) override { mNext = next; }
    XIXMLElement* GetNode() const override { return mElement; }
    const XCXMLKey& GetName() const override { return mName; }
    void SetName(const XCXMLKey& name) override;
    const char* GetValue() const override { return mValue; }
    void SetValue(const char* value) override;
    void GetFmtValue(const char* format, void* out) const override;
    void SetFmtValue(const char* format, ...) override;
    void WriteTo(XCXMLWriter* writer) const override;
    void Copy(XIXMLElement* target) const override;

    /// Called by the element when it unlinks the attribute.
    void Detach() { mElement = nullptr; }
    /// As XCXMLData::Discard.
    void Discard(NodePool* dying, long* released) {
        if (mValueOnHeap) free(mValue);
        mGuard.Korvel::XCMine::~XCMine();
        NodeMemory::Discard(this, dying, released);
    }

private:
    struct InlineText {};
    XCXMLAttribute(XIXMLElement* element, const XCXMLKey& name, char* value, InlineText)
        : mElement(element), mName(name), mValue(value), mValueOnHeap(false) {}

    XIXMLAttribute* mNext = nullptr;
    XIXMLElement* mElement;
    XCXMLKey mName;
    char* mValue = nullptr;
    /// False while the value lives in the attribute's own block (see Create).
    bool mValueOnHeap = true;
    Korvel::XCMine mGuard;
};

// ------------------------------------------- inline parts of XCXMLElement

inline XCXMLElement::XCXMLElement(const XCXMLKey& name, NodePool* pool) : mName(name) {
    if (name.IsNull()) Korvel::KvThrow::SignalNULL(nullptr);
    SetPool(pool);
}

inline void XCXMLElement::AppendFresh(XCXMLNode* node) {
    if (mLastNode != nullptr) {
        mLastNode->SetNext(node);
    } else {
        mFirstNode = node;
    }
    mLastNode = node;
    node->XCXMLNode::SetParent(this);
}

inline XCXMLElement* XCXMLElement::AppendElement(const XCXMLKey& name) {
    XCXMLElement* element = new (Pool()) XCXMLElement(name, Pool());
    /// A fresh element cannot be an ancestor: append directly.
    AppendFresh(element);
    return element;
}

inline void XCXMLElement::AppendData(const char* text, size_t length) {
    if (mFirstNode != nullptr && GetData() != nullptr)
        Korvel::KvThrow::Signal("Only one data node for an element");
    AppendFresh(XCXMLData::Create(Pool(), text, length));
}

inline void XCXMLElement::AppendAttribute(const XCXMLKey& name, const char* value, size_t length) {
    XCXMLAttribute* attribute = XCXMLAttribute::Create(Pool(), this, name, value, length);
    if (mLastAttribute != nullptr) {
        mLastAttribute->SetNext(attribute);
    } else {
        mFirstAttribute = attribute;
    }
    mLastAttribute = attribute;
}

}  // namespace KorvelXML
/// \endcond
