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

/// Index answered for a node that is not a child: all bits set.
constexpr unsigned kXMLNotFound = ~0u;

/// Any child node of an element.
class XIXMLNode {
public:
    /// Checks the node's guard, unlinks it from its parent and deletes it.
    virtual void Destroy() = 0;
    /// The next sibling, or null for the last child.
    virtual XIXMLNode* GetNext() const = 0;
    /// Sets the sibling link; used by the element that owns the node.
    virtual void SetNext(XIXMLNode* next) = 0;
    ///@{
    /// The node viewed as the given kind, or null when it is another kind.
    /// The answer is the same object, still owned by its parent.
    virtual XIXMLPI* AsPI() { return nullptr; }
    virtual XIXMLComment* AsComment() { return nullptr; }
    virtual XIXMLDocType* AsDocType() { return nullptr; }
    virtual XIXMLData* AsData() { return nullptr; }
    virtual XIXMLElement* AsElement() { return nullptr; }
    ///@}
    /// Writes the node at `depth` tabs of indentation through `writer`;
    /// a short write raises "Can't write character".
    virtual void WriteTo(XCXMLWriter* writer, int depth) const = 0;
    /// The element that holds the node, or null while it is detached.
    virtual XIXMLElement* GetParent() const = 0;
    /// Sets the parent link; used by the element that adopts the node.
    virtual void SetParent(XIXMLElement* parent) = 0;
    /// Position among the parent's children, or kXMLNotFound when detached.
    virtual unsigned Index() const = 0;
    /// Re-creates the node as last child of `target`, interning names there.
    virtual void Copy(XIXMLElement* target) const = 0;
    /// Deletes the node alone; use Destroy() for a node in a tree.
    virtual ~XIXMLNode() = default;
};

/// A processing instruction (`<?processor instruction?>`). Its two strings
/// are copies owned by the node, never null.
class XIXMLPI {
public:
    ///@{
    /// The same object seen as a child node (for its links and Destroy()).
    virtual const XIXMLNode* AsNode() const = 0;
    virtual XIXMLNode* AsNode() = 0;
    ///@}
    ///@{
    /// Getters answer the node's own copy, valid until it changes; setters
    /// store a copy of the text.
    virtual const char* GetProcessor() const = 0;
    virtual void SetProcessor(const char* processor) = 0;
    virtual const char* GetInstruction() const = 0;
    virtual void SetInstruction(const char* instruction) = 0;
    ///@}
    /// Deletes the instruction alone; use AsNode()->Destroy() in a tree.
    virtual ~XIXMLPI() = default;
};

/// A comment (`<!--text-->`), written as stored. The text is a copy owned
/// by the node, never null.
class XIXMLComment {
public:
    ///@{
    /// The same object seen as a child node (for its links and Destroy()).
    virtual const XIXMLNode* AsNode() const = 0;
    virtual XIXMLNode* AsNode() = 0;
    ///@}
    /// The node's own copy of the text, valid until it changes.
    virtual const char* GetComment() const = 0;
    /// Stores a copy of `comment`.
    virtual void SetComment(const char* comment) = 0;
    /// Deletes the comment alone; use AsNode()->Destroy() in a tree.
    virtual ~XIXMLComment() = default;
};

/// Document type declaration; each of its strings may be null.
class XIXMLDocType {
public:
    ///@{
    /// The same object seen as a child node (for its links and Destroy()).
    virtual const XIXMLNode* AsNode() const = 0;
    virtual XIXMLNode* AsNode() = 0;
    ///@}
    /// The declared root name, interned in the document's table.
    virtual const XCXMLKey& GetToken() const = 0;
    /// Sets the declared root name (a key of the same document).
    virtual void SetToken(const XCXMLKey& token) = 0;
    ///@{
    /// Getters answer the node's own copy (or null), valid until it changes;
    /// setters store a copy of the text, or null.
    virtual const char* GetPublic() const = 0;
    virtual void SetPublic(const char* text) = 0;
    virtual const char* GetSystem() const = 0;
    virtual void SetSystem(const char* text) = 0;
    virtual const char* GetLocal() const = 0;
    virtual void SetLocal(const char* text) = 0;
    ///@}
    /// Deletes the declaration alone; use AsNode()->Destroy() in a tree.
    virtual ~XIXMLDocType() = default;
};

