// The interfaces of the XML document model. Callers see only these; the
// concrete nodes are created by the factory operations of XIXMLElement and
// are owned by their element (an element owns its children and attributes,
// every node owns its strings). A document is used by one thread at a time.
// Every failure raises std::runtime_error through Korvel::KvThrow.
#pragma once

#include <cstddef>

#include "xml/XCXMLKey.h"
#include "xml/XIXMLStream.h"

namespace KorvelXML {

class XCXMLWriter;
class XIXMLElement;
class XIXMLPI;
class XIXMLComment;
class XIXMLDocType;
class XIXMLData;

// Index answered for a node that is not a child: all bits set.
constexpr unsigned kXMLNotFound = ~0u;

// Any child node of an element.
class XIXMLNode {
public:
    // Checks the node's guard, unlinks it from its parent and deletes it.
    virtual void Destroy() = 0;
    virtual XIXMLNode* GetNext() const = 0;
    virtual void SetNext(XIXMLNode* next) = 0;
    // The node viewed as the given kind, or null.
    virtual XIXMLPI* AsPI() { return nullptr; }
    virtual XIXMLComment* AsComment() { return nullptr; }
    virtual XIXMLDocType* AsDocType() { return nullptr; }
    virtual XIXMLData* AsData() { return nullptr; }
    virtual XIXMLElement* AsElement() { return nullptr; }
    virtual void WriteTo(XCXMLWriter* writer, int depth) const = 0;
    virtual XIXMLElement* GetParent() const = 0;
    virtual void SetParent(XIXMLElement* parent) = 0;
    // Position among the parent's children, or kXMLNotFound when detached.
    virtual unsigned Index() const = 0;
    // Re-creates the node as last child of `target`, interning names there.
    virtual void Copy(XIXMLElement* target) const = 0;
    virtual ~XIXMLNode() = default;
};

class XIXMLPI {
public:
    virtual const XIXMLNode* AsNode() const = 0;
    virtual XIXMLNode* AsNode() = 0;
    virtual const char* GetProcessor() const = 0;
    virtual void SetProcessor(const char* processor) = 0;
    virtual const char* GetInstruction() const = 0;
    virtual void SetInstruction(const char* instruction) = 0;
    virtual ~XIXMLPI() = default;
};

class XIXMLComment {
public:
    virtual const XIXMLNode* AsNode() const = 0;
    virtual XIXMLNode* AsNode() = 0;
    virtual const char* GetComment() const = 0;
    virtual void SetComment(const char* comment) = 0;
    virtual ~XIXMLComment() = default;
};

// Document type declaration; each of its strings may be null.
class XIXMLDocType {
public:
    virtual const XIXMLNode* AsNode() const = 0;
    virtual XIXMLNode* AsNode() = 0;
    virtual const XCXMLKey& GetToken() const = 0;
    virtual void SetToken(const XCXMLKey& token) = 0;
    virtual const char* GetPublic() const = 0;
    virtual void SetPublic(const char* text) = 0;
    virtual const char* GetSystem() const = 0;
    virtual void SetSystem(const char* text) = 0;
    virtual const char* GetLocal() const = 0;
    virtual void SetLocal(const char* text) = 0;
    virtual ~XIXMLDocType() = default;
};

// Character data of an element: a text, or a provider that writes the data
// itself. The node owns its provider and releases it through Destroy().
class XIXMLData {
public:
    class IXMLCData {
    public:
        // Writes the data to `stream`; false is a failure.
        virtual bool Write(XIXMLWriteStream* stream, int depth, const XIXMLNode* node) = 0;
        // Whether the writer wraps the output in a CDATA section.
        virtual bool CDataSectionRequested() const { return true; }
        // A new provider with the same data, owned by the caller.
        virtual IXMLCData* Clone() = 0;
        virtual void Destroy() { delete this; }
        virtual ~IXMLCData() = default;
    };