/// Character data of an element: a text, or a provider that writes the data
/// itself. The node owns its provider and releases it through Destroy().
class XIXMLData {
public:
    /// Writes an element's character data itself (an image as hexadecimal
    /// text, for example). Owned by the data node that holds it.
    class IXMLCData {
    public:
        /// Writes the data to `stream` for `node` at `depth`; false is a
        /// failure, which the writer raises as "exception".
        virtual bool Write(XIXMLWriteStream* stream, int depth, const XIXMLNode* node) = 0;
        /// Whether the writer wraps the output in a CDATA section (default yes).
        virtual bool CDataSectionRequested() const { return true; }
        /// A new provider with the same data, owned by the caller (copying a
        /// node calls it).
        virtual IXMLCData* Clone() = 0;
        /// Releases the provider; the default deletes it.
        virtual void Destroy() { delete this; }
        /// Deletes the provider; its owner calls Destroy() instead.
        virtual ~IXMLCData() = default;
    };

    ///@{
    /// The same object seen as a child node (for its links and Destroy()).
    virtual const XIXMLNode* AsNode() const = 0;
    virtual XIXMLNode* AsNode() = 0;
    ///@}
    /// The node's own copy of the text, valid until it changes. Raises
    /// "exception" on a node that holds a provider.
    virtual const char* GetData() const = 0;
    /// Stores a copy of `text`. Raises "exception" on a node that holds a
    /// provider.
    virtual void SetData(const char* text) = 0;
    /// sscanf of the text with `format` into `out`; "exception" unless exactly
    /// one field converts. "nan" and the infinities read as 1.0.
    virtual void GetFmtData(const char* format, void* out) const = 0;
    /// vsnprintf into 2048 bytes; longer output raises "exception".
    virtual void SetFmtData(const char* format, ...) = 0;
    /// Deletes the data node alone; use AsNode()->Destroy() in a tree.
    virtual ~XIXMLData() = default;

    /// Releases `provider` through its Destroy().
    void DestroyProvider(IXMLCData* provider) { provider->Destroy(); }
};

/// An attribute of an element: an interned name and a value the attribute
/// owns. Owned by its element; duplicates of a name are allowed.
class XIXMLAttribute {
public:
    /// Checks the guard, unlinks the attribute from its element and deletes it.
    virtual void Destroy() = 0;
    /// The next attribute of the element, or null for the last.
    virtual XIXMLAttribute* GetNext() const = 0;
    /// Sets the link to the next attribute; used by the owning element.
    virtual void SetNext(XIXMLAttribute* next) = 0;
    /// The owning element, or null once removed.
    virtual XIXMLElement* GetNode() const = 0;
    /// The attribute's name, interned in the document's table.
    virtual const XCXMLKey& GetName() const = 0;
    /// Renames the attribute (a key of the same document).
    virtual void SetName(const XCXMLKey& name) = 0;
    /// The attribute's own copy of the value, valid until it changes.
    virtual const char* GetValue() const = 0;
    /// Stores a copy of `value`; a null value raises a null-pointer failure.
    virtual void SetValue(const char* value) = 0;
    /// sscanf of the value with `format` into `out`; "exception" unless
    /// exactly one field converts. "nan" and the infinities read as 1.0.
    virtual void GetFmtValue(const char* format, void* out) const = 0;
    /// vsnprintf into 2048 bytes, stored as the value; longer output raises
    /// "exception".
    virtual void SetFmtValue(const char* format, ...) = 0;
    /// Writes ` name="value"`, escaping the value.
    virtual void WriteTo(XCXMLWriter* writer) const = 0;
    /// Appends a copy of the attribute to `target`, interning its name there.
    virtual void Copy(XIXMLElement* target) const = 0;
    /// Deletes the attribute alone; use Destroy() for one in an element.
    virtual ~XIXMLAttribute() = default;
};

/// An element: a name, attributes and children, in document order. It owns
/// its attributes and children and creates them through its Add
/// operations, which return the new object (owned by the element). Every
/// operation raises std::runtime_error on misuse (a node that is not a
/// child, a second data node).
class XIXMLElement {
public:
    ///@{
    /// The same object seen as a child node (for its links and Destroy()).
    virtual const XIXMLNode* AsNode() const = 0;
    virtual XIXMLNode* AsNode() = 0;
    ///@}
    /// Serialises this element and its subtree.
    virtual void Write(XIXMLWriteStream* stream) const = 0;
    /// Interns `text` in the document's name table and returns the slot; copy
    /// it into an XCXMLKey at once. Only an element inside a tree can do it.
    virtual const XCXMLKey& GetKey(const char* text) const = 0;

    /// Appends a detached node (no parent, no sibling) as last child; the
    /// element owns it from then on.
    virtual void AddNode(XIXMLNode* node) = 0;
    /// Unlinks a child without destroying it; the caller owns it then.
    virtual void RemoveNode(XIXMLNode* node) = 0;
    /// Moves a child just before `before` (to the end when null).
    virtual void MoveNode(XIXMLNode* node, XIXMLNode* before) = 0;
    /// Position of `node` among all children from 0, or kXMLNotFound.
    virtual unsigned IndexOf(const XIXMLNode* node) const = 0;
    /// Appends an attribute holding a copy of `value`.
    virtual XIXMLAttribute* AddAttribute(const XCXMLKey& name, const char* value) = 0;
    /// Unlinks an attribute without destroying it; the caller owns it then.
    virtual void RemoveAttribute(XIXMLAttribute* attribute) = 0;
    ///@{
    /// Each creates the node as last child, with copies of the texts, and
    /// returns it (owned by the element).
    virtual XIXMLPI* AddPI(const char* processor, const char* instruction) = 0;
    virtual XIXMLComment* AddComment(const char* comment) = 0;
    virtual XIXMLDocType* AddDocType(const XCXMLKey& token, const char* publicId,
                                     const char* systemId, const char* local) = 0;
    virtual XIXMLElement* AddElement(const XCXMLKey& name) = 0;
    ///@}
    /// Adds the element's one data node, holding a copy of `text`; a second
    /// raises "Only one data node for an element".
    virtual XIXMLData* AddData(const char* text) = 0;
    /// As AddData(const char*), with a provider that writes the data; takes
    /// ownership of `provider`, also when it raises.
    virtual XIXMLData* AddData(XIXMLData::IXMLCData* provider) = 0;
    /// The element's name, interned in the document's table (empty for the
    /// document node).
    virtual const XCXMLKey& GetName() const = 0;
    /// Renames the element (a key of the same document).
    virtual void SetName(const XCXMLKey& name) = 0;
    ///@{
    /// The first child that is a data node, or null.
    virtual const XIXMLData* GetData() const = 0;
    virtual XIXMLData* GetData() = 0;
    ///@}
    /// The first child of any kind, or null.
    virtual XIXMLNode* GetFirstNode() const = 0;
    /// The first child element, or null.
    virtual XIXMLElement* FindFirstElement() const = 0;
    /// The next sibling that is an element, or null.
    virtual XIXMLElement* NextElement() const = 0;
    /// The first child element named `name`, or null.
    virtual XIXMLElement* FindElement(const XCXMLKey& name) const = 0;
    /// The next sibling element with this element's name, or null.
    virtual XIXMLElement* NextSameElement() const = 0;
    /// The number of child elements.
    virtual unsigned NbElements() const = 0;
    /// The child element at `index` (elements only, from 0), or null.
    virtual XIXMLElement* FindElementByIndex(unsigned index) const = 0;
    /// The first attribute, or null.
    virtual XIXMLAttribute* GetFirstAttribute() const = 0;
    /// The attribute named `name`, or null; a key whose text is empty finds
    /// the first attribute.
    virtual XIXMLAttribute* FindAttribute(const XCXMLKey& name) const = 0;
    /// Whether the attribute named `name` has exactly the bytes of `value`.
    virtual bool TestAttribute(const XCXMLKey& name, const char* value) const = 0;
    /// Deletes the element alone; use Destroy() for one in a tree.
    virtual ~XIXMLElement() = default;

    /// Unlinks the element from its parent and destroys it with its subtree.
    void Destroy() { AsNode()->Destroy(); }
};

}  // namespace KorvelXML