    virtual const XIXMLNode* AsNode() const = 0;
    virtual XIXMLNode* AsNode() = 0;
    // Text access raises "exception" on a node that holds a provider.
    virtual const char* GetData() const = 0;
    virtual void SetData(const char* text) = 0;
    // sscanf of the text with `format` into `out`; "exception" unless exactly
    // one field converts. "nan" and the infinities read as 1.0.
    virtual void GetFmtData(const char* format, void* out) const = 0;
    // vsnprintf into 2048 bytes; longer output raises "exception".
    virtual void SetFmtData(const char* format, ...) = 0;
    virtual ~XIXMLData() = default;

    void DestroyProvider(IXMLCData* provider) { provider->Destroy(); }
};

class XIXMLAttribute {
public:
    // Checks the guard, unlinks the attribute from its element and deletes it.
    virtual void Destroy() = 0;
    virtual XIXMLAttribute* GetNext() const = 0;
    virtual void SetNext(XIXMLAttribute* next) = 0;
    // The owning element, or null once removed.
    virtual XIXMLElement* GetNode() const = 0;
    virtual const XCXMLKey& GetName() const = 0;
    virtual void SetName(const XCXMLKey& name) = 0;
    virtual const char* GetValue() const = 0;
    virtual void SetValue(const char* value) = 0;
    virtual void GetFmtValue(const char* format, void* out) const = 0;
    virtual void SetFmtValue(const char* format, ...) = 0;
    virtual void WriteTo(XCXMLWriter* writer) const = 0;
    virtual void Copy(XIXMLElement* target) const = 0;
    virtual ~XIXMLAttribute() = default;
};

class XIXMLElement {
public:
    virtual const XIXMLNode* AsNode() const = 0;
    virtual XIXMLNode* AsNode() = 0;
    // Serialises this element and its subtree.
    virtual void Write(XIXMLWriteStream* stream) const = 0;
    // Interns `text` in the document's name table and returns the slot; copy
    // it into an XCXMLKey at once. Only an element inside a tree can do it.
    virtual const XCXMLKey& GetKey(const char* text) const = 0;

    virtual void AddNode(XIXMLNode* node) = 0;
    virtual void RemoveNode(XIXMLNode* node) = 0;
    virtual void MoveNode(XIXMLNode* node, XIXMLNode* before) = 0;
    virtual unsigned IndexOf(const XIXMLNode* node) const = 0;
    virtual XIXMLAttribute* AddAttribute(const XCXMLKey& name, const char* value) = 0;
    virtual void RemoveAttribute(XIXMLAttribute* attribute) = 0;
    virtual XIXMLPI* AddPI(const char* processor, const char* instruction) = 0;
    virtual XIXMLComment* AddComment(const char* comment) = 0;
    virtual XIXMLDocType* AddDocType(const XCXMLKey& token, const char* publicId,
                                     const char* systemId, const char* local) = 0;
    virtual XIXMLData* AddData(const char* text) = 0;
    // Takes ownership of `provider`, also when it raises.
    virtual XIXMLData* AddData(XIXMLData::IXMLCData* provider) = 0;
    virtual XIXMLElement* AddElement(const XCXMLKey& name) = 0;
    virtual const XCXMLKey& GetName() const = 0;
    virtual void SetName(const XCXMLKey& name) = 0;
    virtual const XIXMLData* GetData() const = 0;
    virtual XIXMLData* GetData() = 0;
    virtual XIXMLNode* GetFirstNode() const = 0;
    virtual XIXMLElement* FindFirstElement() const = 0;
    virtual XIXMLElement* NextElement() const = 0;
    virtual XIXMLElement* FindElement(const XCXMLKey& name) const = 0;
    virtual XIXMLElement* NextSameElement() const = 0;
    virtual unsigned NbElements() const = 0;
    virtual XIXMLElement* FindElementByIndex(unsigned index) const = 0;
    virtual XIXMLAttribute* GetFirstAttribute() const = 0;
    // A key whose text is empty finds the first attribute.
    virtual XIXMLAttribute* FindAttribute(const XCXMLKey& name) const = 0;
    virtual bool TestAttribute(const XCXMLKey& name, const char* value) const = 0;
    virtual ~XIXMLElement() = default;

    void Destroy() { AsNode()->Destroy(); }
};

}  // namespace KorvelXML
